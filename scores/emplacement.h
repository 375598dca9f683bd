// Où sont les scores, et le groupe du jeu.
//
// Installé setgid « games » (paquet Debian), le jeu partage une table entre
// les joueurs de la machine : le fichier « scores » du dossier donné à la
// configuration (GLOUTO_SCORES_PARTAGES, /var/games/glouto par défaut), que
// seul le groupe games peut écrire. Le programme l'ouvre tout au début, avant
// de rien lire d'autre, puis quitte le groupe pour de bon. Chaque joueur a
// aussi sa table, $XDG_STATE_HOME/glouto/scores (~/.local/state/glouto/scores
// par défaut), créée au premier besoin : la seule sans setgid (arbre de
// construction, installation sans setgid), et celle des parties que la table
// partagée ne prend pas (jeu/meilleurs_scores.h).
#pragma once

#include "scores/magasin.h"

#include <string>

// Les descripteurs 0, 1 et 2 fermés au lancement sont ouverts sur /dev/null,
// à contresens (l'entrée en écriture, les sorties en lecture) : les lire ou y
// écrire échoue comme s'ils étaient fermés, mais aucun fichier ouvert
// ensuite, la table partagée surtout, ne peut prendre leur place et recevoir
// ce qui s'écrit sur la sortie standard ou d'erreur. Faux si /dev/null ne
// s'ouvre pas. À appeler en tout premier.
bool OccuperFluxStandard();

// Le fichier partagé, quand le programme a reçu un groupe par le bit setgid
// (groupe effectif différent du groupe réel) : ouvert en lecture et écriture
// avec ce groupe, par un chemin fixé à la construction. Sinon, pas de
// fichier. À appeler en tout premier, avant QuitterGroupe.
FichierScores OuvrirScoresPartages();

// Quitte pour de bon le groupe reçu par setgid (réel, effectif et
// sauvegardé deviennent le groupe réel) et le vérifie ; faux si le
// programme garde un autre groupe que le sien.
bool QuitterGroupe();

// Le dossier du jeu pour ce joueur, où sont ses scores et ses parties
// enregistrées : $XDG_STATE_HOME/glouto si la variable donne un chemin
// absolu, sinon ~/.local/state/glouto (le dossier personnel pris dans HOME,
// ou dans la base des comptes). Vide si aucun dossier personnel n'est connu.
std::string DossierDuJoueur();

// Crée `dossier` (un chemin absolu) et ceux qui lui manquent au-dessus, en
// mode 0700 ; faux, errno donné, si l'un d'eux ne peut pas être créé ou n'est
// pas un dossier.
bool CreerDossiersPrives(const std::string& dossier);

// Le fichier des scores du joueur : « scores » dans DossierDuJoueur(). Vide
// si aucun dossier personnel n'est connu.
std::string CheminScoresJoueur();

// Ouvre le fichier des scores du joueur : en lecture seule et sans rien
// créer pour les lister, en lecture et écriture pour enregistrer une partie,
// après avoir créé au besoin ses dossiers (mode 0700).
FichierScores OuvrirScoresJoueur(bool enregistrer);

// Le nom du joueur : son nom de connexion dans la base des comptes (uid
// réel), sinon son uid en chiffres ; jamais l'environnement, que le joueur
// choisit.
std::string NomDuJoueur();
