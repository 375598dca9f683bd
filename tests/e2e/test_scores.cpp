// Les scores du vrai programme : une partie jouée dans un pseudo-terminal est
// enregistrée et sa table s'affiche sous le verdict ; glouto -s liste les
// tables ; douze parties qui finissent ensemble donnent exactement leurs dix
// meilleures ; un autre programme qui tient le verrou partagé ne l'empêche
// pas ; un fichier abîmé est lu pour ce qu'il a de lisible ; un emplacement
// inutilisable ne change rien à la partie ; une partie dans un tube n'écrit
// rien sur le disque, une partie sans point au clavier rien dans les tables.
#include "processus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Un couloir de pastilles sur la rangée 10, Glouto au milieu ; les fantômes
// emmurés autour de leur générateur. Chaque pas vers l'est vaut 10 points.
std::string Couloir()
{
    std::string niveau;
    for (int y = 0; y < HAUTEUR; ++y) {
        std::string rangee(LARGEUR, '#');
        if (y == 10) {
            rangee.replace(1, 76, std::string(76, '.'));
            rangee[20] = 'P';
        }
        if (y == 3) {
            rangee[40] = 'F';
        }
        niveau += rangee + "\n";
    }
    return niveau;
}

// Le nom du joueur qui lance les tests, tel que le jeu le prend.
std::string Joueur()
{
    const passwd* compte = ::getpwuid(::getuid());
    return compte != nullptr ? compte->pw_name : "joueur";
}

// Ce que le terminal montre en UTF-8 (LANG=C.UTF-8). Les parties des tests
// finissent sur Q, Glouto encore en jeu : le verdict du jeu est la défaite,
// la table dit l'abandon.
const std::string DEFAITE_UTF8 = "\xC3\x82pre d\xC3\xA9"
                                 "faite...";
const std::string ABANDON = "abandon";

class Scores : public Glouto {
public:
    void SetUp() override
    {
        Glouto::SetUp();
        EcrireCarte(Couloir());
        maison_ = racine_ / "maison";
        etat_ = racine_ / "etat";
        fichier_ = etat_ / "glouto" / "scores";
    }

    // Une partie dans un pseudo-terminal : `pas` pas vers l'est, puis Q.
    std::unique_ptr<SessionTerminal> Commencer(const std::vector<std::string>& env = {})
    {
        std::vector<std::string> tout{"HOME=" + maison_.string(),
                                      "XDG_STATE_HOME=" + etat_.string(), "LOGNAME=joueur"};
        tout.insert(tout.end(), env.begin(), env.end());
        // Assez large pour qu'aucune ligne ne se coupe.
        auto session =
            std::make_unique<SessionTerminal>(jeu_, std::vector<std::string>{}, tout, 160, 40);
        EXPECT_TRUE(session->AttendreTexte("Votre choix")) << Montrer(session->Ecrit());
        return session;
    }

    Resultat Jouer(int pas, const std::vector<std::string>& env = {})
    {
        auto session = Commencer(env);
        session->Taper(std::string(static_cast<std::size_t>(pas), 'e') + "q");
        return session->Finir();
    }

    // glouto -s, sortie dans un fichier, avec le même emplacement des scores.
    Resultat Lister(const std::vector<std::string>& arguments = {"-s"})
    {
        const std::string maison = maison_.string();
        const std::string etat = etat_.string();
        return Lancer(
            "",
            [&maison, &etat] {
                ::setenv("HOME", maison.c_str(), 1);
                ::setenv("XDG_STATE_HOME", etat.c_str(), 1);
                ::setenv("LANG", "C.UTF-8", 1);
            },
            arguments);
    }

    fs::path maison_;
    fs::path etat_;
    fs::path fichier_;
};

// Les lignes de `texte` qui contiennent « points ».
std::vector<std::string> LignesDePoints(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        fin = fin == std::string::npos ? texte.size() : fin;
        const std::string ligne = texte.substr(debut, fin - debut);
        if (ligne.find(" points ") != std::string::npos) {
            lignes.push_back(ligne);
        }
        debut = fin + 1;
    }
    return lignes;
}

} // namespace

TEST_F(Scores, PartieEnregistreeAfficheeEtListee)
{
    const Resultat r = Jouer(3);
    EXPECT_EQ(r.statut, 0);
    // Le dernier écran : le verdict, puis la table, la partie marquée.
    const std::size_t verdict = r.sortie.rfind(DEFAITE_UTF8);
    ASSERT_NE(verdict, std::string::npos) << Montrer(r.sortie);
    const std::string apres = r.sortie.substr(verdict);
    EXPECT_NE(apres.find("Meilleurs scores\r\n> 1.    30 points     3 coups  " + ABANDON + "   " +
                         Joueur()),
              std::string::npos)
        << Montrer(apres);
    struct stat etat {};
    ASSERT_EQ(::stat(fichier_.c_str(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(fichier_.parent_path().c_str(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0700U);

    // Une deuxième partie, meilleure, sur le même niveau, puis une sur un
    // niveau retouché, qui a sa propre table.
    EXPECT_EQ(Jouer(5).statut, 0);
    std::string retouche = Couloir();
    retouche[10 * (LARGEUR + 1) + 70] = ' ';
    EcrireCarte(retouche);
    EXPECT_EQ(Jouer(1).statut, 0);

    // Les deux versions du niveau portent le même nom de fichier : la plus
    // récemment jouée d'abord, l'autre dite comme telle ; jamais d'empreinte.
    const Resultat liste = Lister();
    EXPECT_EQ(liste.statut, 0);
    EXPECT_EQ(liste.erreur, "");
    const std::vector<std::string> lignes = LignesDePoints(liste.sortie);
    ASSERT_EQ(lignes.size(), 3U) << liste.sortie;
    EXPECT_EQ(lignes[0].substr(0, 30), "  1.    10 points     1 coup  ");
    EXPECT_EQ(lignes[1].substr(0, 41 + Joueur().size()),
              "  1.    50 points     5 coups  " + ABANDON + "   " + Joueur());
    EXPECT_EQ(lignes[2].substr(0, 30), "  2.    30 points     3 coups ");
    const std::string entete = "Niveau \xC2\xAB Niveau1-ANSI.map \xC2\xBB";
    EXPECT_EQ(liste.sortie.find(entete + "\n"), 0U) << liste.sortie;
    EXPECT_NE(liste.sortie.find("\n\n" + entete + " (autre version)\n  1.    50"),
              std::string::npos)
        << liste.sortie;
    EXPECT_FALSE(std::regex_search(liste.sortie, std::regex("[0-9a-f]{16}"))) << liste.sortie;

    // Un seul niveau : celui du fichier donné.
    const Resultat un = Lister({"-s", NOM_CARTE});
    EXPECT_EQ(un.statut, 0);
    ASSERT_EQ(LignesDePoints(un.sortie).size(), 1U) << un.sortie;
    EXPECT_NE(un.sortie.find("    10 points"), std::string::npos);
}

// Un niveau livré : sa table porte son numéro et son titre, comme -l les
// donne, et non le nom de son fichier.
TEST_F(Scores, NiveauLivreNommeParSonNumero)
{
    SessionTerminal session(jeu_, {"-n", "1"},
                            {"HOME=" + maison_.string(), "XDG_STATE_HOME=" + etat_.string()}, 160,
                            40);
    ASSERT_TRUE(session.AttendreTexte("Votre choix")) << Montrer(session.Ecrit());
    // Une pastille de chaque côté du départ : un pas vers l'est en mange une.
    session.Taper("eq");
    EXPECT_EQ(session.Finir().statut, 0);
    const Resultat liste = Lister();
    EXPECT_EQ(liste.sortie.find("Niveau 1 : "), 0U) << liste.sortie;
    EXPECT_EQ(LignesDePoints(liste.sortie).size(), 1U) << liste.sortie;
    EXPECT_EQ(liste.sortie.find("Niveau1-ANSI.map"), std::string::npos) << liste.sortie;
}

TEST_F(Scores, DouzePartiesQuiFinissentEnsemble)
{
    std::vector<std::unique_ptr<SessionTerminal>> sessions;
    sessions.reserve(12);
    for (int i = 0; i < 12; ++i) {
        sessions.push_back(Commencer());
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        sessions[i]->Taper(std::string(i + 1, 'e'));
    }
    for (auto& session : sessions) {
        session->Taper("q");
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const Resultat r = sessions[i]->Finir();
        const std::string fin =
            r.sortie.substr(r.sortie.size() - std::min<std::size_t>(r.sortie.size(), 1500));
        EXPECT_EQ(r.statut, 0) << "partie " << i << " : " << Montrer(fin);
        EXPECT_NE(r.sortie.find("Meilleurs scores"), std::string::npos)
            << "partie " << i << " : " << Montrer(fin);
    }
    const Resultat liste = Lister();
    const std::vector<std::string> lignes = LignesDePoints(liste.sortie);
    ASSERT_EQ(lignes.size(), 10U) << liste.sortie << LireFichier(fichier_);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        char attendu[64];
        std::snprintf(attendu, sizeof attendu, "%2zu. %5zu points %5zu coups", i + 1, 10 * (12 - i),
                      12 - i);
        EXPECT_EQ(lignes[i].substr(1, 28), attendu) << lignes[i];
    }
}

TEST_F(Scores, VerrouPartageTenuParUnAutre)
{
    // Un autre programme tient le verrou partagé de la table (un glouto -s
    // arrêté par kill -STOP au milieu de sa lecture) : la partie s'enregistre
    // quand même, sans l'attendre.
    ASSERT_EQ(Jouer(1).statut, 0);
    const int lecteur = ::open(fichier_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lecteur, 0);
    ASSERT_EQ(::flock(lecteur, LOCK_SH), 0);
    const Resultat r = Jouer(3);
    ::close(lecteur);
    EXPECT_EQ(r.statut, 0);
    const std::size_t verdict = r.sortie.rfind(DEFAITE_UTF8);
    ASSERT_NE(verdict, std::string::npos) << Montrer(r.sortie);
    EXPECT_NE(r.sortie.find("Meilleurs scores\r\n> 1.    30 points", verdict), std::string::npos)
        << Montrer(r.sortie.substr(verdict));
    EXPECT_EQ(r.sortie.find("Score non enregistr", verdict), std::string::npos);
}

TEST_F(Scores, FichierAbimeLuPourCeQuIlALisible)
{
    ASSERT_EQ(Jouer(2).statut, 0);
    const std::string bonne = LireFichier(fichier_);
    ASSERT_EQ(bonne.back(), '\n');
    // Autour de la bonne ligne : des octets quelconques, la même ligne
    // tronquée, et sa copie aux points changés (la somme ne va plus).
    std::string falsifiee = bonne;
    falsifiee.replace(falsifiee.find(" 20 "), 4, " 990 ");
    std::string abime = std::string("\0\xFF\x1B[2J\n", 6) + bonne.substr(0, 25) + "\n" + falsifiee +
                        bonne + std::string(5000, 'x');
    EcrireFichier(fichier_, abime);

    const Resultat r = Jouer(4);
    EXPECT_EQ(r.statut, 0);
    const std::vector<std::string> lignes =
        LignesDePoints(r.sortie.substr(r.sortie.rfind(DEFAITE_UTF8)));
    ASSERT_EQ(lignes.size(), 2U) << Montrer(r.sortie);
    EXPECT_NE(lignes[0].find("> 1.    40 points"), std::string::npos) << lignes[0];
    EXPECT_NE(lignes[1].find("  2.    20 points"), std::string::npos) << lignes[1];
    // La nouvelle partie a sa ligne à elle, après la fin incomplète.
    EXPECT_EQ(LireFichier(fichier_).substr(0, abime.size() + 1), abime + "\n");
}

TEST_F(Scores, EmplacementInutilisableSansEffetSurLaPartie)
{
    struct Cas {
        const char* nom;
        std::function<void()> preparer;
        std::string raison;
        bool rootPasseOutre = false; // root écrit malgré les droits du dossier
    };
    const Cas cas[] = {
        {"XDG_STATE_HOME est un fichier", [this] { EcrireFichier(etat_, ""); },
         "/glouto : un des dossiers du chemin n'en est pas un"},
        {"tube nommé à la place du fichier",
         [this] {
             fs::create_directories(fichier_.parent_path());
             ASSERT_EQ(::mkfifo(fichier_.c_str(), 0600), 0);
         },
         "/glouto/scores : pas un fichier ordinaire"},
        {"lien à la place du fichier",
         [this] {
             fs::create_directories(fichier_.parent_path());
             EcrireFichier(racine_ / "ailleurs", "");
             fs::create_symlink(racine_ / "ailleurs", fichier_);
         },
         "/glouto/scores : un lien symbolique, refus\xC3\xA9, ou trop de liens"},
        {"dossier sans droits",
         [this] {
             fs::create_directories(etat_);
             fs::permissions(etat_, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "/glouto : permission refus\xC3\xA9"
         "e",
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::error_code ignore;
        fs::permissions(etat_, fs::perms::owner_all, ignore);
        fs::remove_all(etat_, ignore);
        c.preparer();
        const Resultat r = Jouer(2);
        EXPECT_EQ(r.statut, 0);
        const std::size_t verdict = r.sortie.rfind(DEFAITE_UTF8);
        ASSERT_NE(verdict, std::string::npos) << Montrer(r.sortie);
        // root passe outre les droits d'un dossier : la partie est alors enregistrée.
        if (c.rootPasseOutre && ::geteuid() == 0) {
            EXPECT_NE(r.sortie.find("Meilleurs scores", verdict), std::string::npos);
            continue;
        }
        const std::size_t ligne =
            r.sortie.find("Score non enregistr\xC3\xA9 : " + etat_.string(), verdict);
        EXPECT_NE(ligne, std::string::npos) << Montrer(r.sortie);
        EXPECT_NE(r.sortie.find(c.raison, ligne), std::string::npos) << Montrer(r.sortie);
        EXPECT_EQ(r.sortie.find("Meilleurs scores", verdict), std::string::npos);
    }
    fs::permissions(etat_, fs::perms::owner_all);
    EXPECT_EQ(LireFichier(racine_ / "ailleurs"), "");
}

TEST_F(Scores, RienSurLeDisqueSansPointNiDansUnTube)
{
    // Dans un terminal, une partie sans point n'entre dans aucune table :
    // elle n'est gardée que dans le dossier des parties.
    const Resultat r = Jouer(0);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.find("Meilleurs scores"), std::string::npos);
    EXPECT_FALSE(fs::exists(fichier_));
    const fs::path parties = etat_ / "glouto" / "parties";
    EXPECT_EQ(std::distance(fs::directory_iterator(parties), fs::directory_iterator()), 1);
    fs::remove_all(etat_);
    // Dans un tube, une partie qui marque ne laisse rien non plus, et sa
    // sortie est celle de toujours : rien après le verdict.
    const std::string maison = maison_.string();
    const std::string etat = etat_.string();
    const Resultat t = Lancer("eeeq\n", [&maison, &etat] {
        ::setenv("HOME", maison.c_str(), 1);
        ::setenv("XDG_STATE_HOME", etat.c_str(), 1);
    });
    EXPECT_EQ(t.statut, 0);
    EXPECT_EQ(t.erreur, "");
    EXPECT_TRUE(t.sortie.ends_with("Vous avez 30 points\n" + MENU + INVITE + DEFAITE))
        << Montrer(t.sortie);
    EXPECT_FALSE(fs::exists(etat_));
    EXPECT_FALSE(fs::exists(maison_));
    // glouto -s sans aucun fichier : rien de créé non plus.
    const Resultat liste = Lister();
    EXPECT_EQ(liste.statut, 0);
    EXPECT_EQ(liste.sortie, EnUtf8("Aucune partie enregistr\xE9"
                                   "e.\n"));
    EXPECT_FALSE(fs::exists(etat_));
}
