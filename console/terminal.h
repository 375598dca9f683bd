// La couche terminal : le jeu écrit ses octets (textes en Windows-1252,
// symboles 1 et 2) sur std::cout et std::cerr et lit ses choix sur std::cin,
// sans rien savoir du terminal. Une fois la console installée, elle choisit :
//  - l'écran plein terminal (console/ecran.h) quand l'entrée et la sortie
//    standard sont un terminal capable de placer son curseur : touches
//    immédiates, flèches, couleurs, seulement ce qui change envoyé ;
//  - sinon le mode ligne (console/ligne.h) : les octets du jeu tels quels
//    vers un fichier ou un tube, convertis vers un terminal.
#pragma once

#include <string_view>

// Installe la couche sur std::cout, std::cerr et std::cin. À appeler une fois,
// au début de main. Sans elle, les flux restent ceux de la bibliothèque
// standard. L'écran plein terminal ne démarre qu'au premier plateau : ce qui
// précède (les erreurs du chargement) s'écrit en lignes. La console s'installe
// sur les textes du jeu.
void InstallerConsole();

// Qui écrit sur std::cout et std::cerr, le seul choix que la console laisse
// au programme :
//  - Textes::DU_JEU : la partie elle-même, son transcript (plateau, score,
//    menu, invites, verdict) et ses lignes d'erreur. Vers un fichier ou un
//    tube, ses octets passent tels quels (Windows-1252, symboles 1 et 2) ;
//    vers un terminal, chacun devient un caractère d'une colonne.
//  - Textes::NOTRES : tout le reste, les textes du programme (aide, version,
//    liste des niveaux, vérificateur, tables des scores, erreurs de la ligne
//    de commande, sortie standard refusée). Écrits en Windows-1252 eux aussi,
//    ils sortent dans le jeu de caractères de la locale, vers un terminal ou
//    non, translittérés en ASCII pour ce qu'elle n'a pas (JeuDesTextes).
// Ce qui est déjà écrit garde la conversion de son choix. L'écran plein
// terminal, lui, montre les uns et les autres de la même façon.
enum class Textes : unsigned char { DU_JEU, NOTRES };
void ChoisirTextes(Textes textes);

// La partie est finie : l'écran plein terminal rend le terminal comme il
// était et y réécrit son dernier écran (plateau, texte, verdict) ; tout ce qui
// attend part vers le système. Faux si la sortie standard a refusé une
// écriture, maintenant ou plus tôt dans la partie.
bool TerminerConsole();

// Écrit l'image du plateau d'un tour : ses rangées, chacune suivie de '\n'.
void AfficherPlateau(std::string_view image);
