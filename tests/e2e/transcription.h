// Ce que le programme glouto doit écrire, construit tour par tour à partir
// d'un plateau : les niveaux des tests, les textes du jeu, les transcriptions
// attendues et leur comparaison octet par octet.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

inline constexpr int LARGEUR = 78;
inline constexpr int HAUTEUR = 21;
inline const std::string NOM_CARTE = "Niveau1-ANSI.map";

// ---------------------------------------------------------------------------
// Les niveaux

// Une case : colonne x (0 à gauche), rangée y (0 en haut).
struct Lieu {
    int x;
    int y;
};

// Le plateau tel que le jeu doit le lire : 21 rangées de 78 octets.
using Plateau = std::array<std::string, HAUTEUR>;

// Une rangée de murs, avec `gauche` au début et `droite` à la fin.
std::string Rangee(const std::string& gauche, const std::string& droite = "");

char& CaseDe(Plateau& plateau, Lieu l);

inline constexpr Lieu DEPART{76, 1};
inline constexpr Lieu GENERATEUR_FANTOMES{40, 2};

// Le niveau des parties jouées : un couloir sur la rangée 1 qui passe par le
// bord est/ouest, un passage vertical en colonne 1 qui passe par le bord
// nord/sud, quatre pastilles ((0,1), (2,1), (77,1), (1,2)), et le générateur
// des fantômes emmuré de tous côtés : les fantômes ne peuvent jamais en sortir.
// Les autres rangées portent chacune une lettre différente, pour qu'un
// décalage de lecture se voie sur le dessin.
Plateau PlateauDeBase();

// Le contenu du fichier : chaque rangée suivie de `finDeLigne`.
std::string TexteCarte(const Plateau& plateau, const std::string& finDeLigne = "\n");

// La première case qui porte `c` (un échec du test s'il n'y en a pas).
Lieu Trouver(const Plateau& plateau, char c);

// ---------------------------------------------------------------------------
// Ce que le jeu doit écrire

inline const std::string MENU = "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; ";
inline const std::string INVITE = "Votre choix: ";
inline const std::string CHOIX_ILLEGAL = "Choix ill\xE9gal, recommencez: ";
inline const std::string VICTOIRE = "F\xE9licitations pour cette belle victoire!\n";
inline const std::string DEFAITE = "\xC2pre d\xE9"
                                   "faite...\n";

std::string ErreurOuverture();
std::string ErreurGenerateursGlouto(int reel);
std::string ErreurGenerateursFantomes(int reel);

// Le dessin d'un plateau : Glouto (octet 2) par-dessus tout, les fantômes
// (octet 1) par-dessus les cases, chaque rangée de 78 octets suivie d'un saut
// de ligne. Rien n'est écrit pour l'effacement : la sortie n'est pas un terminal.
std::string DessinPlateau(const Plateau& plateau, Lieu glouto, const std::vector<Lieu>& fantomes);

std::string ScoreMenuInvite(int points);

// La sortie attendue d'une partie, construite tour par tour.
struct Attendu {
    Plateau plateau;            // les cases, pastilles déjà mangées enlevées
    std::vector<Lieu> fantomes; // montrés sur chaque plateau après le premier
    int plateauxDessines = 0;
    std::string sortie;
};

// Un tour : Glouto est en `glouto` avec `points` ; plateau, score, menu, invite.
void Tour(Attendu& a, Lieu glouto, int points);

// Le premier écran : Glouto sur 'P' avec 0 point. `fantomes` : où les fantômes
// se montrent sur chaque plateau à partir du deuxième.
Attendu Commencer(const Plateau& plateau, const std::vector<Lieu>& fantomes);

void Illegal(Attendu& a, int fois = 1);

// L'entrée s'épuise avant une lettre acceptée : passage à la ligne, puis le
// verdict comme sur Q.
void FinEntree(Attendu& a);

// Un texte Windows-1252 en UTF-8 : nos textes (aide, listes, vérificateur,
// scores, erreurs à nous) tels que le programme les écrit sous LANG=C.UTF-8.
std::string EnUtf8(const std::string& windows1252);

// Montre un extrait en rendant visibles les octets non imprimables.
std::string Montrer(const std::string& octets);

// Égalité octet par octet ; en cas d'écart, dit où et montre les alentours.
::testing::AssertionResult MemesOctets(const std::string& attendu, const std::string& obtenu);
