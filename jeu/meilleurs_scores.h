// Les scores vus du programme : ce que main appelle, une fois la partie
// finie sur son verdict ou pour lister les tables (glouto -s).
#pragma once

#include "scores/magasin.h"
#include "scores/score.h"

#include <cstdint>
#include <string>

// La partie qui vient de finir, jouée par ce joueur, maintenant.
Score PartieFinie(const std::string& niveau, std::uint64_t empreinte, std::int32_t points,
                  std::int32_t coups, bool gagne);

// Enregistre une partie qui a marqué au moins un point : dans le fichier
// partagé s'il est ouvert, sinon dans celui du joueur. Sous le verdict, quand
// la sortie standard est un terminal, écrit la table du niveau (la partie
// marquée si elle y entre), ou une ligne qui dit pourquoi la partie n'est
// pas enregistrée ; cette ligne va sur la sortie d'erreur quand la sortie
// standard n'est pas un terminal, dont les octets ne changent jamais.
void NoterPartie(FichierScores& partage, const Score& partie);

// glouto -s : écrit sur la sortie standard, dans le jeu de caractères de la
// locale, les tables de tous les niveaux joués, ou du seul niveau du fichier
// `niveau` s'il est donné (chemin déjà résolu par la ligne de commande) ;
// les erreurs vont sur std::cerr (console installée). Rend le statut.
int ListerScores(FichierScores& partage, const char* niveau);
