#include "console/caracteres.h"

#include "plateau/case.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace {

// Images des octets 0 à 31 dans la page de code 437 (l'octet 0 reste un blanc).
constexpr char32_t IMAGES_CONTROLE[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Caractères Windows-1252 des octets 0x80 à 0x9F ; les cinq octets que la
// page de code laisse vides s'affichent en caractère de remplacement.
constexpr char32_t IMAGES_1252[32] = {
    U'\u20AC', U'\uFFFD', U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U'\uFFFD', U'\u017D', U'\uFFFD',
    U'\uFFFD', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U'\uFFFD', U'\u017E', U'\u0178',
};

constexpr char32_t GLOUTO = U'\u263B';
constexpr char32_t FANTOME = U'\u263A';

// Encode avec la bibliothèque C, dans la locale LC_CTYPE courante.
std::string EncoderLocale(char32_t c)
{
    const auto large = static_cast<wchar_t>(c);
    if (::wcwidth(large) != 1) {
        return {};
    }
    char octets[MB_LEN_MAX];
    std::mbstate_t etat{};
    const std::size_t n = std::wcrtomb(octets, large, &etat);
    if (n == static_cast<std::size_t>(-1)) {
        return {};
    }
    return {octets, n};
}

bool EstUtf8(const char* jeu)
{
    return jeu != nullptr && (std::strcmp(jeu, "UTF-8") == 0 || std::strcmp(jeu, "utf8") == 0);
}

// La locale telle que l'environnement la donne (LC_ALL, LC_CTYPE, LANG).
enum class SorteDeLocale : unsigned char { SANS_JEU, UTF8, AUTRE };

// Prend la locale du joueur pour la catégorie LC_CTYPE de la bibliothèque C,
// une seule fois : le terminal peut ensuite la changer (C.UTF-8 à la place de
// C), ce qui ne change pas ce qu'elle était.
SorteDeLocale LocaleDuJoueur()
{
    static const SorteDeLocale sorte = [] {
        const char* locale = std::setlocale(LC_CTYPE, "");
        if (locale == nullptr || std::strcmp(locale, "C") == 0 ||
            std::strcmp(locale, "POSIX") == 0) {
            return SorteDeLocale::SANS_JEU;
        }
        return EstUtf8(::nl_langinfo(CODESET)) ? SorteDeLocale::UTF8 : SorteDeLocale::AUTRE;
    }();
    return sorte;
}

JeuDeCaracteres ChoisirJeu()
{
    if (LocaleDuJoueur() == SorteDeLocale::SANS_JEU &&
        std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        // La locale C ne sait écrire que l'ASCII : UTF-8 à sa place, le jeu de
        // caractères des terminaux d'aujourd'hui, si la bibliothèque C l'a.
        std::setlocale(LC_CTYPE, "C.utf8");
    }
    // C'est la locale obtenue qui décide : ncursesw n'écrit que ce qu'elle sait
    // écrire. Restée C, elle n'a que l'ASCII, et les remplacements d'une colonne.
    if (EstUtf8(::nl_langinfo(CODESET))) {
        return JeuSelon(EncoderUtf8);
    }
    return JeuSelon(EncoderLocale);
}

// Les translittérations des caractères U+00A0 à U+00FF.
constexpr std::array<std::string_view, 96> LATIN1 = {
    " ",   "!",   "c",   "GBP", "",  "JPY", "|",  "S",  "\"", "(c)", "a",  "\"", "-", "-",
    "(R)", "-",   "o",   "+/-", "2", "3",   "'",  "u",  "P",  ".",   ",",  "1",  "o", "\"",
    "1/4", "1/2", "3/4", "?",   "A", "A",   "A",  "A",  "A",  "A",   "AE", "C",  "E", "E",
    "E",   "E",   "I",   "I",   "I", "I",   "D",  "N",  "O",  "O",   "O",  "O",  "O", "x",
    "O",   "U",   "U",   "U",   "U", "Y",   "TH", "ss", "a",  "a",   "a",  "a",  "a", "a",
    "ae",  "c",   "e",   "e",   "e", "e",   "i",  "i",  "i",  "i",   "d",  "n",  "o", "o",
    "o",   "o",   "o",   "/",   "o", "u",   "u",  "u",  "u",  "y",   "th", "y",
};

// Les autres caractères de Windows-1252, et quelques signes voisins.
struct Translitteree {
    char32_t caractere;
    std::string_view ascii;
};
constexpr Translitteree AUTRES[] = {
    {U'\u0152', "OE"},  {U'\u0153', "oe"},   {U'\u0160', "S"},  {U'\u0161', "s"}, {U'\u0178', "Y"},
    {U'\u017D', "Z"},   {U'\u017E', "z"},    {U'\u0192', "f"},  {U'\u02C6', "^"}, {U'\u02DC', "~"},
    {U'\u2013', "-"},   {U'\u2014', "-"},    {U'\u2018', "'"},  {U'\u2019', "'"}, {U'\u201A', ","},
    {U'\u201C', "\""},  {U'\u201D', "\""},   {U'\u201E', "\""}, {U'\u2020', "+"}, {U'\u2021', "+"},
    {U'\u2022', "*"},   {U'\u2026', "..."},  {U'\u2030', "%o"}, {U'\u2039', "<"}, {U'\u203A', ">"},
    {U'\u20AC', "EUR"}, {U'\u2122', "(TM)"},
};

// La longueur de la suite UTF-8 valide qui commence à `debut` et donne un
// caractère d'au moins U+00A0 ; 0 s'il n'y en a pas ; -1 si la suite, valide
// jusque-là, est coupée par la fin de `octets`.
int SuiteUtf8(std::string_view octets, std::size_t debut)
{
    const auto tete = static_cast<unsigned char>(octets[debut]);
    int longueur = 0;
    char32_t c = 0;
    if (tete >= 0xC2 && tete <= 0xDF) {
        longueur = 2;
        c = tete & 0x1FU;
    } else if (tete >= 0xE0 && tete <= 0xEF) {
        longueur = 3;
        c = tete & 0x0FU;
    } else if (tete >= 0xF0 && tete <= 0xF4) {
        longueur = 4;
        c = tete & 0x07U;
    } else {
        return 0;
    }
    for (int i = 1; i < longueur; ++i) {
        if (debut + static_cast<std::size_t>(i) >= octets.size()) {
            return -1;
        }
        const auto suite = static_cast<unsigned char>(octets[debut + static_cast<std::size_t>(i)]);
        if ((suite & 0xC0U) != 0x80U) {
            return 0;
        }
        c = (c << 6U) | (suite & 0x3FU);
        // Formes trop longues, moitiés de paires UTF-16 et au-delà de U+10FFFF,
        // vues dès le deuxième octet.
        if (i == 1 && ((longueur == 3 && c < 0x20) || (longueur == 3 && c >= 0x360 && c < 0x380) ||
                       (longueur == 4 && (c < 0x10 || c >= 0x110)))) {
            return 0;
        }
    }
    return c >= 0xA0 ? longueur : 0;
}

} // namespace

char32_t CaractereDOctet(unsigned char octet)
{
    if (octet == '\n') {
        return U'\n';
    }
    if (octet < 32) {
        return IMAGES_CONTROLE[octet];
    }
    if (octet == 127) {
        return U'\u2302';
    }
    if (octet >= 0x80 && octet < 0xA0) {
        return IMAGES_1252[octet - 0x80];
    }
    return octet;
}

Couleur CouleurDOctet(unsigned char octet)
{
    const auto c = static_cast<Case>(octet);
    if (c == SYMBOLE_GLOUTO) {
        return Couleur::GLOUTO;
    }
    if (c == SYMBOLE_FANTOME) {
        return Couleur::FANTOME;
    }
    if (c != '\n' && EstObstacle(c) && c != GENERATEUR_GLOUTO && c != GENERATEUR_FANTOME) {
        return Couleur::MUR;
    }
    return Couleur::NORMALE;
}

char32_t Remplacement(char32_t c)
{
    if (c == GLOUTO) {
        return U'@';
    }
    if (c == FANTOME) {
        return U'&';
    }
    return U'?';
}

std::string EncoderUtf8(char32_t c)
{
    std::string octets;
    if (c < 0x80) {
        octets += static_cast<char>(c);
    } else if (c < 0x800) {
        octets += static_cast<char>(0xC0 | (c >> 6));
        octets += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        octets += static_cast<char>(0xE0 | (c >> 12));
        octets += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        octets += static_cast<char>(0x80 | (c & 0x3F));
    }
    return octets;
}

JeuDeCaracteres JeuSelon(Encodeur encoder)
{
    JeuDeCaracteres jeu;
    for (std::size_t octet = 0; octet < jeu.octets.size(); ++octet) {
        char32_t c = CaractereDOctet(static_cast<unsigned char>(octet));
        std::string encode = c == U'\n' ? "\n" : encoder(c);
        if (encode.empty()) {
            c = Remplacement(c);
            encode = static_cast<char>(c);
        }
        jeu.caracteres[octet] = static_cast<wchar_t>(c);
        jeu.octets[octet] = std::move(encode);
    }
    jeu.utf8 = encoder == EncoderUtf8;
    return jeu;
}

const JeuDeCaracteres& JeuDuTerminal()
{
    static const JeuDeCaracteres jeu = ChoisirJeu();
    return jeu;
}

std::string EncoderAscii(char32_t c)
{
    return c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string();
}

std::string_view Translitteration(char32_t c)
{
    if (c >= 0xA0 && c <= 0xFF) {
        return LATIN1[c - 0xA0];
    }
    for (const Translitteree& t : AUTRES) {
        if (t.caractere == c) {
            return t.ascii;
        }
    }
    return {};
}

JeuDesTextes JeuDesTextesSelon(Encodeur encoder, bool utf8Tel)
{
    JeuDesTextes jeu;
    for (std::size_t octet = 0; octet < jeu.octets.size(); ++octet) {
        const char32_t c = CaractereDOctet(static_cast<unsigned char>(octet));
        std::string encode;
        if (octet == '\n' || octet == '\t') {
            encode = static_cast<char>(octet);
        } else {
            encode = encoder(c);
        }
        if (encode.empty()) {
            encode = Translitteration(c);
        }
        if (encode.empty()) {
            encode = static_cast<char>(Remplacement(c));
        }
        jeu.octets[octet] = std::move(encode);
    }
    jeu.utf8Tel = utf8Tel;
    jeu.guillemetsDroits = jeu.octets[0xAB] == "\"" && jeu.octets[0xBB] == "\"";
    return jeu;
}

const JeuDesTextes& JeuDesTextesPour(bool terminal)
{
    if (terminal) {
        // Le jeu de caractères du terminal est celui de la bibliothèque C une
        // fois JeuDuTerminal choisi. Un nom en UTF-8 ne passe tel quel que
        // vers un terminal en UTF-8 : ailleurs, ses octets pourraient être
        // des commandes pour lui.
        static const JeuDesTextes pourTerminal = [] {
            const bool utf8 = JeuDuTerminal().utf8;
            return JeuDesTextesSelon(utf8 ? EncoderUtf8 : EncoderLocale, utf8);
        }();
        return pourTerminal;
    }
    static const JeuDesTextes pourFichier = [] {
        switch (LocaleDuJoueur()) {
        case SorteDeLocale::UTF8:
            return JeuDesTextesSelon(EncoderUtf8, true);
        case SorteDeLocale::AUTRE:
            // Jamais changée pour le terminal : LC_CTYPE est encore la sienne.
            return JeuDesTextesSelon(EncoderLocale, true);
        case SorteDeLocale::SANS_JEU:
            break;
        }
        return JeuDesTextesSelon(EncoderAscii, true);
    }();
    return pourFichier;
}

void ConversionDesTextes::Ajouter(std::string_view texte, std::string& sortie)
{
    garde_.append(texte);
    Convertir(false, sortie);
}

void ConversionDesTextes::Finir(std::string& sortie)
{
    Convertir(true, sortie);
}

void ConversionDesTextes::Convertir(bool fin, std::string& sortie)
{
    const std::string_view octets = garde_;
    std::size_t i = 0;
    while (i < octets.size()) {
        const auto octet = static_cast<unsigned char>(octets[i]);
        const bool dernier = i + 1 == octets.size();
        if (jeu_->utf8Tel) {
            const int suite = SuiteUtf8(octets, i);
            if (suite < 0 && !fin) {
                break;
            }
            if (suite > 0) {
                sortie.append(octets.substr(i, static_cast<std::size_t>(suite)));
                i += static_cast<std::size_t>(suite);
                continue;
            }
        }
        // « nom » devient "nom" : l'espace du côté du nom tombe.
        if (jeu_->guillemetsDroits && (octet == 0xAB || octet == ' ')) {
            if (dernier && !fin) {
                break;
            }
            if (octet == ' ' && !dernier && static_cast<unsigned char>(octets[i + 1]) == 0xBB) {
                ++i;
                continue;
            }
            if (octet == 0xAB && !dernier && octets[i + 1] == ' ') {
                sortie += jeu_->octets[octet];
                i += 2;
                continue;
            }
        }
        sortie += jeu_->octets[octet];
        ++i;
    }
    garde_.erase(0, i);
}

std::string ConvertirTexte(const JeuDesTextes& jeu, std::string_view texte)
{
    ConversionDesTextes conversion(jeu);
    std::string converti;
    conversion.Ajouter(texte, converti);
    conversion.Finir(converti);
    return converti;
}
