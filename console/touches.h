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
inline constexpr int TOUCHE_AUCUNE = -3;     // la suite d'une séquence déjà comptée : rien

// L'octet qu'une touche donne au jeu quand elle n'est ni un caractère ASCII
// ni une flèche : un choix illégal, jamais un déplacement.
inline constexpr int OCTET_ILLEGAL = '?';

// Une séquence d'échappement n'est jamais gardée au-delà : plus longue, elle
// compte pour une touche illégale dès ses SEQUENCE_MAX premiers octets, et le
// reste de ses octets est pris à mesure qu'il arrive, sans rien donner.
inline constexpr std::size_t SEQUENCE_MAX = 32;

// La première touche des octets reçus : combien d'octets elle prend, et ce
// qu'elle donne ; une longueur nulle quand il faut attendre la suite.
struct Touche {
    std::size_t longueur = 0;
    int octet = 0;
};

// Ce que le découpage garde d'un appel à l'autre.
struct EtatTouches {
    // Une séquence CSI plus longue que SEQUENCE_MAX a donné sa touche ; ses
    // octets suivants (paramètres, intermédiaires, puis l'octet final) ne
    // donnent rien. Un autre octet la finit et commence la touche suivante ;
    // si rien n'arrive pendant le délai d'une liaison lente, elle est finie
    // aussi (le lecteur remet alors ce champ à faux).
    bool resteDeSequence = false;
};

// Découpe la première touche de `octets` (non vide) :
//  - un caractère ASCII reste lui-même (lettres, blancs, Entrée, ESC seul),
//    sauf Ctrl-D et Ctrl-L qui donnent TOUCHE_FIN et TOUCHE_REDESSINER ;
//  - les flèches, sous leurs deux formes (ESC O A et ESC [ A, avec ou sans
//    paramètres comme ESC [ 1 ; 5 A), donnent N, S, E et O ; ESC O M (Entrée
//    du pavé numérique) un saut de ligne ;
//  - toute autre séquence d'échappement donne un seul OCTET_ILLEGAL, quelle
//    que soit sa longueur : CSI (ESC [, paramètres, intermédiaires, octet
//    final), les touches F1 à F5 de la console Linux (ESC [ [ A à E), les
//    touches de rxvt avec Maj (ESC [ 2 $), SS3 (ESC O x), Maj-Tab de la
//    console Linux (ESC Tab), Alt avec une touche (ESC x) ;
//  - un caractère hors de l'ASCII donne un seul OCTET_ILLEGAL ;
//  - en UTF-8 (`utf8`), un octet qui ne fait pas partie d'un caractère valide
//    est à lui seul une touche illégale, et la suivante commence à l'octet
//    d'après ; dans un jeu de caractères d'un octet, chaque octet est une touche.
// Une séquence ou un caractère commencé attend sa suite (longueur nulle),
// sauf quand `fin` dit que rien d'autre n'arrivera : ce qui est là compte alors
// tel quel (ESC seul, séquence coupée illégale, octet UTF-8 isolé illégal).
// Les octets d'une séquence trop longue après sa touche donnent TOUCHE_AUCUNE.
Touche DecouperTouche(EtatTouches& etat, std::string_view octets, bool utf8, bool fin);
