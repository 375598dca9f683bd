// Le déroulement d'une partie : tours, dessin du plateau, menu et choix.
#pragma once

#include "plateau/carte.h"
#include "scores/score.h"

#include <iostream>
#include <streambuf>
#include <string_view>

// Joue toute la partie sur la carte chargée et écrit le verdict ; rend le
// statut de sortie du programme.
int JouerPartie(Carte& carte);

// La même, qui compte dans `coups` les lettres jouées (E, N, O, S).
//
// Gagnée ou perdue sur l'écran plein terminal (ConsoleEnEcran), la partie
// montre sa fin aussitôt, sans lire d'autre touche : le plateau tel qu'il est
// vraiment, le score, le verdict ; c'est l'écran de fin, que ferme
// FermerEcranDeFin après nos lignes (la table des scores). Ailleurs (un
// fichier, un tube, le mode ligne), rien ne change : le menu une fois de
// plus, puis le verdict au choix suivant. Après Q ou la fin de l'entrée, le
// verdict aussitôt, partout.
int JouerPartie(Carte& carte, std::int32_t& coups);

// Vrai quand la partie finie est sur l'écran de fin (voir JouerPartie).
bool SurEcranDeFin(const Carte& carte);

// Ferme l'écran de fin : l'invite (« Une touche pour quitter » sauf mention
// contraire), puis une touche, quelle qu'elle soit (Ctrl-D aussi) : celle que
// la partie lit avant son verdict hors de l'écran, si bien qu'une partie
// prend partout les mêmes touches. Sans écran de fin, rien.
inline constexpr std::string_view UNE_TOUCHE = "Une touche pour quitter";
void FermerEcranDeFin(const Carte& carte, std::string_view invite = UNE_TOUCHE);

// std::cin lit `tampon` le temps de sa vie, puis ce qu'il lisait avant.
class EntreeRemplacee {
public:
    explicit EntreeRemplacee(std::streambuf& tampon) : avant_(std::cin.rdbuf(&tampon)) {}
    ~EntreeRemplacee() { std::cin.rdbuf(avant_); }
    EntreeRemplacee(const EntreeRemplacee&) = delete;
    EntreeRemplacee& operator=(const EntreeRemplacee&) = delete;
    EntreeRemplacee(EntreeRemplacee&&) = delete;
    EntreeRemplacee& operator=(EntreeRemplacee&&) = delete;

private:
    std::streambuf* avant_;
};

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

// Vrai pour une lettre que la boucle des tours accepte : E, N, O, S, Q
// (en majuscule).
bool EstChoixAccepte(char c);

// Lit jusqu'à une lettre acceptée (E, N, O, S, Q) et la rend en majuscule.
// En fin d'entrée, passe à la ligne et rend 'Q'.
char LireChoix();

// Joue un déplacement E, N, O ou S.
void TraiterChoix(Carte& carte, char choix);
