// La campagne : les niveaux livrés joués à la suite, du niveau 1 (ou de celui
// de -n N) au dernier, le score reporté d'un niveau à l'autre (« Vous avez N
// points » continue d'où le niveau d'avant l'a laissé). Un niveau gagné, une
// ligne nomme le suivant (« Niveau 3 : Les chambres ») et il commence ; un
// niveau perdu, ou quitté (Q, fin de l'entrée), finit la campagne sur son
// verdict ; le dernier gagné, la ligne « Campagne finie » suit son verdict.
//
// Le niveau de rang k de la campagne (0 pour le premier joué) est semé de
// (graine + k) modulo 2^32 : chacun se rejoue seul, avec sa graine.
//
// Vers un fichier ou un tube, les transcripts des niveaux se suivent, la
// ligne du niveau suivant entre eux. Sur l'écran plein terminal, le niveau
// gagné reste sur son écran de fin (jeu/partie.h), la ligne du suivant
// dessous : une touche le commence (une démo y attend deux secondes, qu'une
// touche arrête). Pour finir la campagne, Q au niveau suivant.
//
// Une campagne jouée au clavier a sa table des meilleurs scores (niveaux
// gagnés, total des points, des coups), tenue comme celles des niveaux,
// partagée quand tous ses niveaux sont des niveaux installés ; ses niveaux,
// eux, ne vont pas dans leurs tables (leurs points comptent ceux d'avant).
#pragma once

#include "commande/commande.h"
#include "scores/magasin.h"

#include <cstdint>

// Ce que dit la dernière ligne d'une campagne dont le dernier niveau est gagné.
inline constexpr const char* CAMPAGNE_FINIE = "Campagne finie";

// Joue la campagne de `lancement` (depuis son niveau livré `numero`), semée
// de `graine`, au pilote avec `lancement.demo`. Avec `noter`, elle est
// enregistrée à la fin (dans `partage` si tous ses niveaux sont installés,
// `setgid`) ; puis la ligne de la graine (DireLaGraine), et l'écran de fin du
// dernier niveau se ferme. Rend le statut de sortie.
int JouerCampagne(FichierScores& partage, const Lancement& lancement, std::uint32_t graine,
                  bool noter, bool setgid);
