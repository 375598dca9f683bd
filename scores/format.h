// Le fichier des scores : une ligne courte par partie, en ASCII.
//
//   G2 <empreinte> <points> <coups> <V|D|A> <date> <numéro> <joueur> <niveau> <somme>
//
// L'empreinte du niveau en 16 chiffres hexadécimaux, les nombres en décimal,
// V pour une victoire, D pour une défaite, A pour un abandon, la date de la
// fin de la partie en millisecondes depuis 1970, le joueur et le niveau avec
// tout octet hors de « ! » à « ~ » (et « % ») écrit %XX ; la somme, 8
// chiffres hexadécimaux, est l'empreinte FNV-1a 32 bits de tout ce qui la
// précède, espace comprise : une ligne coupée ou recollée à une autre ne
// passe pas. Le fichier est lu comme une entrée hostile : toute ligne qui
// n'est pas exactement de cette forme est sautée.
//
// Les versions du format : la marque en tête de ligne dit laquelle. Les
// lignes G1, écrites par les versions d'avant l'abandon, se lisent toujours :
// même forme, V ou D seulement, la date en secondes (lue comme la première
// milliseconde de sa seconde). Toute ligne écrite l'est en G2 ; la compaction
// réécrit donc les lignes G1 qu'elle garde en G2, la même partie. Une
// version qui ne connaît que G1 saute les lignes G2.
//
// Un arrêt brutal ou un disque plein peut laisser un bout de ligne sans saut
// de ligne, auquel la partie suivante colle la sienne : une ligne qui ne passe
// pas est relue à partir de chaque marque (« G1 », « G2 ») qu'elle contient,
// et la ligne entière qui la finit est lue. Une même partie peut être écrite
// plusieurs fois (copies d'une compaction, en G1 puis en G2) : elle n'est lue
// qu'une fois.
#pragma once

#include "scores/score.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Au-delà, une ligne n'est pas lue ; le joueur et le niveau sont coupés à
// leurs bornes avant d'être écrits.
inline constexpr std::size_t LIGNE_MAX = 400;
inline constexpr std::size_t JOUEUR_MAX = 32;
inline constexpr std::size_t NIVEAU_MAX = 64;
// Les bornes des nombres d'une ligne valide.
inline constexpr std::int32_t POINTS_MAX = 10 * LARGEUR * HAUTEUR;
inline constexpr std::int32_t COUPS_MAX = 1'000'000'000;
inline constexpr std::int64_t DATE_MAX_MS = 253'402'300'799'999; // 31/12/9999 23:59:59,999

// La ligne d'une partie, '\n' compris.
std::string LigneDeScore(const Score& score);

// Lit une ligne (sans son '\n') ; faux, `score` inchangé, si elle n'est pas
// valide en tout point.
bool LireLigneDeScore(std::string_view ligne, Score& score);

// Une partie lue, et où commence sa dernière copie entière dans le contenu.
struct PartieLue {
    Score score;
    std::size_t position = 0;
};

// Toutes les parties valides d'un contenu de fichier, dans l'ordre de leur
// première copie, chacune une seule fois, avec la position de la dernière.
// Une dernière ligne entière sans '\n' se lit ; coupée, elle est sautée.
std::vector<PartieLue> LirePartiesPlacees(std::string_view contenu);

// Les mêmes parties, sans leurs positions.
std::vector<Score> LireScores(std::string_view contenu);

// Garde une chaîne dans sa borne, sans octet nul, pour l'écrire dans une ligne.
std::string Borner(std::string_view texte, std::size_t borne);
