// La ligne de commande du vrai programme glouto : options (aide, version,
// erreurs), un niveau donné par son chemin, les niveaux livrés (-n, -l) depuis
// n'importe quel répertoire, le vérificateur, et le programme installé dans un
// préfixe (le lanceur, les niveaux trouvés à partir du programme).
#include "commande/niveaux.h"
#include "processus.h"
#include "transcription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifndef GLOUTO_VERSION
#error "GLOUTO_VERSION doit donner la version du projet"
#endif

namespace {

namespace fs = std::filesystem;

const std::string USAGE = "Usage : glouto [--graine=N] [--enregistrer=FICHIER] [-n N | FICHIER]\n"
                          "        glouto -c [-n N] [--graine=N]\n"
                          "        glouto --demo [-c] [-n N | FICHIER] [--graine=N] [--vitesse=N]\n"
                          "        glouto --revoir=FICHIER [--asciicast] | --parties\n"
                          "        glouto -s [-n N | FICHIER]\n"
                          "        glouto -l | --verifier FICHIER... | -h | -V\n";

// Les niveaux de niveaux/ dans les sources, par numéro.
struct NiveauSource {
    int numero;
    fs::path chemin;
};

std::vector<NiveauSource> NiveauxSources()
{
    std::vector<NiveauSource> niveaux;
    const std::regex nom("Niveau([1-9][0-9]*)-ANSI\\.map");
    for (const fs::directory_entry& e : fs::directory_iterator(DOSSIER_NIVEAUX)) {
        std::smatch m;
        const std::string n = e.path().filename().string();
        if (std::regex_match(n, m, nom)) {
            niveaux.push_back({std::stoi(m[1]), e.path()});
        }
    }
    std::sort(niveaux.begin(), niveaux.end(),
              [](const NiveauSource& a, const NiveauSource& b) { return a.numero < b.numero; });
    return niveaux;
}

// Les pastilles d'un niveau bien formé.
int Pastilles(const fs::path& niveau)
{
    const std::string octets = LireFichier(niveau);
    return static_cast<int>(std::count(octets.begin(), octets.end(), '.'));
}

// « il y a … » : combien de niveaux, dans une erreur de -n.
std::string Combien(const std::vector<NiveauSource>& niveaux)
{
    if (niveaux.size() == 1) {
        return "il y a 1 niveau, le " + std::to_string(niveaux.front().numero);
    }
    return "il y a " + std::to_string(niveaux.size()) + " niveaux, de " +
           std::to_string(niveaux.front().numero) + " \xE0 " +
           std::to_string(niveaux.back().numero);
}

// Chaque ligne de commande donne son statut et écrit sur un seul flux ; une
// ligne de commande fautive (2) écrit le problème puis la ligne d'usage.
// Rien ne se joue hors de l'aide et de la version : l'entrée « q » n'est
// jamais lue. Ce sont nos textes, en UTF-8 sous LANG=C.UTF-8.
TEST_F(Glouto, OptionsEnTableau)
{
    struct Cas {
        std::vector<std::string> arguments;
        int statut;
        std::string debut; // début de la sortie (0) ou de l'erreur (1, 2)
    };
    const std::string un = "\xAB ";
    const std::string deux = " \xBB";
    const Cas cas[] = {
        {{"-h"}, 0, USAGE + "Jeu de labyrinthe"},
        {{"--help"}, 0, USAGE},
        {{"--aide"}, 0, USAGE},
        {{"-n", "999", "--aide"}, 0, USAGE},
        {{"-V"}, 0, "glouto " GLOUTO_VERSION "\nLicence "},
        {{"--version"}, 0, "glouto " GLOUTO_VERSION "\n"},
        {{"-x"}, 2, "glouto : option inconnue " + un + "-x" + deux + "\n"},
        {{"-lx"}, 2, "glouto : option inconnue " + un + "-x" + deux + "\n"},
        {{"-h", "-x"}, 2, "glouto : option inconnue " + un + "-x" + deux + "\n"},
        {{"--bogus=3"},
         2,
         "glouto : option inconnue ou ambigu\xEB " + un + "--bogus" + deux + "\n"},
        {{"--niv", "2"}, 2, "glouto : option inconnue ou ambigu\xEB " + un + "--niv" + deux + "\n"},
        {{"-n"}, 2, "glouto : l'option " + un + "-n" + deux + " demande un argument\n"},
        {{"--niveau"}, 2, "glouto : l'option " + un + "--niveau" + deux + " demande un argument\n"},
        {{"--help=oui"},
         2,
         "glouto : l'option " + un + "--help" + deux + " ne prend pas d'argument\n"},
        {{"-n", "2", "mon.map"},
         2,
         "glouto : un seul niveau \xE0 la fois : " + un + "-n 2" + deux + " et " + un + "mon.map" +
             deux + "\n"},
        {{"mon.map", "--niveau=2"},
         2,
         "glouto : un seul niveau \xE0 la fois : " + un + "-n 2" + deux + " et " + un + "mon.map" +
             deux + "\n"},
        {{"a.map", "b.map"},
         2,
         "glouto : un seul niveau \xE0 la fois : " + un + "a.map" + deux + " et " + un + "b.map" +
             deux + "\n"},
        {{"-n1", "--niveau", "2"},
         2,
         "glouto : un seul niveau \xE0 la fois : " + un + "-n 1" + deux + " et " + un + "-n 2" +
             deux + "\n"},
        {{"-l", "a.map"},
         2,
         "glouto : " + un + "-l" + deux + " et " + un + "a.map" + deux + " ne vont pas ensemble\n"},
        {{"--verifier"},
         2,
         "glouto : " + un + "--verifier" + deux + " demande au moins un fichier\n"},
        {{"--verifier", "a.map", "-n", "1"},
         2,
         "glouto : " + un + "--verifier" + deux + " et " + un + "-n 1" + deux +
             " ne vont pas ensemble\n"},
        // Les options d'une partie autrement jouée, revoir une partie, les
        // parties enregistrées : nombres hors bornes et demandes qui ne vont
        // pas ensemble.
        {{"--graine=abc"},
         2,
         "glouto : " + un + "--graine" + deux + " demande un nombre de 0 \xE0 4294967295, pas " +
             un + "abc" + deux + "\n"},
        {{"--graine=4294967296"},
         2,
         "glouto : " + un + "--graine" + deux + " demande un nombre de 0 \xE0 4294967295, pas " +
             un + "4294967296" + deux + "\n"},
        {{"--graine=-1"},
         2,
         "glouto : " + un + "--graine" + deux + " demande un nombre de 0 \xE0 4294967295, pas " +
             un + "-1" + deux + "\n"},
        {{"--graine= 1"},
         2,
         "glouto : " + un + "--graine" + deux + " demande un nombre de 0 \xE0 4294967295, pas " +
             un + " 1" + deux + "\n"},
        {{"--demo", "--vitesse=0"},
         2,
         "glouto : " + un + "--vitesse" + deux + " demande de 1 \xE0 50 coups par seconde, pas " +
             un + "0" + deux + "\n"},
        {{"--demo", "--vitesse=51"},
         2,
         "glouto : " + un + "--vitesse" + deux + " demande de 1 \xE0 50 coups par seconde, pas " +
             un + "51" + deux + "\n"},
        {{"--vitesse=5"},
         2,
         "glouto : " + un + "--vitesse" + deux + " va avec " + un + "--demo" + deux + "\n"},
        {{"--campagne", "mon.map"},
         2,
         "glouto : " + un + "--campagne" + deux + " joue les niveaux livr\xE9s, pas " + un +
             "mon.map" + deux + "\n"},
        {{"--demo", "--enregistrer=p.txt"},
         2,
         "glouto : " + un + "--demo" + deux + " et " + un + "--enregistrer" + deux +
             " ne vont pas ensemble\n"},
        {{"-c", "--enregistrer=p.txt"},
         2,
         "glouto : " + un + "--campagne" + deux + " et " + un + "--enregistrer" + deux +
             " ne vont pas ensemble\n"},
        {{"--revoir=p.txt", "--demo"},
         2,
         "glouto : " + un + "--revoir" + deux + " et " + un + "--demo" + deux +
             " ne vont pas ensemble\n"},
        {{"--revoir=p.txt", "-n", "2"},
         2,
         "glouto : " + un + "--revoir" + deux + " et " + un + "-n 2" + deux +
             " ne vont pas ensemble\n"},
        {{"--revoir=p.txt", "a.map"},
         2,
         "glouto : " + un + "--revoir" + deux + " et " + un + "a.map" + deux +
             " ne vont pas ensemble\n"},
        {{"--revoir="}, 2, "glouto : " + un + "--revoir" + deux + " demande un fichier\n"},
        {{"--asciicast"},
         2,
         "glouto : " + un + "--asciicast" + deux + " va avec " + un + "--revoir" + deux + "\n"},
        {{"-s", "--demo"},
         2,
         "glouto : " + un + "-s" + deux + " et " + un + "--demo" + deux +
             " ne vont pas ensemble\n"},
        {{"-l", "-c"},
         2,
         "glouto : " + un + "-l" + deux + " et " + un + "--campagne" + deux +
             " ne vont pas ensemble\n"},
        {{"--parties", "--graine=3"},
         2,
         "glouto : " + un + "--parties" + deux + " et " + un + "--graine" + deux +
             " ne vont pas ensemble\n"},
        {{"--parties", "--revoir=p.txt"},
         2,
         "glouto : " + un + "--revoir" + deux + " et " + un + "--parties" + deux +
             " ne vont pas ensemble\n"},
        {{"-n", "999"}, 1, "glouto : pas de niveau " + un + "999" + deux + " : il y a "},
        {{"-n", "abc"}, 1, "glouto : pas de niveau " + un + "abc" + deux + " : il y a "},
        {{"--niveau=0"}, 1, "glouto : pas de niveau " + un + "0" + deux + " : il y a "},
        {{"--niveau="}, 1, "glouto : pas de niveau " + un + deux + " : il y a "},
        // Les raisons en français, jamais le texte anglais de strerror.
        {{"absent.map"},
         1,
         "glouto : impossible de lire " + un + "absent.map" + deux +
             " : fichier ou dossier absent\n"},
        {{"."}, 1, "glouto : impossible de lire " + un + "." + deux + " : c'est un dossier\n"},
        {{"../entree/x.map"},
         1,
         "glouto : impossible de lire " + un + "../entree/x.map" + deux +
             " : un des dossiers du chemin n'en est pas un\n"},
    };
    for (const Cas& c : cas) {
        std::string ligne;
        for (const std::string& a : c.arguments) {
            ligne += " " + a;
        }
        SCOPED_TRACE("glouto" + ligne);
        const Resultat r = Lancer("q", {}, c.arguments);
        EXPECT_EQ(r.statut, c.statut);
        const std::string& ecrit = c.statut == 0 ? r.sortie : r.erreur;
        const std::string& muet = c.statut == 0 ? r.erreur : r.sortie;
        const std::string debut = EnUtf8(c.debut);
        EXPECT_TRUE(MemesOctets(debut, ecrit.substr(0, debut.size())));
        EXPECT_TRUE(MemesOctets("", muet));
        if (c.statut == 2) {
            EXPECT_TRUE(MemesOctets(debut + USAGE, ecrit));
        }
    }
}

// Un niveau donné par son chemin, relatif ou absolu, depuis un autre
// répertoire, avec une espace dans son nom : la même partie que le jeu sans
// argument sur le même niveau ; ses générateurs faux, les mêmes erreurs.
TEST_F(Glouto, NiveauDonneParSonChemin)
{
    const fs::path dossier = racine_ / "mes niveaux";
    fs::create_directory(dossier);
    const fs::path niveau = dossier / "mon niveau.map";
    EcrireFichier(niveau, TexteCarte(PlateauDeBase()));

    Attendu a = Commencer(PlateauDeBase(), {GENERATEUR_FANTOMES});
    Tour(a, {77, 1}, 10);
    a.sortie += DEFAITE;
    for (const std::string& chemin :
         {std::string("../mes niveaux/mon niveau.map"), niveau.string()}) {
        SCOPED_TRACE(chemin);
        const Resultat r = Lancer("eq", {}, {chemin});
        EXPECT_TRUE(MemesOctets(a.sortie, r.sortie));
        EXPECT_TRUE(MemesOctets("", r.erreur));
        EXPECT_EQ(r.statut, 0);
    }

    // Le même niveau joué sans argument ; « -- » termine les options.
    EcrireCarte(PlateauDeBase());
    EcrireFichier(jeu_ / "-n", TexteCarte(PlateauDeBase()));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--", "-n"}}) {
        const Resultat r = Lancer("eq", {}, arguments);
        EXPECT_TRUE(MemesOctets(a.sortie, r.sortie));
        EXPECT_EQ(r.statut, 0);
    }

    Plateau sansP = PlateauDeBase();
    CaseDe(sansP, DEPART) = '#';
    Plateau sansF = PlateauDeBase();
    CaseDe(sansF, GENERATEUR_FANTOMES) = '#';
    EcrireFichier(dossier / "sans P.map", TexteCarte(sansP));
    EcrireFichier(dossier / "sans F.map", TexteCarte(sansF));
    const Resultat r = Lancer("eq", {}, {"../mes niveaux/sans P.map"});
    EXPECT_TRUE(MemesOctets("", r.sortie));
    EXPECT_TRUE(MemesOctets(ErreurGenerateursGlouto(0), r.erreur));
    EXPECT_EQ(r.statut, 255);
    const Resultat f = Lancer("eq", {}, {"../mes niveaux/sans F.map"});
    EXPECT_TRUE(MemesOctets(ErreurGenerateursFantomes(0), f.erreur));
    EXPECT_EQ(f.statut, 255);
}

// -n N depuis un répertoire vide, avec le programme du répertoire de
// construction : chaque niveau livré se joue comme s'il était le niveau du
// répertoire courant, et une partie écrite d'avance va jusqu'au verdict.
TEST_F(Glouto, NiveauxLivresDepuisUnRepertoireVide)
{
    const std::vector<NiveauSource> niveaux = NiveauxSources();
    ASSERT_FALSE(niveaux.empty());
    for (const NiveauSource& niveau : niveaux) {
        const std::string n = std::to_string(niveau.numero);
        SCOPED_TRACE("niveau " + n);
        fs::remove(jeu_ / NOM_CARTE);
        const Resultat r = Lancer("q", {}, {"-n", n});
        const Resultat partie = Lancer("eeennnooossseeennnq", {}, {"-n" + n});
        EcrireFichier(jeu_ / NOM_CARTE, LireFichier(niveau.chemin));
        const Resultat attendu = Lancer("q");
        EXPECT_EQ(attendu.statut, 0);
        EXPECT_TRUE(MemesOctets(attendu.sortie, r.sortie));
        EXPECT_TRUE(MemesOctets("", r.erreur));
        EXPECT_EQ(r.statut, 0);

        EXPECT_TRUE(MemesOctets("", partie.erreur));
        EXPECT_EQ(partie.statut, 0);
        EXPECT_TRUE(partie.sortie.ends_with(DEFAITE) || partie.sortie.ends_with(VICTOIRE))
            << Montrer(partie.sortie.substr(partie.sortie.size() -
                                            std::min<std::size_t>(80, partie.sortie.size())));
    }

    fs::remove(jeu_ / NOM_CARTE);
    const Resultat premier = Lancer("q", {}, {"-n", "1"});
    for (const std::vector<std::string>& forme :
         {std::vector<std::string>{"-n1"}, {"--niveau=1"}, {"--niveau", "1"}, {"--niveau=01"}}) {
        const Resultat r = Lancer("q", {}, forme);
        EXPECT_TRUE(MemesOctets(premier.sortie, r.sortie)) << forme.front();
        EXPECT_EQ(r.statut, 0);
    }

    const std::string apres = std::to_string(niveaux.back().numero + 1);
    const Resultat r = Lancer("q", {}, {"-n", apres});
    EXPECT_TRUE(MemesOctets(
        EnUtf8("glouto : pas de niveau \xAB " + apres + " \xBB : " + Combien(niveaux) + "\n"),
        r.erreur));
    EXPECT_EQ(r.statut, 1);
}

// Une ligne de -l jusqu'à son fichier : le numéro sur `chiffres`, le titre
// du niveau livré complété à `largeur` (en Windows-1252, un octet par
// colonne), puis le chemin ; en UTF-8.
std::string DebutDeListe(int numero, std::size_t chiffres, std::size_t largeur,
                         const fs::path& chemin)
{
    std::string n = std::to_string(numero);
    n.insert(0, chiffres - n.size(), ' ');
    std::string titre = TitreDuNiveau(numero);
    titre.resize(largeur, ' ');
    return n + "  " + EnUtf8(titre) + "  " + chemin.string() + "  ";
}

// -l : une ligne par niveau livré, à côté du programme construit, son titre
// compris.
TEST_F(Glouto, ListeDesNiveaux)
{
    const fs::path construits = fs::path(GLOUTO_CHEMIN).parent_path() / "niveaux";
    const std::vector<NiveauSource> niveaux = NiveauxSources();
    ASSERT_FALSE(niveaux.empty());
    const std::size_t chiffres = std::to_string(niveaux.back().numero).size();
    std::size_t largeur = 0;
    for (const NiveauSource& niveau : niveaux) {
        ASSERT_FALSE(TitreDuNiveau(niveau.numero).empty()) << niveau.numero;
        largeur = std::max(largeur, TitreDuNiveau(niveau.numero).size());
    }
    std::string attendu;
    for (const NiveauSource& niveau : niveaux) {
        attendu +=
            DebutDeListe(niveau.numero, chiffres, largeur, construits / niveau.chemin.filename()) +
            std::to_string(Pastilles(niveau.chemin)) + " pastilles\n";
    }
    for (const char* option : {"-l", "--niveaux"}) {
        const Resultat r = Lancer("", {}, {option});
        EXPECT_TRUE(MemesOctets(attendu, r.sortie));
        EXPECT_TRUE(MemesOctets("", r.erreur));
        EXPECT_EQ(r.statut, 0);
    }
}

// --verifier : un rapport par fichier ; 0 quand tous sont sains.
TEST_F(Glouto, VerificationDeNiveaux)
{
    std::vector<std::string> arguments{"--verifier"};
    std::string attendu;
    for (const NiveauSource& niveau : NiveauxSources()) {
        arguments.push_back(niveau.chemin.string());
        attendu += niveau.chemin.string() + EnUtf8(" : rien \xE0 signaler, ") +
                   std::to_string(Pastilles(niveau.chemin)) + " pastilles\n";
    }
    const Resultat sains = Lancer("", {}, arguments);
    EXPECT_TRUE(MemesOctets(attendu, sains.sortie));
    EXPECT_TRUE(MemesOctets("", sains.erreur));
    EXPECT_EQ(sains.statut, 0);

    // Un niveau à revoir et un fichier absent parmi eux : chacun son rapport.
    Plateau sansP = PlateauDeBase();
    CaseDe(sansP, DEPART) = '#';
    EcrireFichier(jeu_ / "mon niveau.map", TexteCarte(sansP));
    arguments.insert(arguments.begin() + 1, {"mon niveau.map", "absent.map"});
    const Resultat r = Lancer("", {}, arguments);
    EXPECT_TRUE(MemesOctets(EnUtf8("mon niveau.map : 2 probl\xE8mes\n"
                                   "  aucun P (d\xE9part de Glouto) : le jeu refuse ce niveau\n"
                                   "  le F (ligne 3, colonne 41) est emmur\xE9 : aucun fant\xF4me "
                                   "n'en sortira\n"
                                   "absent.map : illisible (fichier ou dossier absent)\n") +
                                attendu,
                            r.sortie));
    EXPECT_EQ(r.statut, 1);
}

// Le programme installé dans un préfixe (une espace dans son chemin) : la
// commande (le lanceur) dans games/, le programme dans libexec/glouto/, les
// niveaux dans share/games/glouto/. Le programme y trouve ses niveaux, rangés
// par numéro ; le lanceur sans argument joue le niveau du répertoire courant,
// ou le premier niveau installé, et passe ses arguments sans changer de
// répertoire.
TEST_F(Glouto, InstalleDansUnPrefixe)
{
    const fs::path prefixe = racine_ / "pr\xC3\xA9 fixe";
    const fs::path commande = prefixe / DOSSIER_COMMANDE / "glouto";
    const fs::path programme = prefixe / DOSSIER_PROGRAMME / "glouto";
    const fs::path niveaux = prefixe / DOSSIER_NIVEAUX_INSTALLES;
    for (const fs::path& dossier : {commande.parent_path(), programme.parent_path(), niveaux}) {
        fs::create_directories(dossier);
    }
    // Le lanceur configuré n'est exécutable qu'une fois installé.
    fs::copy_file(GLOUTO_LANCEUR, commande);
    fs::permissions(commande, fs::perms::owner_exec, fs::perm_options::add);
    fs::copy_file(GLOUTO_CHEMIN, programme);
    Plateau deux = PlateauDeBase();
    deux[5][10] = 'Z';
    Plateau dix = PlateauDeBase();
    dix[5][10] = 'X';
    EcrireFichier(niveaux / "Niveau1-ANSI.map", TexteCarte(PlateauDeBase()));
    EcrireFichier(niveaux / "Niveau2-ANSI.map", TexteCarte(deux));
    EcrireFichier(niveaux / "Niveau10-ANSI.map", TexteCarte(dix));

    programme_ = programme;
    // Les titres suivent les numéros ; le niveau 10 n'en a pas. Le chemin,
    // qui a un « é » en UTF-8, passe tel quel.
    const std::size_t largeur =
        std::max({TitreDuNiveau(1).size(), TitreDuNiveau(2).size(), TitreDuNiveau(10).size()});
    ASSERT_TRUE(TitreDuNiveau(10).empty());
    const Resultat liste = Lancer("", {}, {"-l"});
    EXPECT_TRUE(MemesOctets(
        DebutDeListe(1, 2, largeur, niveaux / "Niveau1-ANSI.map") + "4 pastilles\n" +
            DebutDeListe(2, 2, largeur, niveaux / "Niveau2-ANSI.map") + "4 pastilles\n" +
            DebutDeListe(10, 2, largeur, niveaux / "Niveau10-ANSI.map") + "4 pastilles\n",
        liste.sortie));
    EXPECT_EQ(liste.statut, 0);
    // Un niveau livré illisible : la liste le dit et échoue ; -n le refuse
    // comme un FICHIER illisible.
    const fs::path casse = niveaux / "Niveau3-ANSI.map";
    fs::create_symlink("absent.map", casse);
    const Resultat avecCasse = Lancer("", {}, {"-l"});
    const std::size_t largeurAvecCasse = std::max(largeur, TitreDuNiveau(3).size());
    EXPECT_NE(avecCasse.sortie.find(DebutDeListe(3, 2, largeurAvecCasse, casse) +
                                    "illisible (fichier ou dossier absent)\n10  "),
              std::string::npos)
        << Montrer(avecCasse.sortie);
    EXPECT_EQ(avecCasse.statut, 1);
    const Resultat joueCasse = Lancer("q", {}, {"-n", "3"});
    EXPECT_TRUE(MemesOctets(EnUtf8("glouto : impossible de lire \xAB ") + casse.string() +
                                EnUtf8(" \xBB : fichier ou dossier absent\n"),
                            joueCasse.erreur));
    EXPECT_EQ(joueCasse.statut, 1);
    fs::remove(casse);

    Attendu a = Commencer(dix, {GENERATEUR_FANTOMES});
    a.sortie += DEFAITE;
    const Resultat r = Lancer("q", {}, {"-n", "10"});
    EXPECT_TRUE(MemesOctets(a.sortie, r.sortie));
    EXPECT_EQ(r.statut, 0);

    programme_ = commande;
    Attendu premier = Commencer(PlateauDeBase(), {GENERATEUR_FANTOMES});
    premier.sortie += DEFAITE;
    const Resultat installe = Lancer("q");
    EXPECT_TRUE(MemesOctets(premier.sortie, installe.sortie));
    EXPECT_TRUE(MemesOctets("", installe.erreur));
    EXPECT_EQ(installe.statut, 0);

    EcrireFichier(jeu_ / "mon niveau.map", TexteCarte(deux));
    Attendu sien = Commencer(deux, {GENERATEUR_FANTOMES});
    sien.sortie += DEFAITE;
    EXPECT_TRUE(MemesOctets(sien.sortie, Lancer("q", {}, {"mon niveau.map"}).sortie));
    EcrireCarte(deux);
    EXPECT_TRUE(MemesOctets(sien.sortie, Lancer("q").sortie));
    EXPECT_TRUE(MemesOctets(a.sortie, Lancer("q", {}, {"--niveau=10"}).sortie));
}

// Vrai si `octets` est de l'UTF-8 valide.
bool Utf8Valide(const std::string& octets)
{
    for (std::size_t i = 0; i < octets.size();) {
        const auto tete = static_cast<unsigned char>(octets[i]);
        std::size_t suite = 0;
        char32_t c = tete;
        if (tete >= 0xC2 && tete <= 0xDF) {
            suite = 1;
            c = tete & 0x1FU;
        } else if (tete >= 0xE0 && tete <= 0xEF) {
            suite = 2;
            c = tete & 0x0FU;
        } else if (tete >= 0xF0 && tete <= 0xF4) {
            suite = 3;
            c = tete & 0x07U;
        } else if (tete >= 0x80) {
            return false;
        }
        if (i + suite >= octets.size() && suite > 0) {
            return false;
        }
        for (std::size_t k = 1; k <= suite; ++k) {
            const auto o = static_cast<unsigned char>(octets[i + k]);
            if ((o & 0xC0U) != 0x80U) {
                return false;
            }
            c = (c << 6U) | (o & 0x3FU);
        }
        const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < minimum[suite] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            return false;
        }
        i += suite + 1;
    }
    return true;
}

// Nos textes, dans un tube ou un fichier, sont dans le jeu de caractères de
// la locale : UTF-8 sous C.UTF-8, ASCII translittéré sous C ou POSIX,
// ISO-8859-1 (avec translittération de ce qu'elle n'a pas) sous une locale
// Latin-1 ; les octets du jeu, eux, ne changent jamais (Windows-1252).
TEST_F(Glouto, NosTextesDansLaLocale)
{
    Plateau sansP = PlateauDeBase();
    CaseDe(sansP, DEPART) = '#';
    EcrireFichier(jeu_ / "mon niveau.map", TexteCarte(sansP));
    const fs::path locales = racine_ / "locales";
    fs::create_directory(locales);
    const std::string creer = "localedef -i fr_FR -f ISO-8859-1 '" +
                              (locales / "fr_FR.ISO-8859-1").string() + "' >/dev/null 2>&1";
    const bool latin1 = std::system(creer.c_str()) == 0;
    enum Jeu { UTF8, ASCII, LATIN1 };
    struct Locale {
        const char* lang;
        Jeu jeu;
    };
    std::vector<Locale> localesEssayees{{"C.UTF-8", UTF8}, {"C", ASCII}, {"POSIX", ASCII}};
    if (latin1) {
        localesEssayees.push_back({"fr_FR.ISO-8859-1", LATIN1});
    }
    struct Cas {
        std::vector<std::string> arguments;
        bool surLaSortie;
        std::string texte; // en Windows-1252, des caractères que Latin-1 a aussi
        std::string enAscii;
    };
    const Cas cas[] = {
        {{"--help"}, true, "du r\xE9pertoire courant", "du repertoire courant"},
        {{"--verifier", "mon niveau.map"},
         true,
         "mon niveau.map : 2 probl\xE8mes\n  aucun P (d\xE9part de Glouto)",
         "mon niveau.map : 2 problemes\n  aucun P (depart de Glouto)"},
        {{"-n", "999"},
         false,
         "glouto : pas de niveau \xAB 999 \xBB : il y a ",
         "glouto : pas de niveau \"999\" : il y a "},
        {{"-x"},
         false,
         "glouto : option inconnue \xAB -x \xBB\n",
         "glouto : option inconnue \"-x\"\n"},
        {{"-s"},
         true,
         "Aucune partie enregistr\xE9"
         "e.\n",
         "Aucune partie enregistree.\n"},
        {{"-l"}, true, "", ""},
    };
    const std::string etat = (racine_ / "etat").string();
    for (const Locale& locale : localesEssayees) {
        const std::string lang = locale.lang;
        const std::string chemins = locales.string();
        const auto dansLeFils = [&lang, &chemins, &etat] {
            ::setenv("LANG", lang.c_str(), 1);
            ::setenv("LOCPATH", chemins.c_str(), 1);
            ::setenv("XDG_STATE_HOME", etat.c_str(), 1);
        };
        for (const Cas& c : cas) {
            SCOPED_TRACE("LANG=" + lang + " glouto " + c.arguments.front());
            const Resultat r = Lancer("", dansLeFils, c.arguments);
            const std::string& ecrit = c.surLaSortie ? r.sortie : r.erreur;
            ASSERT_FALSE(ecrit.empty());
            switch (locale.jeu) {
            case UTF8:
                EXPECT_TRUE(Utf8Valide(r.sortie + r.erreur)) << Montrer(ecrit);
                EXPECT_NE(ecrit.find(EnUtf8(c.texte)), std::string::npos) << Montrer(ecrit);
                break;
            case ASCII:
                EXPECT_TRUE(std::all_of(ecrit.begin(), ecrit.end(), [](char o) {
                    return static_cast<unsigned char>(o) < 0x80;
                })) << Montrer(ecrit);
                EXPECT_NE(ecrit.find(c.enAscii), std::string::npos) << Montrer(ecrit);
                break;
            case LATIN1:
                // Ni UTF-8, ni les octets 0x80 à 0x9F, qu'ISO-8859-1 n'a pas.
                EXPECT_TRUE(std::none_of(ecrit.begin(), ecrit.end(), [](char o) {
                    const auto u = static_cast<unsigned char>(o);
                    return u >= 0x80 && u < 0xA0;
                })) << Montrer(ecrit);
                EXPECT_NE(ecrit.find(c.texte), std::string::npos) << Montrer(ecrit);
                break;
            }
        }
        // Le jeu, lui, écrit ses octets : sa partie et ses lignes d'erreur.
        Attendu a = Commencer(PlateauDeBase(), {GENERATEUR_FANTOMES});
        Tour(a, {77, 1}, 10);
        a.sortie += DEFAITE;
        EcrireCarte(PlateauDeBase());
        const Resultat partie = Lancer("eq", dansLeFils);
        EXPECT_TRUE(MemesOctets(a.sortie, partie.sortie)) << lang;
        const Resultat refuse = Lancer("q", dansLeFils, {"mon niveau.map"});
        EXPECT_TRUE(MemesOctets(ErreurGenerateursGlouto(0), refuse.erreur)) << lang;
        EXPECT_EQ(refuse.statut, 255);
    }
    if (!latin1) {
        GTEST_SKIP() << "localedef ne sait pas faire la locale fr_FR.ISO-8859-1 (paquet locales)";
    }
}

// Dans un terminal, avant tout écran : les textes convertis pour lui (UTF-8).
TEST(OptionsDansUnTerminal, TextesConvertis)
{
    const fs::path ici = fs::temp_directory_path();
    {
        SessionTerminal session(ici, {"-x"});
        const Resultat r = session.Finir();
        EXPECT_EQ(r.statut, 2);
        EXPECT_NE(r.sortie.find("glouto : option inconnue \xC2\xAB -x \xC2\xBB"), std::string::npos)
            << Montrer(r.sortie);
    }
    {
        SessionTerminal session(ici, {"--aide"});
        const Resultat r = session.Finir();
        EXPECT_EQ(r.statut, 0);
        EXPECT_NE(r.sortie.find("niveaux livr\xC3\xA9s"), std::string::npos) << Montrer(r.sortie);
    }
}

} // namespace
