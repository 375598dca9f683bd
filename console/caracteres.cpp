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

JeuDeCaracteres ChoisirJeu()
{
    const char* locale = std::setlocale(LC_CTYPE, "");
    const bool sansJeu =
        locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
    if (sansJeu && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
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

std::string VersLocale(std::string_view texte)
{
    const JeuDeCaracteres& jeu = JeuDuTerminal();
    std::string converti;
    for (const char c : texte) {
        converti += jeu.octets[static_cast<unsigned char>(c)];
    }
    return converti;
}
