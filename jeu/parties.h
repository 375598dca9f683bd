// Les parties enregistrées sur le disque : le fichier demandé par
// --enregistrer, et le dossier des parties du joueur, où chaque partie jouée
// au clavier est gardée sans qu'il le demande (glouto --parties les liste).
//
// Le dossier : « parties » dans le dossier du joueur (scores/emplacement.h),
// $XDG_STATE_HOME/glouto/parties, ~/.local/state/glouto/parties par défaut,
// créé en mode 0700 ; chaque fichier en mode 0600, nommé par la date et
// l'heure locales de la fin de la partie et son niveau
// (2026-12-12_14-03-05_Niveau1-ANSI.partie, « -2 », « -3 »… avant
// « .partie » pour une autre partie du même niveau finie dans la même
// seconde). Le programme setgid n'écrit qu'après avoir quitté son groupe.
//
// L'élagage, après chaque partie rangée : le dossier garde les
// PARTIES_GARDEES plus récentes (par la date de fin écrite dans le fichier),
// et toute partie qui est encore dans une table des scores, celle du joueur
// ou la table partagée (la même partie : Identite, scores/score.h, tirée de
// la fin, du processus, du résultat et des cases du fichier). Les autres
// fichiers de parties sont effacés. Un fichier qui ne se lit pas comme une
// partie, ou dont le nom n'est pas celui d'une partie, n'est jamais effacé.
#pragma once

#include "commande/commande.h"
#include "jeu/enregistrement.h"
#include "scores/magasin.h"
#include "scores/score.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t PARTIES_GARDEES = 100;
inline constexpr const char* EXTENSION_PARTIE = ".partie";

// Le dossier des parties du joueur ; vide si aucun dossier personnel n'est
// connu.
std::string DossierDesParties();

// Conventions d'erreur : systeme/erreurs.h (le problème en une ligne, en
// Windows-1252, vide si tout va).
// Écrit la partie dans le fichier `chemin`, créé (selon l'umask) ou remplacé,
// comme tout fichier qu'on demande d'écrire.
std::string EcrirePartie(const std::string& chemin, const PartieEnregistree& partie);

// Après une partie jouée avec --enregistrer (`fichier`) ou au clavier
// (`auClavier`) : l'écrit dans `fichier` s'il est donné, la range dans le
// dossier des parties si `auClavier`. Une partie de plus de TOUCHES_MAX
// touches (`complete` faux) n'est pas enregistrée. Ce qui échoue est dit en
// une ligne, sous le verdict si la sortie standard est un terminal, sur la
// sortie d'erreur sinon ; rien ne change la partie ni le statut.
void GarderPartie(const PartieEnregistree& partie, bool complete, const std::string& fichier,
                  bool auClavier, FichierScores& partage);

// Les touches d'une partie jouée sous JouerPartieGardee.
struct TouchesGardees {
    std::vector<ToucheLue> touches;
    bool complete = true; // faux au-delà de TOUCHES_MAX
};

// JouerPartie (jeu/partie.h), chaque octet lu gardé dans `gardees`. Une
// partie finie sur l'écran de fin note la fin de l'entrée à la place de la
// touche qui le fermera : revue, elle ne lit rien de plus (Rejouer).
int JouerPartieGardee(Carte& carte, std::int32_t& coups, TouchesGardees& gardees);

// La partie de `carte` telle que `lancement` la demande : au pilote pour une
// démo (JouerDemo), sinon au clavier, ses touches gardées dans `gardees` avec
// `garder` (JouerPartieGardee). Rend le statut ; `coups` compte les coups.
int JouerPartieDe(Carte& carte, const Lancement& lancement, bool garder, std::int32_t& coups,
                  TouchesGardees& gardees);

// Le nom du fichier d'une partie dans le dossier, sans « -N » ni extension :
// « 2026-12-12_14-03-05_Niveau1-ANSI » (heure locale ; le nom du niveau
// sans « .map », tout octet hors de [A-Za-z0-9._-] changé en « _ », 40
// octets au plus).
std::string NomDeFichierDePartie(const Score& score);

// Range la partie dans le dossier des parties (créé au besoin), sous un nom
// neuf, puis élague le dossier, `partage` (la table partagée, ouverte ou
// non) et la table du joueur disant quelles parties y sont encore.
std::string RangerPartie(const PartieEnregistree& partie, FichierScores& partage);

// Un fichier du dossier des parties : son nom, et sa partie s'il se lit.
struct FichierDePartie {
    std::string nom;
    bool lisible = false;
    std::string raison; // pourquoi il ne se lit pas
    Score score;
};

// Les fichiers à effacer parmi `fichiers` : tous les lisibles sauf les
// `gardees` plus récents (date de fin, puis nom) et ceux dont la partie est
// dans `tables` (les parties des tables des scores, comme MeilleuresParties
// les donne).
std::vector<std::string> PartiesAEffacer(std::vector<FichierDePartie> fichiers,
                                         const std::vector<Score>& tables,
                                         std::size_t gardees = PARTIES_GARDEES);

// Le texte de glouto --parties, en Windows-1252 : une ligne par partie, la
// plus récente d'abord (date et heure locales de la fin, points, issue,
// niveau, chemin du fichier), puis les fichiers illisibles, chacun avec sa
// raison. Un message quand il n'y a aucune partie.
std::string TexteDesParties(const std::string& dossier, std::vector<FichierDePartie> fichiers);

// glouto --parties : écrit la liste sur la sortie standard (nos textes) ; un
// problème va sur la sortie d'erreur. Rend le statut : 1 si le dossier ne se
// lit pas ou qu'un fichier de partie est illisible.
int ListerParties();
