// Le vérificateur de niveaux (glouto --verifier) : un petit niveau sain, et
// pour chaque défaut qu'il sait trouver, le même niveau avec ce défaut ;
// les niveaux livrés sont sains. Et les niveaux livrés trouvés dans un
// dossier, par numéro.
#include "commande/niveaux.h"
#include "commande/verification.h"
#include "plateau/carte.h"
#include "plateau/case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Lignes = std::array<std::string, 21>;

const std::string RANGEE = "rang\xE9"
                           "e";
// Les lieux d'une liste sont écrits (ligne, colonne).
const std::string EN = ", en (ligne, colonne) : ";

// Un niveau sain de 14 pastilles : un couloir sur la ligne 2 (P en colonne
// 2), une pastille de chaque côté du bord est/ouest (colonnes 1 et 78) et du
// bord nord/sud (lignes 1 et 21, colonne 1) : elles ne s'atteignent qu'en
// passant par les bords. Le F sous le couloir (ligne 3, colonne 6).
Lignes Sain()
{
    Lignes l;
    l.fill(std::string(78, '#'));
    l[0][0] = '.';
    l[1] = ".P.........." + std::string(65, '#') + ".";
    l[2][5] = 'F';
    l[20][0] = '.';
    return l;
}

std::string Texte(const Lignes& lignes, const std::string& fin = "\n")
{
    std::string texte;
    for (const std::string& ligne : lignes) {
        texte += ligne + fin;
    }
    return texte;
}

struct Rapport {
    bool sain;
    std::string texte;
};

Rapport Verifier(const std::string& octets)
{
    std::ostringstream rapport;
    const bool sain = VerifierOctets("essai.map", octets, rapport);
    return {sain, rapport.str()};
}

// La grille que le jeu charge de ces octets.
Grille Chargee(const std::string& octets)
{
    Carte carte;
    for (Rangee& rangee : carte.grille) {
        rangee.fill(VIDE);
    }
    std::istringstream fichier(octets);
    RemplirGrille(carte, fichier);
    return carte.grille;
}

// Tout fichier que le jeu charge tel qu'il est dessiné est sain : fins de
// ligne LF ou CR LF, lignes vides après la dernière, l'octet 26 (Ctrl-Z) qui
// finit un fichier en mode texte, et ce qu'il laisse derrière lui.
TEST(Verification, NiveauxSains)
{
    const std::string lf = Texte(Sain());
    const std::string crlf = Texte(Sain(), "\r\n");
    const std::string sansFin = lf.substr(0, lf.size() - 1);
    for (const std::string& octets :
         {lf, crlf, lf + "\n\n", crlf + "\r\n", lf + "\x1a", crlf + "\x1a",
          crlf + "\x1a" + std::string("PPFF\x01\r\0\n", 8), sansFin, sansFin + "\x1a",
          crlf + "\n\x1a"}) {
        const Rapport r = Verifier(octets);
        EXPECT_TRUE(r.sain) << testing::PrintToString(octets.substr(octets.size() - 8));
        EXPECT_EQ(r.texte, "essai.map : rien \xE0 signaler, 14 pastilles\n");
        EXPECT_EQ(Chargee(octets), Chargee(lf));
    }
}

TEST(Verification, ChaqueDefautDansSonNiveau)
{
    struct Cas {
        const char* nom;
        std::string octets;
        std::vector<std::string> attendus; // les lignes du rapport après la première
    };
    constexpr std::size_t LIGNE = 79; // 78 cases et le saut de ligne
    // « le fichier n'a que … », jusqu'à la rangée où le plateau reste vide.
    const auto incomplet = [](int cases, int rangee) {
        return "  le fichier n'a que " + std::to_string(cases) +
               " cases sur 1638 : le jeu laisse vide la fin du plateau, \xE0 partir de la " +
               RANGEE + " " + std::to_string(rangee) + ", colonne 1";
    };
    std::string fichierCourt = Texte(Sain());
    fichierCourt.resize(20 * LIGNE);

    Lignes longue = Sain();
    longue[3] += "##";

    std::string sautes = Texte(Sain());
    sautes[2 * LIGNE + 10] = '\0'; // ligne 3, colonne 11
    sautes[4 * LIGNE + 3] = '\t';  // ligne 5, colonne 4
    sautes[6 * LIGNE + 5] = '\r';  // ligne 7, colonne 6
    sautes[9 * LIGNE] = '\x1a';    // ligne 10, colonne 1

    // Le jeu passe sur les octets 1 et 2 et les dessine comme un fantôme et
    // comme Glouto ; ESC et DEL sont des murs.
    Lignes symboles = Sain();
    symboles[1][4] = '\x01';
    symboles[1][5] = '\x02';
    symboles[4][9] = '\x1b';
    symboles[5][2] = '\x7f';

    Lignes longueEtVide = Sain();
    longueEtVide[3] += std::string(78, '#');
    longueEtVide[5].clear();

    Lignes deuxDeChaque = Sain();
    for (std::size_t x = 0; x < 2; ++x) {
        deuxDeChaque[4][x] = '\0';
        deuxDeChaque[5][x] = '\x01';
        deuxDeChaque[6][x] = '\x02';
        deuxDeChaque[7][x] = '\r';
    }

    Lignes deuxP = Sain();
    deuxP[1][11] = 'P';
    Lignes zeroP = Sain();
    zeroP[1][1] = '#';
    Lignes deuxF = Sain();
    deuxF[2][8] = 'F';
    deuxF[10][40] = 'F';
    Lignes zeroF = Sain();
    zeroF[2][5] = '#';
    Lignes emmure = Sain();
    emmure[2][5] = '#';
    emmure[10][40] = 'F';
    Lignes isolees = Sain();
    isolees[15].replace(10, 6, "......");
    Lignes sansPastille = Sain();
    for (std::string& ligne : sansPastille) {
        std::replace(ligne.begin(), ligne.end(), '.', ' ');
    }

    const Cas cas[] = {
        {"fichier court", fichierCourt, {"  20 lignes au lieu de 21", incomplet(1560, 21)}},
        {"ligne longue",
         Texte(longue),
         {"  1 ligne n'a pas 78 cases : ligne 4 (80 cases)",
          "  le jeu lit les cases dans l'ordre du fichier : la " + RANGEE +
              " 5 du plateau commence \xE0 la ligne 4, colonne 79",
          "  plus de 1638 cases : le jeu ignore tout \xE0 partir de la ligne 21, colonne 77",
          // Décalée de deux cases, la pastille de la ligne 21 n'est plus au
          // bord : le passage nord/sud ne la mène plus.
          "  1 pastille que Glouto ne peut pas atteindre depuis le P" + EN + "(21, 1)"}},
        {"une ligne longue, une vide",
         Texte(longueEtVide),
         {"  2 lignes n'ont pas 78 cases : ligne 4 (156 cases), ligne 6 (vide)",
          "  le jeu lit les cases dans l'ordre du fichier : la " + RANGEE +
              " 5 du plateau commence \xE0 la ligne 4, colonne 79"}},
        {"22e ligne",
         Texte(Sain()) + "PF..\n",
         {"  22 lignes au lieu de 21",
          "  plus de 1638 cases : le jeu ignore tout \xE0 partir de la ligne 22, colonne 1"}},
        {"octets sautes, murs de controle, Ctrl-Z",
         sautes,
         {"  9 lignes au lieu de 21", incomplet(702, 10),
          "  octet 26 (Ctrl-Z) \xE0 la ligne 10, colonne 1 : le jeu arr\xEAte l\xE0 sa lecture",
          "  1 octet nul, que le jeu lit comme une case vide" + EN + "(3, 11)",
          "  1 CR seul (non suivi d'un saut de ligne), que le jeu lit comme un mur" + EN + "(7, 6)",
          "  1 octet de contr\xF4le, que le jeu lit comme un mur" + EN + "(5, 4) octet 9"}},
        {"octets 1 et 2, ESC et DEL",
         Texte(symboles),
         {"  1 octet 1, une case o\xF9 l'on passe mais que le jeu dessine comme un fant\xF4me" +
              EN + "(2, 5)",
          "  1 octet 2, une case o\xF9 l'on passe mais que le jeu dessine comme Glouto" + EN +
              "(2, 6)",
          "  2 octets de contr\xF4le, que le jeu lit comme des murs" + EN +
              "(5, 10) octet 27, (6, 3) octet 127"}},
        {"deux de chaque",
         Texte(deuxDeChaque),
         {"  2 octets nuls, que le jeu lit comme des cases vides" + EN + "(5, 1), (5, 2)",
          "  2 octets 1, des cases o\xF9 l'on passe mais que le jeu dessine comme des fant\xF4mes" +
              EN + "(6, 1), (6, 2)",
          "  2 octets 2, des cases o\xF9 l'on passe mais que le jeu dessine comme Glouto" + EN +
              "(7, 1), (7, 2)",
          "  2 CR seuls (non suivis d'un saut de ligne), que le jeu lit comme des murs" + EN +
              "(8, 1), (8, 2)"}},
        {"deux P",
         Texte(deuxP),
         {"  2 P (d\xE9part de Glouto) au lieu d'un" + EN +
          "(2, 2), (2, 12) ; le jeu refuse ce niveau"}},
        {"aucun P", Texte(zeroP), {"  aucun P (d\xE9part de Glouto) : le jeu refuse ce niveau"}},
        {"trois F",
         Texte(deuxF),
         {"  3 F (g\xE9n\xE9rateur des fant\xF4mes) au lieu d'un" + EN +
          "(3, 6), (3, 9), (11, 41) ; le jeu refuse ce niveau"}},
        {"aucun F",
         Texte(zeroF),
         {"  aucun F (g\xE9n\xE9rateur des fant\xF4mes) : le jeu refuse ce niveau"}},
        {"F emmure",
         Texte(emmure),
         {"  le F (ligne 11, colonne 41) est emmur\xE9 : aucun fant\xF4me n'en sortira"}},
        {"pastilles hors d'atteinte",
         Texte(isolees),
         {"  6 pastilles que Glouto ne peut pas atteindre depuis le P" + EN +
          "(16, 11), (16, 12), (16, 13), (16, 14) et 2 autres"}},
        {"aucune pastille",
         Texte(sansPastille),
         {"  aucune pastille : la partie ne peut pas \xEAtre gagn\xE9" + std::string("e")}},
    };
    for (const Cas& c : cas) {
        const Rapport r = Verifier(c.octets);
        EXPECT_FALSE(r.sain) << c.nom;
        std::string attendu = "essai.map : " + std::to_string(c.attendus.size()) +
                              (c.attendus.size() == 1 ? " probl\xE8me\n" : " probl\xE8mes\n");
        for (const std::string& ligne : c.attendus) {
            attendu += ligne + "\n";
        }
        EXPECT_EQ(r.texte, attendu) << c.nom;
    }
}

// Un niveau fait de n'importe quoi : le rapport reste sur un écran.
TEST(Verification, UnRapportTientSurUnEcran)
{
    std::string octets;
    for (int i = 0; i < 5000; ++i) {
        octets += static_cast<char>("\0\r\t\x01P F.\n#"[i % 11]);
    }
    const Rapport r = Verifier(octets);
    EXPECT_FALSE(r.sain);
    std::istringstream lignes(r.texte);
    int n = 0;
    for (std::string ligne; std::getline(lignes, ligne); ++n) {
        EXPECT_LE(ligne.size(), 160U) << ligne;
    }
    EXPECT_LE(n, 20) << r.texte;
}

std::string LireOctets(const fs::path& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

// Tous les niveaux de niveaux/ sont sains ; le premier est le niveau de la
// racine, octet pour octet.
TEST(Verification, NiveauxLivresSains)
{
    const std::vector<NiveauLivre> niveaux = NiveauxDuDossier(DOSSIER_NIVEAUX);
    ASSERT_FALSE(niveaux.empty()) << DOSSIER_NIVEAUX;
    EXPECT_EQ(niveaux.front().numero, 1);
    for (const NiveauLivre& niveau : niveaux) {
        std::ostringstream rapport;
        EXPECT_TRUE(VerifierFichier(niveau.chemin, rapport)) << rapport.str();
    }
    EXPECT_EQ(LireOctets(niveaux.front().chemin), LireOctets(NIVEAU_RACINE));
}

TEST(Verification, FichierIllisible)
{
    std::ostringstream rapport;
    EXPECT_FALSE(VerifierFichier("/nulle/part.map", rapport));
    EXPECT_EQ(rapport.str(), "/nulle/part.map : illisible (fichier ou dossier absent)\n");
}

// Un numéro de niveau se lit de même dans -n N et dans NiveauN-ANSI.map.
TEST(NiveauxLivres, NumeroEcrit)
{
    const std::pair<const char*, int> cas[] = {
        {"1", 1},  {"03", 3}, {"10", 10}, {"999999", 999999}, {"0000012", 12},
        {"", 0},   {"0", 0},  {"00", 0},  {"-1", 0},          {"+1", 0},
        {"1x", 0}, {" 1", 0}, {"1e3", 0}, {"1000000", 0},
    };
    for (const auto& [texte, numero] : cas) {
        EXPECT_EQ(LireNumeroDeNiveau(texte), numero) << "\"" << texte << '"';
    }
}

// Seuls les NiveauN-ANSI.map comptent, rangés par numéro (10 après 2), un par
// numéro (Niveau1 plutôt que Niveau01).
TEST(NiveauxLivres, RangesParNumero)
{
    std::string modele = (fs::temp_directory_path() / "glouto-niveaux-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modele.data()), nullptr);
    const fs::path dossier = modele;
    for (const char* nom :
         {"Niveau10-ANSI.map", "Niveau2-ANSI.map", "Niveau1-ANSI.map", "Niveau01-ANSI.map",
          "Niveau-ANSI.map", "NiveauX-ANSI.map", "Niveau3-ANSI.map~", "niveau4-ANSI.map"}) {
        std::ofstream(dossier / nom) << "#";
    }
    fs::create_directory(dossier / "Niveau5-ANSI.map");

    const std::vector<NiveauLivre> niveaux = NiveauxDuDossier(dossier.string());
    ASSERT_EQ(niveaux.size(), 3U);
    EXPECT_EQ(niveaux[0].numero, 1);
    EXPECT_EQ(niveaux[0].chemin, (dossier / "Niveau1-ANSI.map").string());
    EXPECT_EQ(niveaux[1].numero, 2);
    EXPECT_EQ(niveaux[2].numero, 10);
    EXPECT_EQ(niveaux[2].chemin, (dossier / "Niveau10-ANSI.map").string());
    EXPECT_EQ(TrouverNiveau(niveaux, 10), &niveaux[2]);
    EXPECT_EQ(TrouverNiveau(niveaux, 3), nullptr);
    EXPECT_TRUE(NiveauxDuDossier((dossier / "absent").string()).empty());
    fs::remove_all(dossier);
}

} // namespace
