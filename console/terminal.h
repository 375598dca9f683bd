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

// Le mode de la console, un seul état, que seule la console change :
//  - LIGNE : les flux standard sur leurs descripteurs (console/ligne.h) ;
//    vers un fichier ou un tube, les octets du jeu tels quels ; vers un
//    terminal que curses ne tient pas, convertis, lettres validées par
//    Entrée. C'est aussi le mode d'avant InstallerConsole.
//  - ECRAN_A_VENIR : l'entrée et la sortie sont un terminal que curses sait
//    tenir ; l'écran plein terminal s'ouvre au premier plateau
//    (AfficherPlateau). Ce qui précède (aide, erreurs du chargement) s'écrit
//    en lignes.
//  - ECRAN : l'écran plein terminal est ouvert (console/ecran.h) : le texte
//    du jeu s'écrit sous le plateau, les touches sont lues une à une, sans
//    Entrée ; suspension, changement de taille et Ctrl-L sont suivis pendant
//    l'attente d'une touche.
//  - FERMEE : TerminerConsole a rendu le terminal ; tout s'écrit en lignes.
// std::cin lit la console dans tous les modes (le même tampon du début à la
// fin) : un programme peut l'envelopper (enregistrer les touches lues) ou le
// remplacer le temps d'une partie (une démo, une partie revue).
enum class ModeConsole : unsigned char { LIGNE, ECRAN_A_VENIR, ECRAN, FERMEE };
ModeConsole ModeDeLaConsole();

// Vrai quand la partie se montre sur l'écran plein terminal (ouvert ou à
// venir) : le jeu peut y montrer ce qu'un transcript n'a pas (la fin tout
// de suite, la graine, un bandeau).
bool ConsoleEnEcran();

// Ce que rend AttendreTouche quand le délai passe sans touche.
inline constexpr int AUCUNE_TOUCHE = -3;

// Montre où en est la partie (tout ce qui attend part vers l'écran), puis
// attend une touche au plus `delaiMs` millisecondes (-1 : sans fin). Rend
// l'octet qu'elle donne au jeu (une flèche donne sa lettre), -1 quand
// l'entrée est finie (Ctrl-D, fin de fichier), ou AUCUNE_TOUCHE. Sur l'écran
// plein terminal, l'attente suit les signaux, la taille et Ctrl-L comme
// toute lecture. Pour le rythme d'une démo ou d'une partie revue.
int AttendreTouche(int delaiMs);

// Un bandeau (texte en Windows-1252, une ligne) sur la dernière ligne de
// l'écran plein terminal, hors du texte du jeu et du dernier écran réécrit à
// la fin : « Démo : une touche l'arrête ». Vide : plus de bandeau. En mode
// ligne, rien.
void AfficherBandeau(std::string_view texte);

// Un écran plein terminal sans terminal, pour enregistrer ce qu'il montre :
// curses écrit pour un terminal `terminal` (terminfo) de `colonnes` ×
// `lignes` dans une mémoire au lieu de la sortie standard ; rien n'est lu du
// clavier (les touches viennent de qui remplace std::cin). À appeler au
// lieu d'ouvrir l'écran du terminal, avant le premier plateau ; faux si
// curses ne démarre pas.
bool OuvrirEcranVirtuel(std::string_view terminal, int colonnes, int lignes);

// Les octets que l'écran virtuel a écrits depuis la dernière fois (ce qu'un
// terminal aurait reçu), après avoir envoyé ce qui a changé.
std::string OctetsEcranVirtuel();

// La partie est finie : l'écran plein terminal rend le terminal comme il
// était et y réécrit son dernier écran (plateau, texte, verdict) ; tout ce qui
// attend part vers le système. Faux si la sortie standard a refusé une
// écriture, maintenant ou plus tôt dans la partie.
bool TerminerConsole();

// Écrit l'image du plateau d'un tour : ses rangées, chacune suivie de '\n'.
void AfficherPlateau(std::string_view image);
