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
//    l'attente d'une touche. L'écran virtuel (OuvrirEcranVirtuel) est lui
//    aussi dans ce mode, sans clavier.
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
// plein terminal, l'attente suit les signaux, la taille, Ctrl-L, Ctrl-Z et
// le premier plan comme toute lecture (le temps passé suspendu compte dans
// le délai) ; une touche commencée (une flèche coupée) attend sa suite à
// l'appel suivant. Lit la console elle-même, même quand std::cin a été
// remplacé. Sur l'écran virtuel, sans clavier : AUCUNE_TOUCHE aussitôt
// (-1 sans délai). Pour le rythme d'une démo ou d'une partie revue.
int AttendreTouche(int delaiMs);

// Un bandeau (texte en Windows-1252, une ligne) sur la dernière ligne de
// l'écran plein terminal, en vidéo inverse, hors du texte du jeu et du dernier
// écran réécrit à la fin : « Démo : une touche l'arrête ». Le texte du jeu
// perd cette ligne tant que le bandeau est là ; quand le terminal n'a que les
// lignes du plateau et de son texte (78 × 23), le bandeau se pose à droite du
// score. Il se montre à la prochaine attente d'une touche. Vide : plus de
// bandeau. En mode ligne, rien.
void AfficherBandeau(std::string_view texte);

// Tant que `oui` : Ctrl-C (SIGINT) pendant AttendreTouche ou la lecture
// d'une touche finit l'attente comme la fin de l'entrée (-1) au lieu de tuer
// le programme, qui va alors à sa fin normale (une démo arrêtée par Ctrl-C
// finit avec le statut 0) ; un Ctrl-C arrivé entre deux lectures compte pour
// la suivante. En mode ligne aussi, quand l'entrée est un terminal. Un
// SIGINT reçu ignoré (nohup) le reste. Les autres signaux de fin tuent
// toujours.
void InterruptionCommeTouche(bool oui);

// Un écran plein terminal sans terminal, pour enregistrer ce qu'il montre :
// curses écrit pour un terminal `terminal` (terminfo) de `colonnes` ×
// `lignes` dans une mémoire au lieu de la sortie standard, avec le même
// dessin (plateau, couleurs, texte du jeu, bandeau) ; rien n'est lu du
// clavier (les touches viennent de qui remplace std::cin), aucun signal
// n'est pris, le terminal du programme n'est jamais touché. À appeler au
// lieu d'ouvrir l'écran du terminal, avant le premier plateau (console
// installée, écran du terminal pas ouvert) : le plateau et le texte du jeu
// vont ensuite à lui ; ses lignes d'erreur restent sur la sortie d'erreur.
// Rappelée, elle ferme l'écran virtuel d'avant et en ouvre un neuf.
// TerminerConsole le ferme sans rien écrire. Faux si curses ne démarre pas
// (fiche inconnue, ou qui ne sait pas placer le curseur et effacer l'écran).
bool OuvrirEcranVirtuel(std::string_view terminal, int colonnes, int lignes);

// Les octets que l'écran virtuel a écrits depuis la dernière fois (ce qu'un
// terminal aurait reçu), après avoir envoyé ce qui a changé (comme le fait
// l'attente d'une touche sur l'écran du terminal) : le premier appel rend le
// démarrage et tout l'écran, les suivants ce qui a changé. Vide sans écran
// virtuel.
std::string OctetsEcranVirtuel();

// La partie est finie : l'écran plein terminal rend le terminal comme il
// était et y réécrit son dernier écran (plateau, texte, verdict) ; tout ce qui
// attend part vers le système. Faux si la sortie standard a refusé une
// écriture, maintenant ou plus tôt dans la partie.
bool TerminerConsole();

// Écrit l'image du plateau d'un tour : ses rangées, chacune suivie de '\n'.
void AfficherPlateau(std::string_view image);
