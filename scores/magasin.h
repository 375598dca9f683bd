// Le magasin des scores : un fichier de lignes (scores/format.h) que toutes
// les parties d'une machine se partagent. Chaque partie y ajoute sa ligne
// d'une seule écriture, sous un verrou (flock) tenu le temps de lire le
// fichier et d'y écrire ; deux parties finies au même instant y sont toutes
// deux. Au-delà d'une taille, le fichier est réécrit sur place avec les seules
// parties des tables (compaction), de façon qu'un arrêt brutal à n'importe
// quel moment ne perde au pire que la partie en train d'être enregistrée.
#pragma once

#include "scores/score.h"

#include <cstddef>
#include <string>
#include <vector>

// Au-delà de cette taille, l'ajout d'une partie compacte le fichier.
inline constexpr std::size_t TAILLE_COMPACTION = std::size_t{256} * 1024;
// Ce qui dépasse n'est jamais lu. Assez pour le fichier le plus long que
// laisse un enregistrement suivi de la copie qu'y ajoute une compaction
// (scores/magasin.cpp) : un arrêt brutal pendant la réécriture du début ne
// doit pas cacher une partie derrière cette borne.
inline constexpr std::size_t TAILLE_LECTURE_MAX = std::size_t{2} * 1024 * 1024;
// Le verrou attendu au plus ce temps : un fichier tenu sans fin par un autre
// programme ne bloque pas la fin de la partie.
inline constexpr int ATTENTE_VERROU_MS = 5000;

// Un fichier de scores ouvert, ou la raison pour laquelle il ne l'est pas.
struct FichierScores {
    int fd = -1;
    std::string chemin;
    std::string raison; // vide quand tout va bien, ou quand il n'y a pas de fichier
    int erreur = 0;     // errno de l'ouverture manquée
};

// Ouvre un fichier de scores, en lecture et écriture si `ecrire`, en le
// créant (mode 0600) si `creer`. Un lien symbolique n'est pas suivi, un tube
// nommé ne bloque pas l'ouverture, et seul un fichier ordinaire est gardé.
FichierScores OuvrirFichierScores(const std::string& chemin, bool ecrire, bool creer);

// Ferme le fichier.
void FermerFichierScores(FichierScores& fichier);

// Toutes les parties lisibles du fichier (sous un verrou partagé, ou sans
// lui s'il tarde) ; faux, avec la raison dans `fichier.raison`, si la
// lecture échoue.
bool LireFichierScores(FichierScores& fichier, std::vector<Score>& scores);

// Ajoute une partie au fichier, le compacte s'il dépasse `tailleCompaction` ;
// rend dans `scores` toutes les parties lues, la nouvelle comprise. Faux,
// avec la raison dans `fichier.raison`, si la partie n'est pas enregistrée ;
// le fichier reste alors tel qu'il était (une limite de taille de fichier,
// ulimit -f, fait échouer l'écriture sans tuer le programme).
bool EnregistrerScore(FichierScores& fichier, const Score& partie, std::vector<Score>& scores,
                      std::size_t tailleCompaction = TAILLE_COMPACTION);
