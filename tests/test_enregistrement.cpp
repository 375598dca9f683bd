// Les parties enregistrées : le fichier (écrit, relu, refusé quand il est
// abîmé), les touches gardées telles que le jeu les lit et rendues telles
// quelles, le verdict d'une revue, l'élagage du dossier des parties, le
// texte JSON de l'asciicast.
#include "jeu/enregistrement.h"
#include "jeu/partie.h"
#include "jeu/parties.h"
#include "jeu/revoir.h"
#include "outils.h"
#include "scores/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Une petite partie : un couloir, Glouto à un bout, une pastille emmurée
// (la partie ne se gagne pas), le générateur des fantômes emmuré ; deux pas
// vers l'est (20 points), une espace entre eux, puis la fin de l'entrée.
PartieEnregistree PetitePartie()
{
    PartieEnregistree p;
    p.score.joueur = "alice";
    p.score.niveau = "couloir.map";
    p.score.dateMs = 1'765'544'585'123;
    p.score.numero = 4242;
    p.score.points = 20;
    p.score.coups = 2;
    p.score.issue = Issue::ABANDON;
    p.graine = 17;
    const Carte carte = CarteDepuis({"#######", "#P..#.#", "#######", "###F###", "#######"});
    p.cases = carte.grille;
    p.score.empreinte = EmpreinteGrille(p.cases);
    p.touches = {{1200, 'e'}, {350, ' '}, {5, 'e'}, {800, FIN_DE_L_ENTREE}};
    return p;
}

// Toutes les formes d'octets : des cases de chaque valeur qu'un niveau
// chargé peut avoir, toutes les touches, des noms à échapper.
PartieEnregistree PartieDeTousLesOctets()
{
    PartieEnregistree p = PetitePartie();
    p.score.joueur = std::string("a l%\xC3\xA9\x01", 7);
    p.score.niveau = "mon niveau%.map";
    p.score.dateMs = DATE_MAX_MS;
    p.score.numero = 2147483647;
    p.reportes = REPORTES_MAX;
    p.score.points = REPORTES_MAX + POINTS_MAX;
    p.score.coups = COUPS_MAX;
    p.score.issue = Issue::VICTOIRE;
    p.graine = 4294967295U;
    int octet = 0;
    for (Rangee& rangee : p.cases) {
        for (Case& c : rangee) {
            do {
                octet = (octet + 1) % 256;
            } while (octet == 0 || octet == '\n' || octet == 26 || octet == 'P' || octet == 'F');
            c = static_cast<Case>(octet);
        }
        rangee.back() = ' '; // une espace en fin de rangée
    }
    p.cases[3][4] = 'P';
    p.cases[7][8] = 'F';
    p.score.empreinte = EmpreinteGrille(p.cases);
    p.touches.clear();
    for (int o = 0; o < 256; ++o) {
        p.touches.push_back({static_cast<std::uint32_t>(o) * 337'000U % (DELAI_MAX_MS + 1), o});
    }
    p.touches.push_back({DELAI_MAX_MS, FIN_DE_L_ENTREE});
    return p;
}

void ExpectMemePartie(const PartieEnregistree& a, const PartieEnregistree& b)
{
    EXPECT_EQ(a.score.joueur, b.score.joueur);
    EXPECT_EQ(a.score.niveau, b.score.niveau);
    EXPECT_EQ(Identite(a.score), Identite(b.score));
    EXPECT_EQ(a.graine, b.graine);
    EXPECT_EQ(a.reportes, b.reportes);
    EXPECT_TRUE(a.cases == b.cases);
    EXPECT_EQ(a.touches, b.touches);
}

// Le fichier tel que le manuel le décrit, octet pour octet.
TEST(Enregistrement, FormeDuFichier)
{
    const std::string texte = TexteDePartie(PetitePartie());
    // Une rangée : ses cases, des espaces, la dernière écrite %20.
    const auto rangee = [](const std::string& debut) {
        return debut + std::string(LARGEUR - 1 - debut.size(), ' ') + "%20\n";
    };
    std::string attendu = "glouto-partie 1\n"
                          "joueur alice\n"
                          "niveau couloir.map\n"
                          "fin 2025-12-12T13:03:05.123Z\n"
                          "processus 4242\n"
                          "graine 17\n"
                          "points-reportes 0\n"
                          "resultat 20 points 2 coups abandon\n"
                          "cases\n" +
                          rangee("#######") + rangee("#P..#.#") + rangee("#######") +
                          rangee("###F###") + rangee("#######");
    for (int y = 5; y < HAUTEUR; ++y) {
        attendu += rangee("");
    }
    attendu += "touches 4\n"
               "1200 e\n"
               "350 %20\n"
               "5 e\n"
               "800 FIN\n";
    EXPECT_EQ(texte, attendu);
    PartieEnregistree lue;
    ASSERT_EQ(LirePartie(texte, lue), "");
    ExpectMemePartie(lue, PetitePartie());
}

// Chaque octet d'une case ou d'une touche, les noms, les bornes : écrits en
// ASCII imprimable, relus à l'identique ; une fin de ligne CR LF se lit aussi.
TEST(Enregistrement, ToutOctetEcritPuisRelu)
{
    const PartieEnregistree p = PartieDeTousLesOctets();
    const std::string texte = TexteDePartie(p);
    EXPECT_TRUE(std::all_of(texte.begin(), texte.end(),
                            [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); }));
    PartieEnregistree lue;
    ASSERT_EQ(LirePartie(texte, lue), "");
    ExpectMemePartie(lue, p);

    std::string crlf;
    for (const char c : texte) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    PartieEnregistree relue;
    ASSERT_EQ(LirePartie(crlf, relue), "");
    ExpectMemePartie(relue, p);

    // L'en-tête seul : pas de touches, la même identité.
    PartieEnregistree entete;
    ASSERT_EQ(LirePartie(texte.substr(0, texte.find("touches")), entete, true), "");
    EXPECT_EQ(Identite(entete.score), Identite(p.score));
    EXPECT_TRUE(entete.touches.empty());
}

// Un fichier abîmé ou retouché : refusé, la ligne fautive dite.
TEST(Enregistrement, FichiersRefuses)
{
    const std::string bon = TexteDePartie(PetitePartie());
    // Remplace la ligne `numero` (à partir de 1) par `ligne`.
    const auto changer = [&bon](int numero, const std::string& ligne) {
        std::size_t debut = 0;
        for (int i = 1; i < numero; ++i) {
            debut = bon.find('\n', debut) + 1;
        }
        const std::size_t fin = bon.find('\n', debut);
        return bon.substr(0, debut) + ligne + bon.substr(fin);
    };
    struct Cas {
        std::string texte;
        std::string probleme;
    };
    const Cas cas[] = {
        {"", "ce n'est pas une partie enregistr\xE9"
             "e"},
        {"GIF89a\n", "ce n'est pas une partie enregistr\xE9"
                     "e"},
        {changer(1, "glouto-partie 2"), "version \xAB 2 \xBB inconnue"},
        {changer(2, "joueurs alice"), "ligne 2 : \xAB joueur \x85 \xBB attendu"},
        {changer(2, "joueur "), "ligne 2 : \xAB joueur \x85 \xBB attendu"},
        {changer(2, "joueur " + std::string(33, 'a')), "ligne 2 : joueur invalide"},
        {changer(2, "joueur a%00b"), "ligne 2 : joueur invalide"},
        {changer(3, "niveau ../x.map"), "ligne 3 : niveau invalide"},
        {changer(3, "niveau a b"), "ligne 3 : niveau invalide"},
        {changer(3, "niveau a%2"), "ligne 3 : niveau invalide"},
        {changer(4, "fin 2026-02-30T13:03:05.123Z"), "ligne 4 : date de fin invalide"},
        {changer(4, "fin 1765544585123"), "ligne 4 : date de fin invalide"},
        {changer(5, "processus 2147483648"), "ligne 5 : processus invalide"},
        {changer(5, "processus -1"), "ligne 5 : processus invalide"},
        {changer(6, "graine 4294967296"), "ligne 6 : graine invalide"},
        {changer(6, "graine 0x11"), "ligne 6 : graine invalide"},
        {changer(7, "points-reportes 1000000001"), "ligne 7 : points-reportes invalide"},
        {changer(7, "points-report 0"), "ligne 7 : \xAB points-reportes \x85 \xBB attendu"},
        {changer(7, "points-reportes 30"), "ligne 8 : r\xE9sultat invalide"},
        {changer(8, "resultat 20 points 2 coups perdu"), "ligne 8 : r\xE9sultat invalide"},
        {changer(8, "resultat 20 points 2 coups"), "ligne 8 : r\xE9sultat invalide"},
        {changer(8, "resultat 20 points 2 coups abandon x"), "ligne 8 : r\xE9sultat invalide"},
        {changer(8, "resultat 99999 points 2 coups abandon"), "ligne 8 : r\xE9sultat invalide"},
        {changer(9, "case"), "ligne 9 : \xAB cases \xBB attendu"},
        {changer(10, "#######"), "ligne 10 : une rang\xE9"
                                 "e de 78 cases attendue"},
        {changer(10, "###%zz" + std::string(72, ' ') + "%20"), "ligne 10 : une rang\xE9"
                                                               "e"},
        {changer(10, "####%0A" + std::string(72, ' ') + "%20"), "ligne 10 : case impossible"},
        {changer(10, "####%1A" + std::string(72, ' ') + "%20"), "ligne 10 : case impossible"},
        {changer(10, "####%00" + std::string(72, ' ') + "%20"), "ligne 10 : case impossible"},
        {changer(10, "###\t#" + std::string(72, ' ') + "%20"), "ligne 10 : une rang\xE9"
                                                               "e"},
        {changer(10, "#P###" + std::string(72, ' ') + "%20"), "pas exactement un P et un F"},
        {changer(13, "#####" + std::string(72, ' ') + "%20"), "pas exactement un P et un F"},
        {changer(31, "touches 100001"), "ligne 31 : touches invalide"},
        {changer(31, "touches 5"), "ligne 35 : \xAB FIN \xBB avant la derni\xE8re touche"},
        {bon.substr(0, bon.rfind("800 FIN")), "fichier coup\xE9 dans les touches"},
        {changer(31, "touches 3"), "ligne 35 : en trop apr\xE8s les 3 touches"},
        {changer(32, "86400001 e"), "ligne 32 : d\xE9lai invalide"},
        {changer(32, "e"), "ligne 32 : d\xE9lai invalide"},
        {changer(32, " e"), "ligne 32 : d\xE9lai invalide"},
        {changer(32, "12 ee"), "ligne 32 : touche invalide"},
        {changer(32, "12 "), "ligne 32 : touche invalide"},
        {changer(32, "12 FIN"), "ligne 32 : \xAB FIN \xBB avant la derni\xE8re touche"},
        {bon.substr(0, bon.size() - 1), "fichier coup\xE9 (la derni\xE8re ligne n'a pas de fin)"},
        {bon + std::string(TAILLE_PARTIE_MAX, 'x'), "fichier trop grand (plus de 2 Mio)"},
    };
    for (const Cas& c : cas) {
        PartieEnregistree lue;
        const std::string probleme = LirePartie(c.texte, lue);
        EXPECT_NE(probleme.find(c.probleme), std::string::npos) << probleme << " / " << c.probleme;
        EXPECT_EQ(probleme.find('\n'), std::string::npos);
    }
    // Coupé n'importe où : toujours refusé.
    for (std::size_t taille = 0; taille < bon.size(); ++taille) {
        PartieEnregistree lue;
        EXPECT_NE(LirePartie(bon.substr(0, taille), lue), "") << taille;
    }
}

TEST(Enregistrement, Dates)
{
    struct Cas {
        std::int64_t ms;
        const char* iso;
    };
    const Cas bonnes[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951'782'400'000, "2000-02-29T00:00:00.000Z"},
        {1'765'544'585'123, "2025-12-12T13:03:05.123Z"},
        {DATE_MAX_MS, "9999-12-31T23:59:59.999Z"},
    };
    for (const Cas& c : bonnes) {
        EXPECT_EQ(DateIso(c.ms), c.iso);
        std::int64_t lue = -1;
        EXPECT_TRUE(LireDateIso(c.iso, lue)) << c.iso;
        EXPECT_EQ(lue, c.ms) << c.iso;
    }
    for (const char* mauvaise :
         {"1969-12-31T23:59:59.999Z", "2023-02-29T00:00:00.000Z", "2025-13-01T00:00:00.000Z",
          "2025-12-12T24:00:00.000Z", "2025-12-12T23:60:00.000Z", "2025-12-12T23:59:60.000Z",
          "2025-12-12 13:03:05.123Z", "2025-12-12T13:03:05.123", "2025-12-12T13:03:05.1234",
          "+025-12-12T13:03:05.123Z", "2025-12-12T13:03:05,123Z", ""}) {
        std::int64_t lue = -1;
        EXPECT_FALSE(LireDateIso(mauvaise, lue)) << mauvaise;
    }
}

// Le jeu lit à travers l'enregistrement exactement ce qu'il lirait sans lui ;
// les octets qu'il a pris (blancs sautés compris, rien au-delà de sa dernière
// lettre) et la fin de l'entrée sont gardés, puis rendus tels quels par la
// revue : la même sortie, le même résultat.
TEST(Enregistrement, PartieEnregistreePuisRejouee)
{
    const auto carte = [] { return CarteDepuis({"#####", "#P..#", "#####", "##F##", "#####"}); };
    struct Cas {
        std::string entree;
        std::string lus;
        bool fin;
    };
    const Cas cas[] = {
        {"e \tx\nEq reste", "e \tx\nEq", false},
        {"ee", "ee", true},
        {"", "", true},
        {"eeo", "eeo", false}, // la victoire, puis la lettre qui la conclut
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.entree);
        std::string sortie;
        PartieEnregistree p;
        {
            FluxDetournes flux(c.entree);
            EntreeEnregistree enregistree(std::cin.rdbuf());
            std::cin.rdbuf(&enregistree);
            Carte jouee = carte();
            std::srand(5);
            std::int32_t coups = 0;
            JouerPartie(jouee, coups);
            std::cin.rdbuf(flux.entree.rdbuf());
            EXPECT_TRUE(enregistree.Complete());
            std::string lus;
            for (const ToucheLue& t : enregistree.Touches()) {
                if (t.octet != FIN_DE_L_ENTREE) {
                    lus += static_cast<char>(t.octet);
                }
            }
            EXPECT_EQ(lus, c.lus);
            EXPECT_EQ(!enregistree.Touches().empty() &&
                          enregistree.Touches().back().octet == FIN_DE_L_ENTREE,
                      c.fin);
            sortie = flux.sortie.str();
            p.score.points = jouee.glouto.points;
            p.score.coups = coups;
            p.score.issue = IssueDeLaPartie(jouee.glouto);
            p.graine = 5;
            p.cases = carte().grille;
            p.touches = enregistree.Touches();
        }
        FluxDetournes flux;
        const Revue revue = Rejouer(p);
        EXPECT_EQ(flux.sortie.str(), sortie);
        EXPECT_TRUE(Conforme(revue)) << TexteDeLaRevue(revue);
    }
}

// Au-delà de TOUCHES_MAX, plus rien n'est gardé, et la partie se sait
// incomplète ; le jeu, lui, lit tout.
TEST(Enregistrement, TropDeTouches)
{
    std::istringstream source(std::string(TOUCHES_MAX + 10, 'x'));
    EntreeEnregistree enregistree(source.rdbuf());
    std::istream flux(&enregistree);
    std::size_t lus = 0;
    char c = 0;
    while (flux >> c) {
        ++lus;
    }
    EXPECT_EQ(lus, TOUCHES_MAX + 10);
    EXPECT_FALSE(enregistree.Complete());
    EXPECT_EQ(enregistree.Touches().size(), TOUCHES_MAX);
}

// La revue d'un fichier retouché : le résultat qui diffère, des touches
// laissées, une touche de trop demandée, l'arrêt par le spectateur.
TEST(Revoir, ConformeOuNon)
{
    {
        FluxDetournes flux;
        const PartieEnregistree p = PetitePartie();
        const Revue revue = Rejouer(p);
        EXPECT_TRUE(Conforme(revue)) << TexteDeLaRevue(revue);
        EXPECT_EQ(TexteDeLaRevue(revue), "Revue conforme : 20 points, 2 coups, abandon.\n");
    }
    {
        // Les points reçus d'un niveau d'avant : la partie commence avec eux.
        PartieEnregistree p = PetitePartie();
        p.reportes = 500;
        p.score.points = 520;
        FluxDetournes flux;
        const Revue revue = Rejouer(p);
        EXPECT_TRUE(Conforme(revue)) << TexteDeLaRevue(revue);
        EXPECT_NE(flux.sortie.str().find("Vous avez 500 points\n"), std::string::npos);
    }
    struct Cas {
        const char* nom;
        std::function<void(PartieEnregistree&)> retoucher;
        EntreeRejouee::Avant avant;
        const char* texte;
    };
    const Cas cas[] = {
        {"points",
         [](PartieEnregistree& q) { q.score.points = 30; },
         {},
         "Revue non conforme : la partie rejou\xE9"
         "e finit sur 20 points, 2 coups, abandon ; "
         "le fichier dit 30 points, 2 coups, abandon.\n"},
        // « e » devenu « o » : Glouto bute contre son générateur.
        {"touche changee",
         [](PartieEnregistree& q) { q.touches[2].octet = 'o'; },
         {},
         "Revue non conforme : la partie rejou\xE9"
         "e finit sur 10 points, 2 coups, abandon ; "
         "le fichier dit 20 points, 2 coups, abandon.\n"},
        {"touches en trop apres Q",
         [](PartieEnregistree& q) {
             q.touches.back() = {0, 'q'};
             q.touches.push_back({0, 'e'});
         },
         {},
         "Revue non conforme : le jeu n'a lu que 4 des 5 touches du fichier.\n"},
        {"fin de l'entree otee",
         [](PartieEnregistree& q) { q.touches.pop_back(); },
         {},
         "Revue non conforme : le jeu a demand\xE9 plus que les 3 touches du fichier.\n"},
        {"arretee par le spectateur", [](PartieEnregistree&) {},
         [](std::size_t i) { return i < 1; },
         "Revue arr\xEAt\xE9"
         "e au coup 1 sur 2.\n"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        PartieEnregistree q = PetitePartie();
        c.retoucher(q);
        FluxDetournes flux;
        const Revue revue = Rejouer(q, c.avant);
        EXPECT_FALSE(Conforme(revue));
        EXPECT_EQ(TexteDeLaRevue(revue), c.texte);
    }
}

TEST(Revoir, ChaineJson)
{
    struct Cas {
        std::string octets;
        const char* json;
    };
    const Cas cas[] = {
        {"", R"("")"},
        {"Votre choix: ", R"("Votre choix: ")"},
        {R"("\/)", R"("\"\\/")"},
        {"\x1B[2J\r\n\t\b\x7F", R"("\u001b[2J\r\n\t\u0008\u007f")"},
        {"\xC3\xA9\xE2\x98\xBB", R"("\u00e9\u263b")"}, // é ☻
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},     // hors du plan de base
        {"a\xFF"
         "b\xC0\xAF"
         "c",
         R"("a\ufffdb\ufffd\ufffdc")"},              // octets invalides, forme trop longue
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"}, // moitié de paire
        {"\xE2\x98x", R"("\ufffdx")"},               // suite interrompue
    };
    for (const Cas& c : cas) {
        std::string reste;
        EXPECT_EQ(ChaineJson(c.octets, reste), c.json) << c.json;
        EXPECT_EQ(reste, "");
    }
    // Une suite coupée entre deux morceaux se recolle.
    std::string reste;
    EXPECT_EQ(ChaineJson("a\xE2\x98", reste), R"("a")");
    EXPECT_EQ(reste, "\xE2\x98");
    EXPECT_EQ(ChaineJson("\xBB!", reste), R"("\u263b!")");
    EXPECT_EQ(reste, "");
}

// L'élagage : les PARTIES_GARDEES plus récentes, plus celles qui sont dans
// une table des scores ; jamais un fichier illisible.
TEST(Parties, Elagage)
{
    const auto fichier = [](const std::string& nom, std::int64_t date, std::int32_t numero) {
        FichierDePartie f;
        f.nom = nom;
        f.lisible = true;
        f.score.dateMs = date;
        f.score.numero = numero;
        f.score.points = 10;
        return f;
    };
    std::vector<FichierDePartie> fichiers;
    fichiers.reserve(107);
    for (int i = 0; i < 105; ++i) {
        fichiers.push_back(
            fichier(std::string("p").append(std::to_string(1000 + i)) + ".partie", 1000 + i, i));
    }
    // Deux parties de la même milliseconde : la plus récente par le nom.
    fichiers.push_back(fichier("p1000-2.partie", 1000, 999));
    FichierDePartie illisible;
    illisible.nom = "abime.partie";
    fichiers.push_back(illisible);
    std::reverse(fichiers.begin(), fichiers.end());

    std::vector<std::string> effaces = PartiesAEffacer(fichiers, {});
    std::sort(effaces.begin(), effaces.end());
    EXPECT_EQ(effaces, (std::vector<std::string>{"p1000-2.partie", "p1000.partie", "p1001.partie",
                                                 "p1002.partie", "p1003.partie", "p1004.partie"}));

    // Dans une table : gardée, quel que soit son âge ; la même partie, à
    // l'identité près (un autre processus n'est pas la même partie).
    Score dansLaTable = fichiers.back().score; // p1000
    Score autre = fichiers[fichiers.size() - 2].score;
    autre.numero += 1;
    effaces = PartiesAEffacer(fichiers, {dansLaTable, autre});
    EXPECT_EQ(std::count(effaces.begin(), effaces.end(), "p1000.partie"), 0);
    EXPECT_EQ(effaces.size(), 5U);
    EXPECT_TRUE(PartiesAEffacer(fichiers, {}, 200).empty());
}

TEST(Parties, NomDeFichier)
{
    const char* tz = std::getenv("TZ");
    const std::string ancien = tz == nullptr ? "" : tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    Score s;
    s.dateMs = 1'765'544'585'123;
    struct Cas {
        std::string niveau;
        std::string nom;
    };
    const Cas cas[] = {
        {"Niveau1-ANSI.map", "2025-12-12_13-03-05_Niveau1-ANSI"},
        {"mon niveau%\xC3\xA9.txt", "2025-12-12_13-03-05_mon_niveau___.txt"},
        {std::string(60, 'a') + ".map", "2025-12-12_13-03-05_" + std::string(40, 'a')},
        {".map", "2025-12-12_13-03-05__"},
    };
    for (const Cas& c : cas) {
        s.niveau = c.niveau;
        EXPECT_EQ(NomDeFichierDePartie(s), c.nom);
    }
    if (tz == nullptr) {
        ::unsetenv("TZ");
    } else {
        ::setenv("TZ", ancien.c_str(), 1);
    }
    ::tzset();
}

} // namespace
