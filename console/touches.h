// Les touches du clavier, quand l'écran plein terminal tient le terminal : le
// jeu lit lui-même les octets que le terminal envoie et les découpe en
// touches ; chacune donne au jeu un octet (il lit ses choix comme des octets)
// ou une commande de l'écran.
#pragma once

#include <cstddef>
#include <string_view>

// Ce qu'une touche donne quand ce n'est pas un octet pour le jeu.
inline constexpr int TOUCHE_FIN = -1;        // Ctrl-D : l'entrée est finie
inline constexpr int TOUCHE_REDESSINER = -2; // Ctrl-L : tout l'écran à refaire

// L'octet qu'une touche donne au jeu quand elle n'est ni un caractère ASCII
// ni une flèche : un choix illégal, jamais un déplacement.
inline constexpr int OCTET_ILLEGAL = '?';

// Une séquence d'échappement plus longue n'en est pas une : elle s'arrête là.
inline constexpr std::size_t SEQUENCE_MAX = 32;

// La première touche des octets reçus : combien d'octets elle prend, et ce
// qu'elle donne ; une longueur nulle quand il faut attendre la suite.
struct Touche {
    std::size_t longueur = 0;
    int octet = 0;
};

// Découpe la première touche de `octets` (non vide) :
//  - un caractère ASCII reste lui-même (lettres, blancs, Entrée, ESC seul),
//    sauf Ctrl-D et Ctrl-L qui donnent TOUCHE_FIN et TOUCHE_REDESSINER ;
//  - les flèches, sous leurs deux formes (ESC O A et ESC [ A, avec ou sans
//    paramètres comme ESC [ 1 ; 5 A), donnent N, S, E et O ; ESC O M (Entrée
//    du pavé numérique) un saut de ligne ;
//  - toute autre séquence d'échappement (CSI, SS3, Alt avec une touche) et
//    tout caractère hors de l'ASCII donnent un seul OCTET_ILLEGAL ;
//  - en UTF-8 (`utf8`), un octet qui ne fait pas partie d'un caractère valide
//    est à lui seul une touche illégale, et la suivante commence à l'octet
//    d'après ; dans un jeu de caractères d'un octet, chaque octet est une touche.
// Une séquence ou un caractère commencé attend sa suite (longueur nulle),
// sauf quand `fin` dit que rien d'autre n'arrivera : ce qui est là compte alors
// tel quel (ESC seul, séquence coupée illégale, octet UTF-8 isolé illégal).
Touche DecouperTouche(std::string_view octets, bool utf8, bool fin);
