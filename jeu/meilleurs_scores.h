// Les scores vus du programme : ce que main appelle, une fois la partie
// finie sur son verdict ou pour lister les tables (glouto -s).
//
// Quelle table : installé setgid, le jeu a une table partagée entre les
// joueurs (scores/emplacement.h). Elle ne prend que les parties jouées sur un
// niveau livré, c'est-à-dire dont les 1 638 cases sont celles d'un niveau
// installé, case pour case : un joueur ne peut pas la remplir de niveaux à
// lui pour en chasser ceux des autres. Toute autre partie, et toute partie
// que la table partagée ne prend pas à temps (verrou tenu, table qui attend
// sa compaction, disque plein), va dans la table du joueur, et une ligne
// sous le verdict le dit : une partie enregistrée n'est jamais perdue.
#pragma once

#include "commande/niveaux.h"
#include "plateau/carte.h"
#include "scores/affichage.h"
#include "scores/magasin.h"
#include "scores/score.h"

#include <cstdint>
#include <string>
#include <vector>

// La partie qui vient de finir, jouée par ce joueur, maintenant (à la
// milliseconde).
Score PartieFinie(const std::string& niveau, std::uint64_t empreinte, std::int32_t points,
                  std::int32_t coups, Issue issue);

// Le nom de fichier du niveau livré dont les cases sont exactement celles de
// `grille` ; vide si aucun. Avec `installes`, un niveau ne compte que si
// lui et son dossier appartiennent à root et que personne d'autre ne peut
// les écrire : le programme setgid peut avoir été lié ailleurs, à côté de
// niveaux du joueur.
std::string NiveauLivreIdentique(const Grille& grille, const std::vector<NiveauLivre>& niveaux,
                                 bool installes);

// Les empreintes des cases de chacun des `niveaux` livrés, dans leur ordre,
// lus comme NiveauLivreIdentique les lit ; faux si l'un d'eux ne se lit pas
// (ou, avec `installes`, peut être changé par un autre que root). Une
// campagne n'entre dans la table partagée que si tous les siens passent.
bool EmpreintesDesNiveaux(const std::vector<NiveauLivre>& niveaux, bool installes,
                          std::vector<std::uint64_t>& empreintes);

// Ce que l'enregistrement d'une partie laisse sous le verdict.
struct PartieNotee {
    bool enregistree = false;
    // La ligne qui dit pourquoi la partie va dans la table du joueur au lieu
    // de la partagée, ou pourquoi elle n'est pas enregistrée ; vide sinon.
    std::string avis;
    // La table du niveau, la partie marquée si elle y entre, sinon suivie de
    // son rang (« Votre partie arrive 14e sur 37. ») ; vide si elle n'est pas
    // enregistrée.
    std::string table;
};

// Enregistre une partie qui a marqué au moins un point : dans la table
// partagée si elle est ouverte et que le niveau est `livre`, sinon (ou si
// elle ne la prend pas) dans celle du joueur. `partage` sans fichier et sans
// raison : le programme n'est pas setgid, il n'y a que la table du joueur.
PartieNotee EnregistrerPartie(FichierScores& partage, const Score& partie, bool livre,
                              const ReglagesMagasin& reglages = {});

// EnregistrerPartie, puis, quand la sortie standard est un terminal, écrit
// l'avis et la table sous le verdict ; l'avis va sur la sortie d'erreur quand
// la sortie standard n'est pas un terminal, dont les octets ne changent
// jamais.
void NoterPartie(FichierScores& partage, const Score& partie, bool livre);

// Les niveaux livrés tels que glouto -s les nomme : l'empreinte des cases de
// chaque fichier, son numéro et son titre (TitreDuNiveau). Un niveau qui ne
// se lit pas n'y est pas. Puis les campagnes qui commencent à chacun d'eux
// (l'empreinte des niveaux qu'elles jouent), quand tous se lisent.
std::vector<NiveauNomme> NiveauxNommes(const std::vector<NiveauLivre>& niveaux);

// Le texte de glouto -s, en Windows-1252 : les tables de la table partagée
// s'il y en a une, puis celles de la table du joueur, les niveaux livrés
// nommés par `livres` ; seulement celles du niveau de `empreinte` s'il est
// donné. Faux, la raison dans `erreur`, si une table ne se lit pas.
bool TexteDesScores(FichierScores& partage, FichierScores& joueur, const std::uint64_t* empreinte,
                    const std::vector<NiveauNomme>& livres, std::string& texte,
                    std::string& erreur);

// glouto -s : écrit sur la sortie standard (nos textes, console installée)
// les tables de tous les niveaux joués, ou du seul niveau du fichier
// `niveau` s'il est donné (chemin déjà résolu par la ligne de commande) ;
// les erreurs vont sur std::cerr. Rend le statut.
int ListerScores(FichierScores& partage, const char* niveau);
