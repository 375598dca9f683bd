// Le vérificateur de niveaux (glouto --verifier) : ce qu'on voudrait savoir
// en dessinant un niveau, avant de le jouer. Le fichier est lu par le
// chargeur du jeu lui-même (LireCase, RemplirGrille, et ses règles pour
// chaque octet, ClasserOctet), sans jamais quitter le programme : il n'y a
// rien à dire d'un niveau que le jeu charge tel qu'il est dessiné. Chaque
// problème est dit en français, avec sa ligne et sa colonne dans le fichier
// (comptées à partir de 1) :
//  - la forme : pas 21 lignes, des lignes qui n'ont pas 78 cases, l'octet 26
//    qui arrête la lecture avant la dernière case, et les cases qui ne sont
//    pas ce qu'elles semblent, dites par ce que le jeu en fait : octet nul
//    (case laissée vide), CR seul ou autre octet de contrôle (un mur), octets
//    1 et 2 (des cases praticables dessinées comme un fantôme et comme
//    Glouto) ; le rapport dit alors ce que le jeu chargera vraiment ;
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
