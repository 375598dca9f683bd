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

bool EstParametre(unsigned char c)
{
    return c >= 0x30 && c <= 0x3F;
}

bool EstIntermediaire(unsigned char c)
{
    return c >= 0x20 && c <= 0x2F;
}

bool EstFinal(unsigned char c)
{
    return c >= 0x40 && c <= 0x7E;
}

unsigned char Octet(std::string_view octets, std::size_t i)
{
    return static_cast<unsigned char>(octets[i]);
}

// ESC [ paramètres (0x30 à 0x3F), intermédiaires (0x20 à 0x2F), final (0x40
// à 0x7E). Un autre octet coupe la séquence : il commence la touche suivante.
// Plus longue que SEQUENCE_MAX, la séquence est une touche dès ses
// SEQUENCE_MAX premiers octets, et son reste est sauté (etat).
Touche DecouperCsi(EtatTouches& etat, std::string_view octets, bool fin)
{
    // ESC [ [ A à E : F1 à F5 de la console Linux.
    if (octets.size() > 2 && octets[2] == '[') {
        if (octets.size() == 3) {
            return fin ? Touche{3, OCTET_ILLEGAL} : Touche{};
        }
        return {EstFinal(Octet(octets, 3)) ? std::size_t{4} : std::size_t{3}, OCTET_ILLEGAL};
    }
    const std::size_t taille = std::min(octets.size(), SEQUENCE_MAX);
    std::size_t i = 2;
    while (i < taille && EstParametre(Octet(octets, i))) {
        ++i;
    }
    // rxvt finit par $ les touches d'édition avec Maj (ESC [ 2 $) : juste
    // après les paramètres, $ est leur octet final.
    if (i > 2 && i < taille && octets[i] == '$') {
        return {i + 1, OCTET_ILLEGAL};
    }
    const std::size_t parametres = i;
    while (i < taille && EstIntermediaire(Octet(octets, i))) {
        ++i;
    }
    if (i == SEQUENCE_MAX) {
        etat.resteDeSequence = true;
        return {i, OCTET_ILLEGAL};
    }
    if (i == octets.size()) {
        return fin ? Touche{i, OCTET_ILLEGAL} : Touche{};
    }
    const auto final = Octet(octets, i);
    if (EstFinal(final)) {
        // Une flèche n'a pas d'intermédiaires.
        return {i + 1, i == parametres ? OctetDeFinal(final) : OCTET_ILLEGAL};
    }
    return {i, OCTET_ILLEGAL};
}

// La suite d'une séquence trop longue : ses paramètres et intermédiaires,
// puis son octet final, pris sans rien donner ; longueur nulle quand elle est
// déjà finie par le premier octet.
Touche SauterResteDeSequence(EtatTouches& etat, std::string_view octets, bool fin)
{
    std::size_t i = 0;
    while (i < octets.size() &&
           (EstParametre(Octet(octets, i)) || EstIntermediaire(Octet(octets, i)))) {
        ++i;
    }
    if (i < octets.size()) {
        etat.resteDeSequence = false;
        if (EstFinal(Octet(octets, i))) {
            ++i;
        }
    } else if (fin) {
        etat.resteDeSequence = false;
    }
    return {i, TOUCHE_AUCUNE};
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

Touche DecouperTouche(EtatTouches& etat, std::string_view octets, bool utf8, bool fin)
{
    if (etat.resteDeSequence) {
        const Touche reste = SauterResteDeSequence(etat, octets, fin);
        if (reste.longueur > 0) {
            return reste;
        }
    }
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
        return DecouperCsi(etat, octets, fin);
    }
    if (suivant == 'O') {
        return DecouperSs3(octets, fin);
    }
    if (suivant == '\t') {
        // Maj-Tab de la console Linux (et Alt-Tab) : une seule touche.
        return {2, OCTET_ILLEGAL};
    }
    if (suivant < 0x20 || suivant == 0x7F) {
        // Un ESC suivi d'un autre octet de contrôle (ESC compris) : deux
        // touches, Ctrl-D et Ctrl-L gardent leur rôle.
        return {1, ECHAP};
    }
    // Alt avec une touche : ESC et le caractère qui suit, une seule touche.
    const std::size_t n = LongueurCaractere(octets.substr(1), utf8, fin);
    if (n == 0) {
        return {};
    }
    return {1 + n, OCTET_ILLEGAL};
}
