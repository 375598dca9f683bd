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
// milliseconde de sa seconde). Toute ligne d'un niveau écrite l'est en G2
// (celle d'une campagne en C1) ; la compaction réécrit donc les lignes G1
// qu'elle garde en G2, la même partie. Une
// version qui ne connaît que G1 saute les lignes G2.
//
// Une campagne (les niveaux livrés joués à la suite) a sa ligne à elle :
//
//   C1 <empreinte> <niveaux> <points> <coups> <V|D|A> <date> <numéro> <joueur> <premier> <somme>
//
// l'empreinte de la campagne (EmpreinteCampagne), le nombre de niveaux
// gagnés, le total des points (au plus POINTS_MAX par niveau gagné, plus
// ceux du niveau où elle s'est arrêtée) et des coups de ses niveaux, son
// issue (V : le dernier niveau gagné), et le nom du fichier de son premier
// niveau ; le reste comme en G2, somme comprise. Les versions d'avant les
// campagnes sautent ces lignes, comme toute ligne dont elles ne connaissent
// pas la marque ; la table d'une campagne se tient, se compacte et se
// partage comme celle d'un niveau (son empreinte la sépare des autres).
//
// Un arrêt brutal ou un disque plein peut laisser un bout de ligne sans saut
// de ligne, auquel la partie suivante colle la sienne : une ligne qui ne passe
// pas est relue à partir de chaque marque (« G1 », « G2 », « C1 ») qu'elle contient,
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
// Les niveaux gagnés d'une campagne : au plus un par numéro de niveau.
inline constexpr std::int32_t NIVEAUX_CAMPAGNE_MAX = 999'999;
inline constexpr std::int64_t DATE_MAX_MS = 253'402'300'799'999; // 31/12/9999 23:59:59,999

// La ligne d'une partie (G2) ou d'une campagne (C1), '\n' compris.
std::string LigneDeScore(const Score& score);

// Lit une ligne (sans son '\n') ; faux, `score` inchangé, si elle n'est pas
// valide en tout point.
bool LireLigneDeScore(std::string_view ligne, Score& score);

// Le plus de points qu'une campagne peut avoir avec `niveaux` niveaux gagnés.
std::int64_t PointsCampagneMax(std::int32_t niveaux);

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
