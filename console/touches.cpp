#include "console/touches.h"

#include <algorithm>

namespace {

constexpr unsigned char ECHAP = 27;
constexpr unsigned char CTRL_D = 4;
constexpr unsigned char CTRL_L = 12;

// Ce que donne un caractère ASCII seul.
int OctetAscii(unsigned char c)
{
    if (c == CTRL_D) {
        return TOUCHE_FIN;
    }
    if (c == CTRL_L) {
        return TOUCHE_REDESSINER;
    }
    return c;
}

// L'octet final d'une flèche (A haut, B bas, C droite, D gauche) ; tout autre
// final est une touche illégale.
int OctetDeFinal(unsigned char final)
{
    switch (final) {
    case 'A':
        return 'N';
    case 'B':
        return 'S';
    case 'C':
        return 'E';
    case 'D':
        return 'O';
    default:
        return OCTET_ILLEGAL;
    }
}

// Longueur du caractère UTF-8 en tête de `octets` : 0 s'il n'est pas valide,
// -1 s'il est valide jusqu'ici mais incomplet.
int LongueurUtf8(std::string_view octets)
{
    const auto tete = static_cast<unsigned char>(octets[0]);
    int longueur = 0;
    // Bornes du deuxième octet, plus étroites pour refuser les formes trop
    // longues, les moitiés de paires UTF-16 et ce qui dépasse U+10FFFF.
    unsigned char bas = 0x80;
    unsigned char haut = 0xBF;
    if (tete >= 0xC2 && tete <= 0xDF) {
        longueur = 2;
    } else if (tete >= 0xE0 && tete <= 0xEF) {
        longueur = 3;
        bas = tete == 0xE0 ? 0xA0 : 0x80;
        haut = tete == 0xED ? 0x9F : 0xBF;
    } else if (tete >= 0xF0 && tete <= 0xF4) {
        longueur = 4;
        bas = tete == 0xF0 ? 0x90 : 0x80;
        haut = tete == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < longueur; ++i) {
        if (static_cast<std::size_t>(i) >= octets.size()) {
            return -1;
        }
        const auto c = static_cast<unsigned char>(octets[static_cast<std::size_t>(i)]);
        if (c < (i == 1 ? bas : 0x80) || c > (i == 1 ? haut : 0xBF)) {
            return 0;
        }
    }
    return longueur;
}

// Un caractère en tête de `octets` : sa longueur (0 : attendre la suite).
std::size_t LongueurCaractere(std::string_view octets, bool utf8, bool fin)
{
    if (static_cast<unsigned char>(octets[0]) < 0x80 || !utf8) {
        return 1;
    }
    const int n = LongueurUtf8(octets);
    if (n < 0) {
        return fin ? 1 : 0;
    }
    return n == 0 ? 1 : static_cast<std::size_t>(n);
}

// ESC [ paramètres (0x30 à 0x3F), intermédiaires (0x20 à 0x2F), final (0x40
// à 0x7E). Un autre octet coupe la séquence : il commence la touche suivante.
Touche DecouperCsi(std::string_view octets, bool fin)
{
    const std::size_t taille = std::min(octets.size(), SEQUENCE_MAX);
    std::size_t i = 2;
    while (i < taille && octets[i] >= 0x30 && octets[i] <= 0x3F) {
        ++i;
    }
    while (i < taille && octets[i] >= 0x20 && octets[i] <= 0x2F) {
        ++i;
    }
    if (i == SEQUENCE_MAX) {
        return {i, OCTET_ILLEGAL};
    }
    if (i == octets.size()) {
        return fin ? Touche{i, OCTET_ILLEGAL} : Touche{};
    }
    const auto final = static_cast<unsigned char>(octets[i]);
    if (final >= 0x40 && final <= 0x7E) {
        return {i + 1, OctetDeFinal(final)};
    }
    return {i, OCTET_ILLEGAL};
}

// ESC O x : les flèches en mode application, l'Entrée du pavé, F1 à F4.
Touche DecouperSs3(std::string_view octets, bool fin)
{
    if (octets.size() == 2) {
        return fin ? Touche{2, OCTET_ILLEGAL} : Touche{};
    }
    const auto final = static_cast<unsigned char>(octets[2]);
    if (final == 'M') {
        return {3, '\n'};
    }
    if (final >= 0x20 && final <= 0x7E) {
        return {3, OctetDeFinal(final)};
    }
    return {2, OCTET_ILLEGAL};
}

} // namespace

Touche DecouperTouche(std::string_view octets, bool utf8, bool fin)
{
    const auto tete = static_cast<unsigned char>(octets[0]);
    if (tete != ECHAP) {
        const std::size_t n = LongueurCaractere(octets, utf8, fin);
        if (n == 0) {
            return {};
        }
        return {n, tete < 0x80 ? OctetAscii(tete) : OCTET_ILLEGAL};
    }
    if (octets.size() == 1) {
        return fin ? Touche{1, ECHAP} : Touche{};
    }
    const auto suivant = static_cast<unsigned char>(octets[1]);
    if (suivant == '[') {
        return DecouperCsi(octets, fin);
    }
    if (suivant == 'O') {
        return DecouperSs3(octets, fin);
    }
    if (suivant < 0x20 || suivant == 0x7F) {
        // Un ESC suivi d'un octet de contrôle (ESC compris) : deux touches.
        return {1, ECHAP};
    }
    // Alt avec une touche : ESC et le caractère qui suit, une seule touche.
    const std::size_t n = LongueurCaractere(octets.substr(1), utf8, fin);
    if (n == 0) {
        return {};
    }
    return {1 + n, OCTET_ILLEGAL};
}
