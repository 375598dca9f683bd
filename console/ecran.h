// L'écran plein terminal, tenu par curses (ncursesw) : le plateau sur les
// rangées 0 à 20, le texte du jeu dessous (disposé comme le dit
// console/zone_texte.h), le curseur après l'invite. Le jeu
// donne ce que montre chaque case et le texte qu'il écrit ; l'écran décide de
// ce qu'il faut envoyer au terminal, seulement ce qui a changé, d'une seule
// écriture, quand le jeu attend une touche.
//
// L'écran suit le terminal : nouvelle taille, Ctrl-L, Ctrl-Z puis fg ;
// Ctrl-C, SIGTERM, SIGHUP et SIGQUIT rendent le terminal avant que le
// programme ne meure du signal. Trop petit pour le plateau et son texte, il
// montre à la place une ligne qui dit la taille qu'il faut, et attend.
#pragma once

#include <string>
#include <string_view>

// Vrai quand l'entrée et la sortie standard sont un terminal dont la fiche
// terminfo (TERM) sait placer le curseur et effacer l'écran.
bool EcranPossible();

// Démarre curses sur l'écran alternatif du terminal ; faux s'il ne démarre pas.
bool OuvrirEcran();

// Le plateau d'un tour : 21 rangées de 78 octets, chacune suivie de '\n'. Le
// texte écrit sous l'ancien plateau disparaît, sauf ce qui n'a pas encore été
// montré (des tours tapés d'avance).
void EcranPlateau(std::string_view image);

// Ajoute du texte sous le plateau.
void EcranTexte(std::string_view octets);

// La phrase que le jeu répète à chaque refus (voir PhraseRepetee).
void EcranPhraseRepetee(std::string_view avant, std::string_view apres, std::string_view fin);

// Le plateau de l'écran de fin (voir AfficherPlateauDeFin) : `rangee` reste en
// vue ; le texte écrit ensuite s'y montre en entier.
void EcranPlateauDeFin(std::string_view image, int rangee);

// L'invite qui ferme l'écran de fin (voir AfficherInviteDeFin).
void EcranInviteDeFin(std::string_view texte);

// Envoie ce qui a changé à l'écran, puis attend une touche : rend l'octet
// qu'elle donne au jeu, ou -1 quand l'entrée est finie (Ctrl-D, terminal
// perdu).
int EcranLireOctet();

// Comme EcranLireOctet, mais au plus `delaiMs` millisecondes (-1 : sans
// fin) : rend AUCUNE_TOUCHE (console/terminal.h) si rien n'est venu.
int EcranAttendreTouche(int delaiMs);

// Le bandeau de la dernière ligne (voir AfficherBandeau), vide pour l'ôter ;
// il se montre au prochain envoi. Quand le terminal n'a pas de ligne de plus
// que le plateau et son texte, il se pose à droite du score.
void EcranBandeau(std::string_view texte);

// L'écran virtuel (voir OuvrirEcranVirtuel) : le même écran, dessiné de la
// même façon, mais curses écrit pour le terminal `terminal` (terminfo) de
// `colonnes` × `lignes` dans une mémoire ; ni clavier (une lecture rend la
// fin de l'entrée, une attente AUCUNE_TOUCHE aussitôt), ni signaux, ni
// secours. Un écran virtuel déjà ouvert est d'abord fermé ; faux si l'écran
// du terminal est ouvert, ou si curses ne démarre pas (fiche inconnue, ou
// qui ne sait pas placer le curseur et effacer l'écran).
bool OuvrirEcranEnMemoire(const std::string& terminal, int colonnes, int lignes);
bool EcranEnMemoire();

// Envoie ce qui a changé et rend les octets que curses a écrits depuis la
// dernière fois.
std::string OctetsEcranEnMemoire();

// Ferme l'écran virtuel ; ce qu'il n'a pas rendu est perdu.
void FermerEcranEnMemoire();

// Rend le terminal comme il était avant curses ; rend le dernier écran (le
// plateau et le texte qui se voyait dessous), à écrire ensuite sur l'écran
// principal. L'écran virtuel est fermé, sans dernier écran.
std::string FermerEcran();
