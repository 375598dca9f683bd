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

// Nos textes, ceux du programme et non du jeu (aide, liste des niveaux,
// vérificateur, tables des scores, erreurs à nous : console/terminal.h,
// ChoisirTextes), s'écrivent dans le jeu de caractères de la locale, vers un
// terminal ou non. Écrits en Windows-1252 comme ceux du jeu, chaque
// caractère y est encodé tel quel s'il le peut, sinon translittéré en ASCII
// (é → e, œ → oe, « et » → ", … → ..., × → x, ’ → ') : jamais un « ? » pour une
// lettre française. Un octet de contrôle (un nom de fichier peut en avoir)
// n'y passe jamais tel quel, sauf '\n' et '\t'.
//
// Les noms que le système donne (fichiers, dossiers) s'y glissent tels
// quels, dans le jeu de caractères de la locale : avec `utf8Tel`, une suite
// UTF-8 valide d'un caractère imprimable (U+00A0 et au-delà) est recopiée
// sans conversion, et un nom en UTF-8 reste le même nom. Aucun de nos textes
// n'a de telle suite : il y faudrait une majuscule accentuée collée à un
// signe de 0x80 à 0xBF (« É… »).
struct JeuDesTextes {
    std::array<std::string, 256> octets; // chaque octet Windows-1252, encodé ou translittéré
    bool utf8Tel = false;                // une suite UTF-8 valide passe telle quelle
    bool guillemetsDroits = false; // « et » sont devenus " : l'espace du côté du texte tombe
};

// La table de nos textes pour cet encodeur ; `utf8Tel` comme ci-dessus.
JeuDesTextes JeuDesTextesSelon(Encodeur encoder, bool utf8Tel);

// L'encodeur ASCII, qui n'écrit que l'ASCII.
std::string EncoderAscii(char32_t c);

// La translittération ASCII d'un caractère (« oe » pour œ) ; vide s'il n'en a pas.
std::string_view Translitteration(char32_t c);

// La table de nos textes vers un terminal (`terminal`) : son jeu de
// caractères, celui de JeuDuTerminal ; sinon, vers un fichier ou un tube :
// celui de la locale telle qu'elle est donnée, l'ASCII pour une locale sans
// jeu de caractères (C ou POSIX).
const JeuDesTextes& JeuDesTextesPour(bool terminal);

// Convertit nos textes au fil de l'eau : les octets dont le sens dépend de ce
// qui les suit (le début d'une suite UTF-8, une espace avant », un «) sont
// gardés jusqu'à l'ajout suivant, ou jusqu'à Finir.
class ConversionDesTextes {
public:
    explicit ConversionDesTextes(const JeuDesTextes& jeu) : jeu_(&jeu) {}

    // Ajoute à `sortie` la conversion de `texte`, moins ce qu'il faut garder.
    void Ajouter(std::string_view texte, std::string& sortie);
    // Le texte est fini : ce qui était gardé est converti.
    void Finir(std::string& sortie);

private:
    void Convertir(bool fin, std::string& sortie);

    const JeuDesTextes* jeu_;
    std::string garde_;
};

// Un texte entier converti par cette table.
std::string ConvertirTexte(const JeuDesTextes& jeu, std::string_view texte);
