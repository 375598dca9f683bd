// Le vérificateur de niveaux (glouto --verifier) : ce qu'on voudrait savoir
// en dessinant un niveau, avant de le jouer. Le fichier est lu par le
// chargeur du jeu lui-même (LireCaractere, RemplirGrille), sans jamais
// quitter le programme ; chaque problème est dit en français, avec sa ligne
// et sa colonne dans le fichier (comptées à partir de 1) :
//  - la forme : pas 21 lignes, des lignes qui n'ont pas 78 cases, des octets
//    que le chargeur saute (octet nul) ou où il s'arrête (octet 26), un CR
//    seul ou un octet de contrôle qui deviennent des murs ; le rapport dit
//    alors ce que le jeu chargera vraiment ;
//  - le nombre de P et de F ;
//  - un générateur des fantômes emmuré ;
//  - les pastilles que Glouto ne peut pas atteindre depuis son départ (les
//    bords se rejoignent) ;
//  - un niveau sans pastille.
// Les listes sont coupées : un rapport tient sur un écran.
#pragma once

#include <iosfwd>
#include <string>

// Vérifie les octets d'un niveau et écrit son rapport sur `rapport` (en
// Windows-1252), sous le nom `nom` ; vrai s'il n'y a rien à signaler.
bool VerifierOctets(const std::string& nom, const std::string& octets, std::ostream& rapport);

// Vérifie le fichier de niveau `chemin` (illisible : une ligne qui dit
// pourquoi) et écrit son rapport ; vrai s'il n'y a rien à signaler.
bool VerifierFichier(const std::string& chemin, std::ostream& rapport);
