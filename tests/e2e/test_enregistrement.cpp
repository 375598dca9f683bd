// Les parties enregistrées du vrai programme : une partie dans un tube,
// enregistrée puis revue, donne les mêmes octets ; un fichier coupé, aux
// octets changés ou aux lignes déplacées finit par le statut 0 ou 1, sans
// plantage ni attente ; une partie au clavier est gardée dans le dossier des
// parties et se revoit jusqu'à son score ; le dossier est élagué et listé.
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"
#include "transcription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Des touches au hasard parmi `lettres`, les mêmes pour une graine donnée.
std::string ToucheAuHasard(std::size_t nombre, unsigned graine, const std::string& lettres)
{
    std::mt19937 hasard(graine);
    std::string touches;
    for (std::size_t i = 0; i < nombre; ++i) {
        touches += lettres[hasard() % lettres.size()];
    }
    return touches;
}

// Des octets quelconques, les mêmes pour une graine donnée.
std::string OctetsQuelconques(std::size_t taille, unsigned graine)
{
    std::mt19937 hasard(graine);
    std::string octets;
    for (std::size_t i = 0; i < taille; ++i) {
        octets += static_cast<char>(hasard() & 0xFF);
    }
    return octets;
}

// Les lignes d'un texte, sans leurs fins.
std::vector<std::string> Lignes(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t fin = texte.find('\n', debut);
        lignes.push_back(texte.substr(debut, fin - debut));
        debut = fin == std::string::npos ? texte.size() : fin + 1;
    }
    return lignes;
}

std::string Joindre(const std::vector<std::string>& lignes)
{
    std::string texte;
    for (const std::string& ligne : lignes) {
        texte += ligne + "\n";
    }
    return texte;
}

// La valeur de la ligne « cle valeur » d'une partie enregistrée.
std::string Champ(const std::string& partie, const std::string& cle)
{
    for (const std::string& ligne : Lignes(partie)) {
        if (ligne.starts_with(cle + " ")) {
            return ligne.substr(cle.size() + 1);
        }
    }
    return {};
}

// Les fichiers d'un dossier, par nom.
std::vector<std::string> Fichiers(const fs::path& dossier)
{
    std::vector<std::string> noms;
    std::error_code ignore;
    for (const auto& entree : fs::directory_iterator(dossier, ignore)) {
        noms.push_back(entree.path().filename().string());
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

const std::string CONFORME = EnUtf8("Revue conforme : ");

class Enregistrement : public Glouto {
public:
    void SetUp() override
    {
        Glouto::SetUp();
        maison_ = racine_ / "maison";
        etat_ = racine_ / "etat";
        parties_ = etat_ / "glouto" / "parties";
        fichier_ = racine_ / "partie.txt";
    }

    // glouto dans des fichiers, son dossier personnel et d'état dans le test,
    // l'heure locale celle de Greenwich (les dates listées).
    Resultat LancerIci(const std::string& entree, const std::vector<std::string>& arguments)
    {
        const std::string maison = maison_.string();
        const std::string etat = etat_.string();
        return Lancer(
            entree,
            [&maison, &etat] {
                ::setenv("HOME", maison.c_str(), 1);
                ::setenv("XDG_STATE_HOME", etat.c_str(), 1);
                ::setenv("TZ", "UTC", 1);
            },
            arguments);
    }

    Resultat Revoir(const fs::path& fichier)
    {
        return LancerIci("", {"--revoir=" + fichier.string()});
    }

    // Une partie dans un pseudo-terminal : `touches`, puis la fin.
    Resultat JouerAuClavier(const std::string& touches, const std::vector<std::string>& env = {})
    {
        std::vector<std::string> tout{"HOME=" + maison_.string(),
                                      "XDG_STATE_HOME=" + etat_.string(), "TZ=UTC"};
        tout.insert(tout.end(), env.begin(), env.end());
        SessionTerminal session(jeu_, {}, tout, 160, 40);
        EXPECT_TRUE(session.AttendreTexte("Votre choix")) << Montrer(session.Ecrit());
        session.Taper(touches);
        return session.Finir();
    }

    fs::path maison_;
    fs::path etat_;
    fs::path parties_;
    fs::path fichier_;
};

// Une partie dans un tube, enregistrée, écrit les mêmes octets que sans
// l'être ; revue, elle les écrit encore, même si son niveau a changé depuis,
// et se dit conforme. Les niveaux des tests (murs, bords, fantômes qui
// prennent Glouto) et ceux livrés, des entrées de toutes sortes.
TEST_F(Enregistrement, PartieDansUnTubeEnregistreePuisRevue)
{
    Plateau capture;
    capture.fill(Rangee(""));
    capture[1] = Rangee("###P");
    capture[2] = Rangee("#F  ");
    struct Cas {
        const char* nom;
        std::string niveau; // écrit dans Niveau1-ANSI.map ; vide : -n
        std::string numero;
        std::string entree;
        bool graine;
    };
    const Cas cas[] = {
        {"victoire", TexteCarte(PlateauDeBase()), "", "eeesne", true},
        {"victoire puis q", TexteCarte(PlateauDeBase()), "", "eeesneq\nreste", true},
        {"choix illegaux et blancs", TexteCarte(PlateauDeBase()), "", "x?1\xE9 \t\ne\nabq", true},
        {"entree vide", TexteCarte(PlateauDeBase()), "", "", true},
        {"fin de l'entree en pleine partie", TexteCarte(PlateauDeBase()), "", "ee\n", true},
        {"octets quelconques", TexteCarte(PlateauDeBase()), "", OctetsQuelconques(4000, 3), true},
        {"pris par un fantome", TexteCarte(capture), "", std::string(300, 's'), true},
        {"pris, sans --graine", TexteCarte(capture), "", std::string(300, 's'), false},
        {"niveau 1", "", "1", ToucheAuHasard(1500, 1, "eeennoss x"), true},
        {"niveau 5", "", "5", ToucheAuHasard(1500, 5, "ensoENSO"), true},
        {"niveau 8, sans --graine", "", "8", ToucheAuHasard(1500, 8, "enso"), false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<std::string> niveau;
        if (c.numero.empty()) {
            EcrireCarte(c.niveau);
        } else {
            niveau = {"-n", c.numero};
        }
        std::vector<std::string> arguments = niveau;
        arguments.emplace_back("--enregistrer=" + fichier_.string());
        if (c.graine) {
            arguments.emplace_back("--graine=12345");
        }
        const Resultat enregistree = LancerIci(c.entree, arguments);
        EXPECT_EQ(enregistree.statut, 0);
        EXPECT_EQ(enregistree.erreur, "");
        ASSERT_TRUE(fs::exists(fichier_));
        if (c.graine) {
            // Sans --enregistrer, la même partie : pas un octet de différence.
            std::vector<std::string> seule = niveau;
            seule.emplace_back("--graine=12345");
            const Resultat simple = LancerIci(c.entree, seule);
            EXPECT_TRUE(MemesOctets(simple.sortie, enregistree.sortie));
            EXPECT_EQ(Champ(LireFichier(fichier_), "graine"), "12345");
        }
        // Le niveau changé ou parti : la partie a ses cases.
        EcrireCarte(std::string("autre chose"));
        const Resultat revue = Revoir(fichier_);
        EXPECT_EQ(revue.statut, 0);
        EXPECT_TRUE(MemesOctets(enregistree.sortie, revue.sortie));
        EXPECT_TRUE(revue.erreur.starts_with(CONFORME)) << revue.erreur;
        EXPECT_EQ(std::count(revue.erreur.begin(), revue.erreur.end(), '\n'), 1);
        fs::remove(fichier_);
    }
    // Une partie dans un tube n'est gardée nulle part sans --enregistrer.
    EXPECT_FALSE(fs::exists(etat_));
    EXPECT_FALSE(fs::exists(maison_));
}

// Un fichier abîmé ou retouché (coupé, octets changés, lignes déplacées,
// doublées, ôtées, trop grand, pas un fichier) : le statut 0 ou 1, jamais un
// plantage ni une attente sans fin (le harnais tue le programme au bout de
// 10 s) ; une seule ligne sur la sortie d'erreur. Illisible, rien ne se
// joue ; lisible, la revue dit si la partie finit comme le fichier le dit.
TEST_F(Enregistrement, FichiersAbimesOuRetouches)
{
    const Resultat r = LancerIci(ToucheAuHasard(400, 2, "enso x"),
                                 {"-n", "2", "--graine=2", "--enregistrer=" + fichier_.string()});
    ASSERT_EQ(r.statut, 0);
    const std::string bon = LireFichier(fichier_);
    const std::vector<std::string> lignes = Lignes(bon);
    const std::size_t premiereTouche = 31; // après l'en-tête, les cases et « touches N »
    ASSERT_GT(lignes.size(), premiereTouche + 12) << bon;
    ASSERT_TRUE(lignes[premiereTouche - 1].starts_with("touches ")) << lignes[premiereTouche - 1];

    std::vector<std::pair<std::string, std::string>> abimes;
    for (std::size_t taille = 0; taille < bon.size(); taille += bon.size() / 40 + 1) {
        abimes.emplace_back("coupe a " + std::to_string(taille), bon.substr(0, taille));
    }
    std::mt19937 hasard(7);
    for (int i = 0; i < 40; ++i) {
        std::string change = bon;
        const std::size_t ou = hasard() % bon.size();
        change[ou] = static_cast<char>(change[ou] ^ (1 << (hasard() % 8)));
        abimes.emplace_back("octet change a " + std::to_string(ou), change);
    }
    for (std::size_t i : {std::size_t{1}, std::size_t{5}, std::size_t{8}, std::size_t{15},
                          premiereTouche + 3, lignes.size() - 2}) {
        std::vector<std::string> deplacees = lignes;
        std::swap(deplacees[i], deplacees[i + 1]);
        abimes.emplace_back("lignes " + std::to_string(i) + " et suivante echangees",
                            Joindre(deplacees));
    }
    std::vector<std::string> inverses = lignes;
    std::reverse(inverses.begin() + premiereTouche, inverses.end() - 1);
    abimes.emplace_back("touches a l'envers", Joindre(inverses));
    std::vector<std::string> doublee = lignes;
    doublee.insert(doublee.begin() + static_cast<std::ptrdiff_t>(premiereTouche) + 10,
                   lignes[premiereTouche + 10]);
    abimes.emplace_back("touche doublee", Joindre(doublee));
    abimes.emplace_back("touche otee", Joindre([&] {
                            std::vector<std::string> otee = lignes;
                            otee.erase(otee.begin() + static_cast<std::ptrdiff_t>(premiereTouche));
                            return otee;
                        }()));
    abimes.emplace_back("trop grand", bon + std::string(3 << 20, '\n'));
    abimes.emplace_back("octets quelconques", OctetsQuelconques(5000, 9));

    int illisibles = 0;
    int nonConformes = 0;
    for (const auto& [nom, octets] : abimes) {
        SCOPED_TRACE(nom);
        EcrireFichier(fichier_, octets);
        const Resultat revue = Revoir(fichier_);
        EXPECT_TRUE(revue.statut == 0 || revue.statut == 1) << revue.statut;
        EXPECT_EQ(std::count(revue.erreur.begin(), revue.erreur.end(), '\n'), 1) << revue.erreur;
        if (revue.erreur.starts_with("glouto : partie ")) {
            EXPECT_EQ(revue.statut, 1);
            EXPECT_EQ(revue.sortie, "");
            ++illisibles;
        } else if (revue.statut == 0) {
            // Un délai, le joueur, la date… : la partie n'en change pas.
            EXPECT_TRUE(revue.erreur.starts_with(CONFORME)) << revue.erreur;
        } else {
            EXPECT_TRUE(revue.erreur.starts_with(EnUtf8("Revue non conforme : "))) << revue.erreur;
            ++nonConformes;
        }
    }
    EXPECT_GT(illisibles, 0);
    EXPECT_GT(nonConformes, 0);

    // Pas un fichier, ou pas de fichier.
    const Resultat dossier = Revoir(racine_);
    EXPECT_EQ(dossier.statut, 1);
    EXPECT_EQ(dossier.erreur, EnUtf8("glouto : impossible de lire \xAB " + racine_.string() +
                                     " \xBB : c'est un dossier\n"));
    const Resultat absent = Revoir(racine_ / "absent");
    EXPECT_EQ(absent.statut, 1);
    EXPECT_EQ(absent.erreur,
              EnUtf8("glouto : impossible de lire \xAB " + (racine_ / "absent").string() +
                     " \xBB : fichier ou dossier absent\n"));
    EcrireFichier(fichier_, bon.substr(0, bon.size() - 1));
    EXPECT_EQ(Revoir(fichier_).erreur,
              EnUtf8("glouto : partie \xAB " + fichier_.string() +
                     " \xBB illisible : fichier coup\xE9 (la derni\xE8re ligne n'a pas de fin)\n"));
}

// L'enregistrement qui échoue ne change ni la partie ni son statut : une
// ligne le dit sur la sortie d'erreur.
TEST_F(Enregistrement, EnregistrementImpossible)
{
    EcrireCarte(PlateauDeBase());
    const Resultat simple = LancerIci("eeq", {"--graine=1"});
    const fs::path ailleurs = racine_ / "absent" / "p.partie";
    const Resultat r = LancerIci("eeq", {"--graine=1", "--enregistrer=" + ailleurs.string()});
    EXPECT_EQ(r.statut, 0);
    EXPECT_TRUE(MemesOctets(simple.sortie, r.sortie));
    EXPECT_EQ(r.erreur, EnUtf8("Partie non enregistr\xE9"
                               "e : " +
                               ailleurs.string() + " : fichier ou dossier absent\n"));

    // Plus de touches qu'un fichier n'en garde.
    const std::string beaucoup = std::string(100'001, 'x') + "q";
    const Resultat longue = LancerIci(beaucoup, {"--enregistrer=" + fichier_.string()});
    EXPECT_EQ(longue.statut, 0);
    EXPECT_TRUE(longue.sortie.ends_with(DEFAITE));
    EXPECT_EQ(longue.erreur, EnUtf8("Partie non enregistr\xE9"
                                    "e : plus de 100000 touches\n"));
    EXPECT_FALSE(fs::exists(fichier_));

    // Un tube nommé sans lecteur ne fait pas attendre la fin de la partie.
    const fs::path tube = racine_ / "tube";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    const Resultat versTube = LancerIci("eeq", {"--graine=1", "--enregistrer=" + tube.string()});
    EXPECT_EQ(versTube.statut, 0);
    EXPECT_TRUE(MemesOctets(simple.sortie, versTube.sortie));
    EXPECT_EQ(versTube.erreur, EnUtf8("Partie non enregistr\xE9"
                                      "e : " +
                                      tube.string() + " : personne ne lit au bout du tube\n"));

    // Le fichier demandé est le niveau joué : refusé avant la partie, le
    // niveau intact.
    const std::string niveau = LireFichier(jeu_ / "Niveau1-ANSI.map");
    const Resultat surLeNiveau = LancerIci("eeq", {"--enregistrer=Niveau1-ANSI.map"});
    EXPECT_EQ(surLeNiveau.statut, 1);
    EXPECT_EQ(surLeNiveau.sortie, "");
    EXPECT_EQ(surLeNiveau.erreur,
              EnUtf8("glouto : \xAB Niveau1-ANSI.map \xBB est le niveau jou\xE9 "
                     ": la partie ne s'enregistre pas par-dessus\n"));
    EXPECT_EQ(LireFichier(jeu_ / "Niveau1-ANSI.map"), niveau);
}

// Un tube nommé sans écrivain ne fait jamais attendre : revu ou vérifié, il
// se lit vide. Un tube vivant se revoit.
TEST_F(Enregistrement, TubesNommesSansEcrivain)
{
    EcrireCarte(PlateauDeBase());
    const fs::path tube = racine_ / "tube";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    const Resultat revu = Revoir(tube);
    EXPECT_EQ(revu.statut, 1);
    EXPECT_EQ(revu.signal, 0);
    EXPECT_EQ(revu.sortie, "");
    EXPECT_NE(revu.erreur.find("illisible"), std::string::npos) << revu.erreur;
    const Resultat verifie = LancerIci("", {"--verifier", tube.string()});
    EXPECT_EQ(verifie.statut, 1);
    EXPECT_EQ(verifie.signal, 0);
    EXPECT_NE(verifie.sortie.find(EnUtf8("aucune case : le plateau reste vide")), std::string::npos)
        << verifie.sortie;

    // Une substitution de processus : un tube dont l'écrivain écrit.
    ASSERT_EQ(LancerIci("ees", {"--graine=3", "--enregistrer=" + fichier_.string()}).statut, 0);
    const std::string commande = "cat '" + fichier_.string() + "' | '" + programme_.string() +
                                 "' --revoir=/dev/stdin >/dev/null 2>'" +
                                 (racine_ / "verdict").string() + "'";
    EXPECT_EQ(std::system(commande.c_str()), 0);
    EXPECT_EQ(LireFichier(racine_ / "verdict"),
              CONFORME + EnUtf8("20 points, 3 coups, abandon.\n"));
}

// Une partie au clavier est gardée dans le dossier des parties (0700, le
// fichier 0600, nommé par sa date, son heure et son niveau), que
// glouto --parties liste ; revue dans un tube, elle écrit ce qu'elle aurait
// écrit jouée dans un tube, et finit sur son score. Deux parties finies
// ensemble ont chacune leur fichier.
TEST_F(Enregistrement, PartieAuClavierGardeeListeeEtRevue)
{
    EcrireCarte(PlateauDeBase());
    const Resultat r = JouerAuClavier("ex\x1B[Ceq");
    EXPECT_EQ(r.statut, 0);
    const std::vector<std::string> noms = Fichiers(parties_);
    ASSERT_EQ(noms.size(), 1U);
    EXPECT_TRUE(std::regex_match(
        noms[0],
        std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_Niveau1-ANSI\\.partie")))
        << noms[0];
    struct stat etat {};
    ASSERT_EQ(::stat((parties_ / noms[0]).c_str(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(parties_.c_str(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0700U);

    // La flèche → est donnée au jeu comme « E », un choix illégal comme « ? ».
    const std::string texte = LireFichier(parties_ / noms[0]);
    EXPECT_EQ(Champ(texte, "resultat"), "20 points 3 coups abandon");
    const Resultat revue = Revoir(parties_ / noms[0]);
    EXPECT_EQ(revue.statut, 0);
    EXPECT_EQ(revue.erreur, CONFORME + "20 points, 3 coups, abandon.\n");
    const Resultat tube = LancerIci(std::string("e?Eeq"), {"--graine=" + Champ(texte, "graine")});
    EXPECT_TRUE(MemesOctets(tube.sortie, revue.sortie));

    const Resultat liste = LancerIci("", {"--parties"});
    EXPECT_EQ(liste.statut, 0);
    EXPECT_EQ(liste.erreur, "");
    ASSERT_EQ(Lignes(liste.sortie).size(), 1U) << liste.sortie;
    EXPECT_TRUE(std::regex_match(
        Lignes(liste.sortie)[0],
        std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}     20 points  abandon   "
                   "Niveau1-ANSI.map    " +
                   (parties_ / noms[0]).string())))
        << liste.sortie;

    // Deux parties qui finissent ensemble, peut-être dans la même seconde.
    std::vector<std::unique_ptr<SessionTerminal>> sessions;
    for (int i = 0; i < 2; ++i) {
        sessions.push_back(std::make_unique<SessionTerminal>(
            jeu_, std::vector<std::string>{},
            std::vector<std::string>{"HOME=" + maison_.string(),
                                     "XDG_STATE_HOME=" + etat_.string()},
            160, 40));
        ASSERT_TRUE(sessions.back()->AttendreTexte("Votre choix"));
    }
    for (auto& session : sessions) {
        session->Taper("q");
    }
    for (auto& session : sessions) {
        EXPECT_EQ(session->Finir().statut, 0);
    }
    EXPECT_EQ(Fichiers(parties_).size(), 3U);
}

// Un dossier des parties inutilisable : la partie au clavier n'en change
// pas, une ligne sous le verdict le dit.
TEST_F(Enregistrement, DossierInutilisableSousLeVerdict)
{
    EcrireCarte(PlateauDeBase());
    EcrireFichier(etat_, "un fichier");
    const Resultat r = JouerAuClavier("q");
    EXPECT_EQ(r.statut, 0);
    const std::size_t verdict = r.sortie.rfind(EnUtf8(DEFAITE.substr(0, DEFAITE.size() - 1)));
    ASSERT_NE(verdict, std::string::npos) << Montrer(r.sortie);
    EXPECT_NE(r.sortie.find(EnUtf8("Partie non enregistr\xE9"
                                   "e : " +
                                   etat_.string() +
                                   "/glouto/parties : un des dossiers du chemin n'en est pas un")),
              std::string::npos)
        << Montrer(r.sortie.substr(verdict));
}

// L'élagage : les 100 parties les plus récentes restent, et celles qui sont
// dans une table des scores, quel que soit leur âge ; un fichier illisible ou
// qui n'est pas une partie n'est jamais effacé. glouto --parties liste la
// plus récente d'abord, et les illisibles.
TEST_F(Enregistrement, DossierElagueEtListe)
{
    EcrireCarte(PlateauDeBase());
    // Sans dossier : rien à lister, rien de créé.
    const Resultat vide = LancerIci("", {"--parties"});
    EXPECT_EQ(vide.statut, 0);
    EXPECT_EQ(vide.sortie, EnUtf8("Aucune partie enregistr\xE9"
                                  "e.\n"));
    EXPECT_FALSE(fs::exists(etat_));

    ASSERT_EQ(JouerAuClavier("q").statut, 0); // sans point : dans aucune table
    const std::string sansPoint = Fichiers(parties_).at(0);
    ASSERT_EQ(JouerAuClavier("eeq").statut, 0); // 20 points : dans la table
    std::string marquee;
    for (const std::string& nom : Fichiers(parties_)) {
        marquee = nom == sansPoint ? marquee : nom;
    }
    ASSERT_FALSE(marquee.empty());

    // 101 parties plus récentes (en 2099), copies de la deuxième ; un fichier
    // abîmé et un autre qui n'est pas une partie.
    const std::string modele = LireFichier(parties_ / marquee);
    const std::string fin = "fin " + Champ(modele, "fin");
    for (int k = 0; k < 101; ++k) {
        char date[64];
        std::snprintf(date, sizeof date, "fin 2099-01-01T%02d:%02d:00.000Z", k / 60, k % 60);
        std::string copie = modele;
        copie.replace(copie.find(fin), fin.size(), date);
        char nom[64];
        std::snprintf(nom, sizeof nom, "2099-01-01_%02d-%02d-00_copie.partie", k / 60, k % 60);
        EcrireFichier(parties_ / nom, copie);
    }
    EcrireFichier(parties_ / "abime.partie", "glouto-partie 1\njoueur\n");
    EcrireFichier(parties_ / "notes.txt", "rien");

    ASSERT_EQ(JouerAuClavier("eq").statut, 0);
    const std::vector<std::string> restent = Fichiers(parties_);
    EXPECT_EQ(restent.size(), 100U + 2 + 2) << restent.size();
    const auto reste = [&restent](const std::string& nom) {
        return std::find(restent.begin(), restent.end(), nom) != restent.end();
    };
    EXPECT_FALSE(reste("2099-01-01_00-00-00_copie.partie"));
    EXPECT_TRUE(reste("2099-01-01_00-01-00_copie.partie"));
    EXPECT_TRUE(reste("2099-01-01_01-40-00_copie.partie"));
    EXPECT_FALSE(reste(sansPoint));
    EXPECT_TRUE(reste(marquee));
    EXPECT_TRUE(reste("abime.partie"));
    EXPECT_TRUE(reste("notes.txt"));

    const Resultat liste = LancerIci("", {"--parties"});
    EXPECT_EQ(liste.statut, 1);
    const std::vector<std::string> lignes = Lignes(liste.sortie);
    ASSERT_EQ(lignes.size(), 100U + 2 + 1);
    EXPECT_TRUE(lignes[0].starts_with("01/01/2099 01:40")) << lignes[0];
    EXPECT_NE(lignes[0].find("2099-01-01_01-40-00_copie.partie"), std::string::npos);
    EXPECT_TRUE(lignes[99].starts_with("01/01/2099 00:01")) << lignes[99];
    EXPECT_NE(lignes[100].find("10 points  abandon"), std::string::npos) << lignes[100];
    EXPECT_NE(lignes[101].find("20 points  abandon"), std::string::npos) << lignes[101];
    EXPECT_TRUE(lignes[102].starts_with("illisible : ligne 2 : ")) << lignes[102];
    EXPECT_TRUE(lignes[102].ends_with("abime.partie")) << lignes[102];
}

// La partie enregistrée du couloir (partie_tmux.h), écrite à la main comme
// le manuel décrit le fichier : `pas` pas vers l'est, chacun `delai` ms après
// le précédent, puis la fin de l'entrée.
std::string PartieDuCouloir(int pas, std::uint32_t delai)
{
    std::string texte = "glouto-partie 1\njoueur alice\nniveau Niveau1-ANSI.map\n"
                        "fin 2026-12-12T13:03:05.123Z\nprocessus 42\ngraine 7\npoints-reportes 0\n"
                        "resultat " +
                        std::to_string(10 * pas) + " points " + std::to_string(pas) +
                        " coups abandon\ncases\n" + NiveauCouloir() + "touches " +
                        std::to_string(pas + 1) + "\n";
    for (int i = 0; i < pas; ++i) {
        texte += std::to_string(delai) + " e\n";
    }
    return texte + std::to_string(delai) + " FIN\n";
}

// Dans un vrai terminal (tmux).
class EnregistrementTmux : public PartieTmux {
protected:
    // Lance la revue de `partie` sous un bash non interactif qui note son
    // statut et l'état du terminal après elle (VerifierTerminalRendu).
    void Revoir(const std::string& partie, const std::string& options = "")
    {
        EcrireFichier(racine_ / "p.partie", partie);
        tmux_->Ligne("stty -g > avant; bash -c \"" + GLOUTO + " --revoir=p.partie " + options +
                     "; echo \\$? >statut; stty -g >apres\"");
    }

    // Le nombre de points montré à l'écran, -1 s'il n'y en a pas.
    static int Points(const std::string& ecran)
    {
        const std::size_t debut = ecran.rfind("Vous avez ");
        return debut == std::string::npos ? -1 : std::atoi(ecran.c_str() + debut + 10);
    }
};

// La revue à son rythme : Espace met en pause (le bandeau le dit), « . » et
// → jouent un coup chacun pendant la pause et rien d'autre ne bouge, + et -
// changent la vitesse (le bandeau la dit), Espace reprend ; la revue finit
// conforme sous le verdict, le terminal rendu tel qu'il était.
TEST_F(EnregistrementTmux, RevueAuRythmeEnPauseCoupParCoup)
{
    Tmux& t = Ouvrir();
    Revoir(PartieDuCouloir(20, 400));
    ASSERT_TRUE(t.AttendreTexte("Revue x1 | Espace : pause")) << t.DernierEcran();
    t.Taper(" ");
    ASSERT_TRUE(t.AttendreTexte("Revue en pause x1")) << t.DernierEcran();
    const int enPause = Points(t.DernierEcran());
    ASSERT_GE(enPause, 0) << t.DernierEcran();
    ASSERT_LE(enPause, 170) << t.DernierEcran();
    t.Taper(".");
    ASSERT_TRUE(t.Attendre([enPause](const std::string& e) { return Points(e) == enPause + 10; }))
        << t.DernierEcran();
    t.Touches({"Right"});
    ASSERT_TRUE(t.Attendre([enPause](const std::string& e) { return Points(e) == enPause + 20; }))
        << t.DernierEcran();
    t.Taper("+-+++++"); // 2, 1, puis 16 fois : pas plus
    ASSERT_TRUE(t.AttendreTexte("Revue en pause x16")) << t.DernierEcran();
    t.Taper("+---------"); // un quart : pas moins (un « - » devant serait une option de tmux)
    ASSERT_TRUE(t.AttendreTexte("Revue en pause x1/4")) << t.DernierEcran();
    t.Taper("++++++");
    ASSERT_TRUE(t.AttendreTexte("Revue en pause x16")) << t.DernierEcran();
    EXPECT_EQ(Points(t.DernierEcran()), enPause + 20);
    t.Taper(" ");
    ASSERT_TRUE(t.AttendreTexte(EnUtf8("Revue conforme : 200 points, 20 coups, abandon.")))
        << t.DernierEcran();
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    VerifierTerminalRendu(0);
}

// Q arrête la revue, Ctrl-C aussi ; un délai d'un jour n'attend qu'une
// seconde.
TEST_F(EnregistrementTmux, RevueArreteeEtAttentesBornees)
{
    Tmux& t = Ouvrir();
    for (const char* arret : {"q", "C-c"}) {
        SCOPED_TRACE(arret);
        Revoir(PartieDuCouloir(20, 400));
        ASSERT_TRUE(t.AttendreTexte("Revue x1")) << t.DernierEcran();
        t.Touches({arret});
        ASSERT_TRUE(t.AttendreTexte(EnUtf8("Revue arr\xEAt\xE9"
                                           "e au coup ")))
            << t.DernierEcran();
        ASSERT_TRUE(t.AttendreFinDuProgramme());
        VerifierTerminalRendu(0);
        t.Ligne("clear");
        ASSERT_TRUE(
            t.Attendre([](const std::string& e) { return e.find("Revue") == std::string::npos; }));
    }
    // Deux pas et la fin de l'entrée, chacun un jour après le précédent :
    // trois secondes d'attente.
    Revoir(PartieDuCouloir(2, 86'400'000));
    ASSERT_TRUE(t.AttendreTexte(EnUtf8("Revue conforme : 20 points, 2 coups, abandon.")))
        << t.DernierEcran();
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    VerifierTerminalRendu(0);
}

// --asciicast : un document asciicast v2 de 80 × 24 que le lecteur
// asciinema de la distribution accepte ; rejoué dans un terminal, il finit
// sur le dernier écran de la partie ; ses temps sont ceux de la partie,
// chaque attente bornée à une seconde.
TEST_F(EnregistrementTmux, AsciicastLuParAsciinema)
{
    if (std::system("command -v asciinema >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "asciinema n'est pas installé";
    }
    // Douze pas à 250 ms, puis la fin de l'entrée après un jour (une seconde).
    std::string partie = PartieDuCouloir(12, 250);
    partie.replace(partie.rfind("250 FIN"), 7, "86400000 FIN");
    EcrireFichier(racine_ / "p.partie", partie);
    Tmux& t = Ouvrir();
    t.Ligne(GLOUTO + " --revoir=p.partie --asciicast >p.cast 2>verdict; echo statut=$?");
    ASSERT_TRUE(t.AttendreTexte("statut=0")) << t.DernierEcran();
    EXPECT_EQ(LireFichier(racine_ / "verdict"),
              EnUtf8("Revue conforme : 120 points, 12 coups, abandon.\n"));

    const std::vector<std::string> lignes = Lignes(LireFichier(racine_ / "p.cast"));
    ASSERT_GE(lignes.size(), 3U);
    EXPECT_TRUE(std::regex_match(
        lignes[0], std::regex(R"(\{"version": 2, "width": 80, "height": 24, "timestamp": [0-9]+, )"
                              R"("env": \{"TERM": "xterm-256color"\}, "title": "Glouto"\})")))
        << lignes[0];
    const std::regex evenement(R"(\[([0-9]+\.[0-9]{3}), "o", "([^"\\]|\\.)*"\])");
    double avant = 0;
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        std::smatch temps;
        ASSERT_TRUE(std::regex_match(lignes[i], temps, evenement)) << lignes[i].substr(0, 200);
        EXPECT_GE(std::stod(temps[1]), avant);
        avant = std::stod(temps[1]);
    }
    EXPECT_DOUBLE_EQ(avant, 12 * 0.25 + 1);
    // Sans écran alternatif : le lecteur ne laisse pas son terminal dessus.
    EXPECT_EQ(LireFichier(racine_ / "p.cast").find("[?1049"), std::string::npos);

    // Le lecteur de la distribution, dans un terminal de la même taille : il
    // accepte le document, et l'écran finit sur le plateau, le menu et le
    // verdict de la partie.
    t.Ligne(
        "clear; bash -c 'asciinema cat p.cast; echo $? >statut-cat; stty -echo; cat >/dev/null'");
    ASSERT_TRUE(t.Attendre([this](const std::string&) {
        return LireFichier(racine_ / "statut-cat") == "0\n";
    })) << t.DernierEcran();
    ASSERT_TRUE(t.AttendreTexte(DEFAITE_ECRAN)) << t.DernierEcran();
    const std::string ecran = t.DernierEcran();
    const std::vector<std::string> couloir = Lignes(NiveauCouloir());
    for (std::size_t y = 0; y < couloir.size(); ++y) {
        std::string attendue = couloir[y];
        if (static_cast<int>(y) == RANGEE_COULOIR) {
            // Glouto douze cases à l'est du départ, les pastilles mangées.
            attendue.replace(COLONNE_DEPART + 1, 12, std::string(11, ' ') + SYMBOLE_GLOUTO);
        }
        if (y == 3) {
            attendue.replace(COLONNE_DEPART, 1, "\u263A"); // un fantôme sur son générateur
        }
        EXPECT_EQ(Ligne(ecran, y), attendue) << ecran;
    }
    EXPECT_EQ(Ligne(ecran, 21), "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; "
                                "Votre choix:");
    EXPECT_EQ(Ligne(ecran, 22), DEFAITE_ECRAN);
}

TEST_F(EnregistrementTmux, PartieGardeeRevueJusquASonScore)
{
    Tmux& t = Ouvrir();
    t.Ligne(GLOUTO);
    ASSERT_TRUE(t.AttendreTexte(INVITE_ECRAN)) << t.DernierEcran();
    t.Touches({"Right", "Right", "Right", "Left", "Left"});
    ASSERT_TRUE(t.AttendreTexte("Vous avez 30 points")) << t.DernierEcran();
    t.Taper("q");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    const fs::path parties = racine_ / ".local" / "state" / "glouto" / "parties";
    const std::vector<std::string> noms = Fichiers(parties);
    ASSERT_EQ(noms.size(), 1U);
    t.Ligne(GLOUTO + " --revoir=" + (parties / noms[0]).string() +
            " >revue 2>verdict; echo statut=$?");
    ASSERT_TRUE(t.AttendreTexte("statut=0")) << t.DernierEcran();
    EXPECT_EQ(LireFichier(racine_ / "verdict"),
              CONFORME + EnUtf8("30 points, 5 coups, abandon.\n"));
    EXPECT_NE(LireFichier(racine_ / "revue").find("Vous avez 30 points\n"), std::string::npos);
}

// Une partie gagnée au clavier finit sur son écran de fin ; la touche qui le
// ferme n'est pas un coup : le fichier note la fin de l'entrée à sa place. La
// partie se revoit conforme dans un tube, et dans un terminal sur son écran
// de fin, la ligne de la revue sous le verdict, jusqu'à une touche.
TEST_F(EnregistrementTmux, PartieGagneeRevueSurSonEcranDeFin)
{
    EcrireFichier(racine_ / "v.map", NiveauVictoire());
    Tmux& t = Ouvrir();
    t.Ligne(GLOUTO + " v.map");
    ASSERT_TRUE(t.AttendreTexte(INVITE_ECRAN)) << t.DernierEcran();
    t.Touches({"Right", "Right"});
    ASSERT_TRUE(t.AttendreTexte("Une touche pour quitter")) << t.DernierEcran();
    t.Taper("x");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    const fs::path parties = racine_ / ".local" / "state" / "glouto" / "parties";
    const std::vector<std::string> noms = Fichiers(parties);
    ASSERT_EQ(noms.size(), 1U);
    const std::string partie = LireFichier(parties / noms[0]);
    EXPECT_NE(partie.find("resultat 20 points 2 coups victoire\n"), std::string::npos) << partie;
    EXPECT_TRUE(partie.ends_with(" FIN\n")) << partie;
    EXPECT_EQ(partie.find(" x\n"), std::string::npos) << partie;

    t.Ligne(GLOUTO + " --revoir=" + (parties / noms[0]).string() +
            " >revue 2>verdict; echo statut=$?");
    ASSERT_TRUE(t.AttendreTexte("statut=0")) << t.DernierEcran();
    EXPECT_EQ(LireFichier(racine_ / "verdict"),
              CONFORME + EnUtf8("20 points, 2 coups, victoire.\n"));
    EXPECT_NE(LireFichier(racine_ / "revue").find("F\xE9licitations pour cette belle victoire!"),
              std::string::npos);

    t.Ligne("clear");
    Revoir(partie);
    ASSERT_TRUE(t.AttendreTexte(EnUtf8("Revue conforme : 20 points, 2 coups, victoire.")))
        << t.DernierEcran();
    ASSERT_TRUE(t.AttendreTexte("Une touche pour quitter")) << t.DernierEcran();
    EXPECT_NE(t.DernierEcran().find("F\u00E9licitations pour cette belle victoire!"),
              std::string::npos)
        << t.DernierEcran();
    t.Taper("x");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    VerifierTerminalRendu(0);
}

// Des touches tapées d'avance (aucun délai entre elles) : revue dans un
// terminal, chaque coup se montre, et l'écran de fin est celui de la partie
// (son dernier score, son verdict), pas la suite des tours d'avant.
TEST_F(EnregistrementTmux, TouchesTapeesDAvanceRevuesCoupParCoup)
{
    std::string cases;
    for (int y = 0; y < 21; ++y) {
        std::string rangee(78, '#');
        if (y == 10) {
            rangee.replace(1, 31, "P" + std::string(30, '.'));
        }
        if (y == 3) {
            rangee[40] = 'F';
        }
        cases += rangee + "\n";
    }
    std::string partie = "glouto-partie 1\njoueur alice\nniveau v.map\n"
                         "fin 2026-12-12T13:03:05.123Z\nprocessus 42\ngraine 7\npoints-reportes 0\n"
                         "resultat 300 points 30 coups victoire\ncases\n" +
                         cases + "touches 31\n";
    for (int i = 0; i < 30; ++i) {
        partie += "0 e\n";
    }
    partie += "0 FIN\n";
    Tmux& t = Ouvrir();
    Revoir(partie);
    ASSERT_TRUE(t.AttendreTexte("Une touche pour quitter")) << t.DernierEcran();
    const std::string ecran = t.DernierEcran();
    EXPECT_NE(ecran.find("Vous avez 300 points"), std::string::npos) << ecran;
    EXPECT_NE(ecran.find("F\u00E9licitations pour cette belle victoire!"), std::string::npos)
        << ecran;
    EXPECT_NE(ecran.find(EnUtf8("Revue conforme : 300 points, 30 coups, victoire.")),
              std::string::npos)
        << ecran;
    EXPECT_EQ(ecran.find("Vous avez 290 points"), std::string::npos) << ecran;
    t.Taper("x");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    VerifierTerminalRendu(0);
}

} // namespace
