#include "console/caracteres.h"
#include "console/terminal.h"
#include "jeu/partie.h"
#include "outils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string INVITE = "Votre choix: ";
const std::string MENU = "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; ";

// Chaque octet du jeu et ce qu'un terminal en montre : en UTF-8, tout se
// montre ; en ISO-8859-1, ce qui manque prend un seul caractère lisible.
TEST(Terminal, JeuxDeCaracteres)
{
    const JeuDeCaracteres utf8 = JeuSelon(EncoderUtf8);
    const JeuDeCaracteres latin1 = JeuSelon([](char32_t c) {
        return c < 0x100 ? std::string(1, static_cast<char>(c)) : std::string();
    });
    struct Cas {
        unsigned char octet;
        const char* enUtf8;
        const char* enLatin1;
    };
    const Cas cas[] = {
        {'A', "A", "A"},          {' ', " ", " "},
        {'\n', "\n", "\n"},       {0, " ", " "},
        {0xE9, "\u00E9", "\xE9"}, {0xC2, "\u00C2", "\xC2"},
        {0xFF, "\u00FF", "\xFF"}, {0xA0, "\u00A0", "\xA0"},
        {0x80, "\u20AC", "?"},    {0x9F, "\u0178", "?"},
        {0x81, "\uFFFD", "?"}, // sans caractère en Windows-1252
        {1, "\u263A", "&"},    // un fantôme
        {2, "\u263B", "@"},    // Glouto
        {'\t', "\u25CB", "?"},    {'\r', "\u266A", "?"},
        {26, "\u2192", "?"},      {27, "\u2190", "?"}, // ESC : une image, jamais l'octet lui-même
        {127, "\u2302", "?"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(utf8.octets[c.octet], c.enUtf8) << static_cast<int>(c.octet);
        EXPECT_EQ(latin1.octets[c.octet], c.enLatin1) << static_cast<int>(c.octet);
    }
    EXPECT_EQ(utf8.caracteres[2], L'\u263B');
    EXPECT_EQ(latin1.caracteres[2], L'@');
    EXPECT_EQ(latin1.caracteres[0xE9], L'\u00E9');
    // Chaque octet, une colonne : rien ne sort de ces deux jeux sur plusieurs caractères.
    for (std::size_t octet = 0; octet < 256; ++octet) {
        EXPECT_EQ(latin1.octets[octet].size(), 1u) << octet;
    }
}

// Nos textes : chaque caractère dans le jeu de caractères, translittéré en
// ASCII s'il n'y est pas ; les guillemets droits sans l'espace intérieure ;
// un nom en UTF-8 tel quel, même coupé entre deux ajouts ; jamais un octet
// de contrôle tel quel.
TEST(Terminal, NosTextes)
{
    const JeuDesTextes ascii = JeuDesTextesSelon(EncoderAscii, true);
    const JeuDesTextes latin1 = JeuDesTextesSelon(
        [](char32_t c) { return c < 0x100 ? std::string(1, static_cast<char>(c)) : std::string(); },
        true);
    const JeuDesTextes utf8 = JeuDesTextesSelon(EncoderUtf8, true);
    const JeuDesTextes utf8SansNoms = JeuDesTextesSelon(EncoderUtf8, false);
    struct Cas {
        std::string texte; // en Windows-1252, des noms en UTF-8 glissés dedans
        const char* enAscii;
        const char* enLatin1;
        const char* enUtf8;
    };
    const Cas cas[] = {
        {"d\xE9"
         "faite, \xC2pre, \x9C"
         "uf, \x8C, \xC7"
         "a",
         "defaite, Apre, oeuf, OE, Ca",
         "d\xE9"
         "faite, \xC2pre, oeuf, OE, \xC7"
         "a",
         "d\u00E9"
         "faite, \u00C2pre, \u0153uf, \u0152, \u00C7"
         "a"},
        {"lire \xAB x.map \xBB : \xAB  \xBB", R"(lire "x.map" : "")",
         "lire \xAB x.map \xBB : \xAB  \xBB", "lire \u00AB x.map \u00BB : \u00AB  \u00BB"},
        {"14e\x85 78\xD7"
         "23 l\x92\xE9t\xE9 \x80",
         "14e... 78x23 l'ete EUR",
         "14e... 78\xD7"
         "23 l'\xE9t\xE9 EUR",
         "14e\u2026 78\u00D7"
         "23 l\u2019\u00E9t\u00E9 \u20AC"},
        // Un nom en UTF-8 (« été ») reste le même nom ; une suite qui n'en est
        // pas (C2 seul, C1 de 0x80 à 0x9F) est lue en Windows-1252.
        {"\xC3\xA9t\xC3\xA9.map \xC2\x9B \xC2", "\xC3\xA9t\xC3\xA9.map A> A",
         "\xC3\xA9t\xC3\xA9.map \xC2> \xC2", "\u00E9t\u00E9.map \u00C2\u203A \u00C2"},
        {"a\x1B[2J\tb\n", "a?[2J\tb\n", "a?[2J\tb\n", "a\u2190[2J\tb\n"},
        // Jusqu'au bout du plan de base (U+E000 à U+FFFF) et au-delà, un nom
        // reste un nom.
        {"\xEF\xBC\xA6.map \xEF\xBF\xBD \xF0\x9F\x98\x80",
         "\xEF\xBC\xA6.map \xEF\xBF\xBD \xF0\x9F\x98\x80",
         "\xEF\xBC\xA6.map \xEF\xBF\xBD \xF0\x9F\x98\x80",
         "\xEF\xBC\xA6.map \xEF\xBF\xBD \xF0\x9F\x98\x80"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(ConvertirTexte(ascii, c.texte), c.enAscii);
        EXPECT_EQ(ConvertirTexte(latin1, c.texte), c.enLatin1);
        EXPECT_EQ(ConvertirTexte(utf8, c.texte), c.enUtf8);
        // Coupé en deux ajouts à chaque endroit : le même texte.
        for (std::size_t coupe = 0; coupe <= c.texte.size(); ++coupe) {
            ConversionDesTextes conversion(ascii);
            std::string converti;
            conversion.Ajouter(std::string_view(c.texte).substr(0, coupe), converti);
            conversion.Ajouter(std::string_view(c.texte).substr(coupe), converti);
            conversion.Finir(converti);
            EXPECT_EQ(converti, c.enAscii) << "coupe " << coupe;
        }
    }
    // Vers un terminal qui n'est pas en UTF-8, un nom en UTF-8 ne passe pas
    // tel quel : chacun de ses octets est un caractère.
    EXPECT_EQ(ConvertirTexte(utf8SansNoms, "\xC3\xA9"), "\u00C3\u00A9");
    // Une moitié de paire UTF-16 n'est pas un nom : lue en Windows-1252.
    EXPECT_EQ(ConvertirTexte(utf8, "\xED\xA0\x80"), "\u00ED\u00A0\u20AC");
}

TEST(Terminal, CouleursDesCases)
{
    struct Cas {
        unsigned char octet;
        Couleur couleur;
    };
    const Cas cas[] = {
        {'#', Couleur::MUR},      {'+', Couleur::MUR},     {'?', Couleur::MUR},
        {27, Couleur::MUR},       {0xE9, Couleur::MUR},    {'.', Couleur::NORMALE},
        {' ', Couleur::NORMALE},  {'P', Couleur::NORMALE}, {'F', Couleur::NORMALE},
        {'\n', Couleur::NORMALE}, {1, Couleur::FANTOME},   {2, Couleur::GLOUTO},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(CouleurDOctet(c.octet), c.couleur) << static_cast<int>(c.octet);
    }
}

// Le dessin d'un tour : 21 lignes de 78 octets, Glouto par-dessus un
// fantôme, un fantôme par-dessus la case, un fantôme pas encore entré nulle part.
TEST(Terminal, ImageDuPlateau)
{
    Carte carte = CarteDepuis({"#P. ", ". F"});
    carte.glouto.pos = {2, 0};
    carte.fantomes[0] = Fantome({2, 0}, EST);
    carte.fantomes[1] = Fantome({0, 1}, NORD);
    carte.fantomes[2] = Fantome({0, 1}, SUD);

    FluxDetournes flux;
    AfficherCarte(carte);

    std::string attendu = "#P\x02" + std::string(LARGEUR - 3, ' ') + "\n" + "\x01 F" +
                          std::string(LARGEUR - 3, ' ') + "\n";
    for (int y = 2; y < HAUTEUR; ++y) {
        attendu += std::string(LARGEUR, ' ') + "\n";
    }
    EXPECT_EQ(flux.sortie.str(), attendu);
    EXPECT_EQ(ObtenirCase(carte, {2, 0}), PASTILLE);
}

// ---------------------------------------------------------------------------
// La console installée dans un processus fils, dont on observe les écritures.

// Lance `jeu` dans un fils dont l'entrée standard contient `entree` et dont les
// deux sorties vont au même canal `sortie` ; rend ce que le fils a écrit.
void LancerFils(const std::string& entree, int sortie, const std::function<void()>& jeu)
{
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    std::fflush(stdout);
    const pid_t fils = ::fork();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        ::dup2(tube[0], 0);
        ::dup2(sortie, 1);
        ::dup2(sortie, 2);
        ::close(tube[0]);
        ::close(tube[1]);
        InstallerConsole();
        jeu();
        // Une dernière lecture envoie ce qui attend encore ; pas de exit(), qui
        // rejouerait les fins de programme du processus de test.
        std::cin.clear();
        std::cin.peek();
        ::_exit(0);
    }
    ::close(tube[0]);
    ASSERT_EQ(::write(tube[1], entree.data(), entree.size()), static_cast<ssize_t>(entree.size()));
    ::close(tube[1]);
}

int AttendreFils()
{
    int statut = 0;
    ::wait(&statut);
    return statut;
}

// Chaque écriture du fils, dans l'ordre, sur ses deux sorties confondues : un
// canal à paquets garde la frontière de chaque écriture.
std::vector<std::string> Ecritures(const std::string& entree, const std::function<void()>& jeu)
{
    int canal[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, canal) != 0) {
        ADD_FAILURE() << "socketpair";
        return {};
    }
    LancerFils(entree, canal[1], jeu);
    ::close(canal[1]);
    std::vector<std::string> ecritures;
    std::string paquet(1 << 20, '\0');
    for (ssize_t n; (n = ::recv(canal[0], paquet.data(), paquet.size(), 0)) > 0;) {
        ecritures.emplace_back(paquet.data(), static_cast<std::size_t>(n));
    }
    ::close(canal[0]);
    EXPECT_EQ(AttendreFils(), 0);
    return ecritures;
}

std::string ImageDe(const Carte& carte)
{
    FluxDetournes flux;
    AfficherCarte(carte);
    return flux.sortie.str();
}

std::string Tour(const Carte& carte)
{
    return ImageDe(carte) + "Vous avez " + std::to_string(carte.glouto.points) + " points\n" +
           MENU + INVITE;
}

// Un tour sort d'une seule écriture ; une ligne d'erreur écrite en plusieurs
// morceaux aussi, et jamais avant la sortie standard écrite avant elle.
TEST(Console, UneEcritureParTour)
{
    Carte carte = CarteDepuis({"P. ", "F"});
    const std::string tour1 = Tour(carte);
    Carte apres = carte;
    DeplacerGlouto(apres, {1, 0});
    const std::string tour2 = Tour(apres);

    const std::vector<std::string> ecritures = Ecritures("e\n", [&carte] {
        AfficherCarte(carte);
        AfficherMenu(carte.glouto);
        TraiterChoix(carte, LireChoix());
        std::cout << "avant";
        TraiterChoix(carte, 'X');
        AfficherCarte(carte);
        AfficherMenu(carte.glouto);
        LireChoix();
    });
    const std::vector<std::string> attendues = {
        tour1, "avant", "ERREUR -- TraiterChoix(), param\xE8tre ill\xE9gal --> X\n", tour2, "\n",
    };
    EXPECT_EQ(ecritures, attendues);
}

// Des lettres tapées d'avance : les tours attendent d'être assez nombreux pour
// partir ensemble, mais aucune écriture ne coupe un tour.
TEST(Console, ToursTapesDAvance)
{
    constexpr int TOURS = 200;
    Carte carte = CarteDepuis({"P", "F"});
    const std::string tour = Tour(carte);

    const std::vector<std::string> ecritures = Ecritures(std::string(TOURS, 'n'), [&carte] {
        for (int i = 0; i < TOURS; ++i) {
            AfficherCarte(carte);
            AfficherMenu(carte.glouto);
            LireChoix();
        }
    });
    ASSERT_GE(ecritures.size(), 2u);
    EXPECT_LT(ecritures.size(), static_cast<std::size_t>(TOURS) / 10);
    std::size_t tours = 0;
    for (const std::string& e : ecritures) {
        ASSERT_EQ(e.size() % tour.size(), 0u);
        for (std::size_t debut = 0; debut < e.size(); debut += tour.size()) {
            EXPECT_EQ(e.compare(debut, tour.size(), tour), 0);
            ++tours;
        }
    }
    EXPECT_EQ(tours, static_cast<std::size_t>(TOURS));
}

// La sortie seule sur un terminal (l'entrée est un tube) : le mode ligne,
// sans aucune séquence d'échappement, le plateau et les textes convertis (ici
// en UTF-8, la locale étant C), les erreurs aussi.
TEST(Console, SortieSeuleSurUnTerminal)
{
    int maitre = -1;
    int esclave = -1;
    if (::openpty(&maitre, &esclave, nullptr, nullptr, nullptr) != 0) {
        GTEST_SKIP() << "pas de pseudo-terminal sur cette machine";
    }
    Carte carte = CarteDepuis({"P#", "F"});
    const char* ancienne = std::getenv("LC_ALL");
    const std::string ancienneLocale = ancienne != nullptr ? ancienne : "";
    ::setenv("LC_ALL", "C", 1);
    LancerFils("", esclave, [&carte] {
        AfficherCarte(carte);
        AfficherMenu(carte.glouto);
        std::cerr << "Erreur \xE9" << std::endl;
    });
    if (ancienne != nullptr) {
        ::setenv("LC_ALL", ancienneLocale.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    ::close(esclave);
    std::string recu;
    char morceau[4096];
    for (ssize_t n; (n = ::read(maitre, morceau, sizeof morceau)) > 0;) {
        recu.append(morceau, static_cast<std::size_t>(n));
    }
    ::close(maitre);
    EXPECT_EQ(AttendreFils(), 0);

    // Le terminal rend chaque saut de ligne en retour chariot et saut de ligne.
    const JeuDeCaracteres utf8 = JeuSelon(EncoderUtf8);
    std::string attendu;
    for (const char c : ImageDe(carte) + "Vous avez 0 points\n" + MENU + "Erreur \xE9\n") {
        attendu += c == '\n' ? std::string("\r\n") : utf8.octets[static_cast<unsigned char>(c)];
    }
    EXPECT_EQ(recu, attendu);
    EXPECT_EQ(recu.find('\x1b'), std::string::npos);
}

} // namespace
