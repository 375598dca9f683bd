// Le magasin des scores : un fichier de lignes (scores/format.h) que toutes
// les parties d'une machine se partagent.
//
// Verrous (flock) : lire le fichier et y ajouter une partie se font sous le
// verrou partagé, que tous peuvent tenir ensemble ; chaque partie ajoute sa
// ligne d'une seule écriture en fin de fichier (O_APPEND), si bien que des
// parties qui finissent au même instant y sont toutes, sans s'attendre. Seule
// la compaction prend le verrou exclusif, et sans jamais l'attendre : s'il
// est pris, elle est laissée à une partie suivante. Un programme arrêté (kill
// -STOP) pendant qu'il lit ou ajoute ne retarde donc personne ; arrêté pendant
// une compaction, il fait attendre les autres parties ATTENTE_VERROU_MS au
// plus, et le jeu enregistre alors la leur ailleurs (jeu/meilleurs_scores.*).
//
// Compaction : au-delà d'une taille, le fichier est réécrit sur place avec
// les seules parties des tables (PreparerCompaction). À tout moment, chaque
// partie gardée a une copie entière dans ce qui est lu du fichier ; un arrêt
// brutal, même pendant plusieurs compactions de suite, ne perd au pire que la
// partie en train d'être écrite, qui n'a pas été dite enregistrée.
#pragma once

#include "scores/score.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Conventions d'erreur : systeme/erreurs.h (vrai ou faux, la raison dans
// FichierScores::raison).
// Au-delà de cette taille, l'ajout d'une partie compacte le fichier.
inline constexpr std::size_t TAILLE_COMPACTION = std::size_t{256} * 1024;
// Ce qui dépasse n'est jamais lu.
inline constexpr std::size_t TAILLE_LECTURE_MAX = std::size_t{2} * 1024 * 1024;
// Au-delà, une partie n'est plus ajoutée : le fichier attend sa compaction
// (qu'un lecteur arrêté peut retarder sans fin). La marge jusqu'à
// TAILLE_LECTURE_MAX garde la place d'une copie de compaction et des
// parties ajoutées au même instant ; une ligne qui finirait quand même
// au-delà de ce qui est lu n'est pas dite enregistrée.
inline constexpr std::size_t TAILLE_AJOUT_MAX = std::size_t{1} * 1024 * 1024;
// Le verrou attendu au plus ce temps : un fichier tenu sans fin par un autre
// programme ne bloque pas la fin de la partie.
inline constexpr int ATTENTE_VERROU_MS = 5000;

// Les réglages d'un enregistrement ; les tests les changent.
struct ReglagesMagasin {
    std::size_t tailleCompaction = TAILLE_COMPACTION;
    int attenteMs = ATTENTE_VERROU_MS;
};

// Un fichier de scores ouvert, ou la raison pour laquelle il ne l'est pas.
struct FichierScores {
    int fd = -1;
    std::string chemin;
    std::string raison; // vide quand tout va bien, ou quand il n'y a pas de fichier
    int erreur = 0;     // errno de l'ouverture manquée
};

// Ouvre un fichier de scores, en lecture et ajout si `ecrire`, en le créant
// (mode 0600) si `creer`. Un lien symbolique n'est pas suivi, un tube nommé ne
// bloque pas l'ouverture, et seul un fichier ordinaire est gardé.
FichierScores OuvrirFichierScores(const std::string& chemin, bool ecrire, bool creer);

// Ferme le fichier.
void FermerFichierScores(FichierScores& fichier);

// Toutes les parties lisibles du fichier (sous le verrou partagé, ou sans
// lui s'il tarde) ; faux, avec la raison dans `fichier.raison`, si la
// lecture échoue.
bool LireFichierScores(FichierScores& fichier, std::vector<Score>& scores);

// Ajoute une partie au fichier, puis le compacte s'il dépasse
// `reglages.tailleCompaction` et que personne d'autre ne le tient ; rend dans
// `scores` toutes les parties lues, la nouvelle comprise. Faux, avec la
// raison dans `fichier.raison`, si la partie n'est pas enregistrée : verrou
// pas obtenu à temps, fichier qui attend sa compaction, écriture refusée
// (disque plein ; une limite de taille de fichier, ulimit -f, fait échouer
// l'écriture sans tuer le programme).
bool EnregistrerScore(FichierScores& fichier, const Score& partie, std::vector<Score>& scores,
                      const ReglagesMagasin& reglages = {});

// Ce qu'écrit une compaction, dans cet ordre : `ajout` à la fin du fichier
// (les parties gardées qui n'ont pas déjà une copie entière au-delà de
// debut.size()), puis `debut` au début du fichier (toutes les parties
// gardées), puis le fichier est coupé à debut.size().
struct Compaction {
    std::string ajout;
    std::string debut;
};

// La compaction d'un fichier de `taille` octets dont `contenu` est ce qui en
// est lu (au plus TAILLE_LECTURE_MAX octets). Faux si l'ajout ne tiendrait pas
// dans ce qui est lu : la compaction attend alors.
bool PreparerCompaction(std::string_view contenu, std::size_t taille, Compaction& compaction);
