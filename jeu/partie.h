// Le déroulement d'une partie : tours, dessin du plateau, menu et choix.
#pragma once

#include "plateau/carte.h"
#include "scores/score.h"

// Joue toute la partie sur la carte chargée et écrit le verdict ; rend le
// statut de sortie du programme.
int JouerPartie(Carte& carte);

// La même, qui compte dans `coups` les lettres jouées (E, N, O, S).
//
// Gagnée ou perdue sur l'écran plein terminal (ConsoleEnEcran), la partie
// montre sa fin aussitôt, sans lire d'autre touche : le plateau tel qu'il est
// vraiment, le score, le verdict ; c'est l'écran de fin, que ferme
// FermerEcranDeFin après nos lignes (la table des scores). Ailleurs (un
// fichier, un tube, le mode ligne), et après Q ou la fin de l'entrée, rien ne
// change : le menu une fois de plus, puis le verdict au choix suivant.
int JouerPartie(Carte& carte, std::int32_t& coups);

// Vrai quand la partie finie est sur l'écran de fin (voir JouerPartie).
bool SurEcranDeFin(const Carte& carte);

// Ferme l'écran de fin : l'invite « Une touche pour quitter », puis une
// touche, quelle qu'elle soit (Ctrl-D aussi) : celle que la partie lit avant
// son verdict hors de l'écran, si bien qu'une partie prend partout les mêmes
// touches. Sans écran de fin, rien.
void FermerEcranDeFin(const Carte& carte);

// Comment la partie finie a fini, d'après Glouto au verdict : la dernière
// pastille mangée, une victoire ; pris par un fantôme, une défaite ; encore
// en jeu, une partie que le joueur a quittée (Q, fin de l'entrée), un
// abandon. Q après la victoire ou la prise ne change pas le verdict : la
// partie était déjà finie. Le verdict écrit reste celui du jeu, « Âpre
// défaite... » pour un abandon.
Issue IssueDeLaPartie(const Glouto& glouto);

// Un tour : dessin du plateau, puis la phase des fantômes.
void JouerTour(Carte& carte);

// Efface la console et dessine les 21 lignes du plateau.
void AfficherCarte(const Carte& carte);

// Ligne du score, puis la ligne du menu (sans fin de ligne).
void AfficherMenu(const Glouto& glouto);

// Lit jusqu'à une lettre acceptée (E, N, O, S, Q) et la rend en majuscule.
// En fin d'entrée, passe à la ligne et rend 'Q'.
char LireChoix();

// Joue un déplacement E, N, O ou S.
void TraiterChoix(Carte& carte, char choix);
