// Les erreurs du système dites en français, dans les textes du jeu
// (Windows-1252).
#pragma once

#include <string>

// Ce que veut dire `erreur` (une valeur d'errno) : en français pour celles
// qu'un joueur rencontre (fichier absent, permission, dossier, lien sans
// fin, disque plein, quota, lecture seule, fichier trop grand), le texte de
// strerror pour les autres.
std::string TexteErreur(int erreur);
