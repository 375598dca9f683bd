// La démo : le pilote (jeu/pilote.h) joue à la place du joueur. La boucle des
// tours ne change pas : le temps d'une partie, std::cin lit les lettres du
// pilote au lieu du clavier, chacune choisie sur la carte telle qu'elle est au
// moment où la boucle la lit.
//
// Vers un fichier ou un tube, les lettres viennent aussi vite que la boucle
// les lit, et la sortie est exactement celle d'une partie où quelqu'un aurait
// tapé ces lettres : les déplacements du pilote, puis Q une fois la partie
// finie (la lettre que la boucle lit encore avant le verdict). Sur l'écran
// plein terminal, la démo joue `vitesse` coups par seconde, un bandeau dit
// qu'une touche l'arrête, et une touche (ou Ctrl-C, ou la fin de l'entrée)
// finit la partie comme la fin de l'entrée : passage à la ligne, verdict.
#pragma once

#include "plateau/carte.h"

#include <cstdint>

// Sans pastille mangée pendant tant de coups, la démo abandonne (Q) : sur un
// niveau qu'elle ne peut pas finir (sans pastille, ou dont les dernières
// sont hors d'atteinte), elle ne tourne pas sans fin. Sur les niveaux livrés,
// le pilote ne passe jamais plus de 900 coups sans manger.
inline constexpr std::int32_t DEMO_COUPS_SANS_PASTILLE_MAX = 3000;

// Ce que la démo laisse au bandeau de l'écran plein terminal.
inline constexpr const char* BANDEAU_DEMO = "D\xE9mo : une touche l'arr\xEAte";

// Joue la partie de `carte` au pilote par la boucle des tours (JouerPartie),
// au rythme de `vitesse` coups par seconde sur l'écran plein terminal, et rend
// le statut ; `coups` compte les déplacements joués.
int JouerDemo(Carte& carte, int vitesse, std::int32_t& coups);

// Entre deux niveaux d'une démo de campagne, sur l'écran plein terminal : le
// temps de lire le verdict. Faux si une touche a arrêté la démo.
bool PauseDeDemo();
