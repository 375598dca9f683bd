// L'écran plein terminal, tenu par curses (ncursesw) : le plateau sur les
// rangées 0 à 20, le texte du jeu dessous, le curseur après l'invite. Le jeu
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
// texte écrit sous l'ancien plateau disparaît.
void EcranPlateau(std::string_view image);

// Ajoute du texte sous le plateau.
void EcranTexte(std::string_view octets);

// Envoie ce qui a changé à l'écran, puis attend une touche : rend l'octet
// qu'elle donne au jeu, ou -1 quand l'entrée est finie (Ctrl-D, terminal
// perdu).
int EcranLireOctet();

// Comme EcranLireOctet, mais au plus `delaiMs` millisecondes (-1 : sans
// fin) : rend AUCUNE_TOUCHE (console/terminal.h) si rien n'est venu.
int EcranAttendreTouche(int delaiMs);

// Le bandeau de la dernière ligne (voir AfficherBandeau), vide pour l'ôter.
void EcranBandeau(std::string_view texte);

// Rend le terminal comme il était avant curses ; rend le dernier écran (le
// plateau et le texte qui se voyait dessous), à écrire ensuite sur l'écran
// principal.
std::string FermerEcran();
