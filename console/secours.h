// Le terminal rendu même quand le programme plante. Pendant que l'écran plein
// terminal est ouvert, un plantage (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// std::terminate) remet les modes d'avant curses et écrit des octets préparés
// d'avance (quitter l'écran alternatif, attributs, zone de défilement,
// curseur, pavé numérique), par des appels sûrs dans un gestionnaire de
// signal seulement, puis le programme meurt du même signal, comme sans
// gestionnaire (statut, fichier core). Un débordement de la pile aussi : le
// gestionnaire a sa propre pile.
#pragma once

#include <string_view>
#include <termios.h>

// Arme le secours pour le terminal `fd`, dont les modes d'avant curses sont
// `modes` ; `octets` rendent son écran. Rappelée avec d'autres octets (une
// nouvelle taille), elle ne fait que les remplacer.
void ArmerSecours(int fd, const termios& modes, std::string_view octets);

// Le terminal est rendu normalement : rend à chaque signal et à
// std::terminate ce qu'ils faisaient avant.
void DesarmerSecours();
