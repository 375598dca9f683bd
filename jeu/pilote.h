// Le pilote : un joueur programmé qui dirige Glouto. Il va vers la pastille
// la plus proche par le plus court chemin (les bords se rejoignent) et ne pose
// jamais Glouto sur une case qu'un fantôme peut atteindre au tour suivant,
// tant qu'il a le choix. Il ne tire aucun nombre au hasard : une partie lancée
// avec une graine donne les mêmes fantômes, qu'il la joue ou qu'un joueur
// tape les mêmes lettres.
#pragma once

#include "plateau/carte.h"
#include "plateau/position.h"

#include <array>
#include <cstdint>
#include <string>

// Ce que le pilote retient d'un coup à l'autre, comme un joueur qui regarde
// l'écran : où était chaque fantôme au coup précédent (un fantôme qui a bougé
// montre ainsi son cap, qu'il garde jusqu'au prochain mur), et depuis combien
// de coups Glouto n'a rien mangé. Un pilote neuf par partie.
struct Pilote {
    std::array<Position, NB_FANTOMES> fantomesVus{POSITION_INVALIDE, POSITION_INVALIDE,
                                                  POSITION_INVALIDE, POSITION_INVALIDE};
    std::int32_t pointsVus = 0;
    std::int32_t coupsSansPastille = 0;
};
static_assert(NB_FANTOMES == 4, "Pilote::fantomesVus nomme une position par fantôme");

// Le coup du pilote sur la carte telle que le joueur la trouve au moment de
// choisir : 'E', 'N', 'O' ou 'S', jamais 'Q'. Met à jour ce qu'il retient.
char ChoisirCoup(Pilote& pilote, const Carte& carte);

// Le bilan d'une partie jouée par le pilote.
struct PartiePilotee {
    bool gagnee = false; // la dernière pastille mangée
    bool prise = false;  // Glouto pris par un fantôme (une partie gagnée peut l'être aussi)
    std::int32_t points = 0;
    std::int32_t coups = 0;
};

// Joue toute la partie au pilote sur la carte chargée, sans rien écrire, dans
// l'ordre de la boucle des tours : la phase des fantômes d'ouverture, puis à
// chaque coup le déplacement de Glouto et la phase des fantômes, jusqu'à ce
// que la partie soit gagnée ou Glouto pris, ou après coupsMax coups (ni gagnée
// ni perdue). Les lettres jouées s'ajoutent à `lettres` quand il est donné.
PartiePilotee JouerAuPilote(Carte& carte, std::int32_t coupsMax, std::string* lettres = nullptr);
