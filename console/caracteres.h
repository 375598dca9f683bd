// La table des caractères : ce que chaque octet du jeu montre sur un terminal.
//
// Le jeu écrit des octets : ses textes en Windows-1252, les symboles 1 (un
// fantôme) et 2 (Glouto), et les cases du niveau telles que le fichier les
// donne. Sur un terminal, chacun devient un caractère d'une colonne : celui de
// Windows-1252, ou, pour un octet de contrôle, son image de la page de code
// 437 (☺ et ☻ pour les symboles). Un caractère que le jeu de caractères du
// terminal n'a pas est remplacé par un seul caractère lisible.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Couleur d'une case du plateau : les murs sont toutes les cases qui font
// obstacle, sauf les deux générateurs ; ceux-ci, les pastilles et le vide
// gardent les couleurs du terminal.
enum class Couleur : unsigned char { NORMALE, MUR, FANTOME, GLOUTO };

// Le caractère Unicode d'un octet du jeu ; '\n' reste '\n', l'octet 0 est un
// blanc, les cinq octets sans caractère en Windows-1252 donnent U+FFFD.
char32_t CaractereDOctet(unsigned char octet);

// La couleur d'un octet posé sur le plateau.
Couleur CouleurDOctet(unsigned char octet);

// Le caractère montré à la place de `c` quand le terminal ne l'a pas : '@'
// pour Glouto (☻), '&' pour un fantôme (☺), '?' pour tout autre.
char32_t Remplacement(char32_t c);

// Ce que montre un terminal pour chaque octet du jeu : le caractère (le sien
// ou son remplacement) et ses octets dans le jeu de caractères du terminal.
struct JeuDeCaracteres {
    std::array<wchar_t, 256> caracteres{};
    std::array<std::string, 256> octets;
    bool utf8 = false; // le terminal écrit et envoie de l'UTF-8
};

// Encode un caractère pour un terminal ; une chaîne vide s'il ne peut pas
// l'afficher sur une colonne.
using Encodeur = std::string (*)(char32_t c);

// La table obtenue avec cet encodeur.
JeuDeCaracteres JeuSelon(Encodeur encoder);

// L'encodeur UTF-8, qui sait tout afficher.
std::string EncoderUtf8(char32_t c);

// Choisit le jeu de caractères du terminal d'après la locale (LC_ALL,
// LC_CTYPE, LANG) ; une locale C ou POSIX, sans jeu de caractères, devient
// C.UTF-8 si la bibliothèque C l'a (sinon l'ASCII seul). Seule la catégorie LC_CTYPE de la
// bibliothèque C change : la locale globale de C++ reste la locale classique. Rend la table à
// utiliser.
const JeuDeCaracteres& JeuDuTerminal();

// Un texte Windows-1252 dans le jeu de caractères de la locale, pour ce qui
// ne passe pas par les flux de la console (glouto -s).
std::string VersLocale(std::string_view texte);
