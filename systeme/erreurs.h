// Les erreurs du système dites en français, dans les textes du jeu
// (Windows-1252).
//
// Les conventions d'erreur du jeu, chacune à sa place :
//  1. Les règles (plateau/, fantomes/, jeu/partie.*) : une ligne sur la
//     sortie d'erreur, puis un résultat neutre, et la partie continue ; seul
//     le chargeur du niveau quitte le programme (InitialiserGlouto, statut
//     -1, générateurs faux).
//  2. Une lecture qui peut échouer rend vrai ou faux et laisse sa raison
//     dans le dossier qu'elle remplit (FichierScores::raison) ; une
//     vérification qui n'a rien à remplir rend le problème en une ligne, vide
//     quand tout va bien (LireOptions, ProblemeDeLecture).
//  3. Ce qui finit le programme rend son statut de sortie (Lancement::statut,
//     ListerScores) ; seul main le rend au système.
// Du code nouveau suit la 2 : faux ou un problème non vide, avec une raison en
// français que l'appelant choisit d'écrire, ni exception ni exit.
#pragma once

#include <string>

// Ce que veut dire `erreur` (une valeur d'errno) : en français pour celles
// qu'un joueur rencontre (fichier absent, permission, dossier, lien sans
// fin, disque plein, quota, lecture seule, fichier trop grand), le texte de
// strerror pour les autres.
std::string TexteErreur(int erreur);
