// Les touches du clavier, quand curses tient le terminal : ce que chacune
// donne au jeu, qui lit ses choix comme des octets.
#pragma once

#include <string_view>

// Ce qu'une touche donne quand ce n'est pas un octet pour le jeu.
inline constexpr int TOUCHE_FIN = -1;        // Ctrl-D : l'entrée est finie
inline constexpr int TOUCHE_REDESSINER = -2; // Ctrl-L : tout l'écran à refaire
inline constexpr int TOUCHE_TAILLE = -3;     // le terminal a changé de taille

// L'octet qu'une touche seule donne au jeu quand elle n'est ni une lettre, ni
// un blanc, ni une flèche : un choix illégal, jamais un déplacement.
inline constexpr int OCTET_ILLEGAL = '?';

// La touche lue par curses : `fonction` pour une touche de fonction (KEY_*,
// code rendu par wget_wch avec KEY_CODE_YES), sinon un caractère. Les flèches
// donnent O, N, E et S ; les caractères ASCII restent eux-mêmes (lettres,
// blancs, Entrée) ; toute autre touche donne OCTET_ILLEGAL ; ou l'un des
// TOUCHE_* ci-dessus.
int OctetDeTouche(bool fonction, unsigned code);

// Après un ESC que curses n'a reconnu comme le début d'aucune touche, dit si
// les caractères lus depuis (`apres`, une touche de fonction comptant comme un
// caractère hors de l'ASCII) forment une séquence d'échappement complète : CSI
// (ESC [ paramètres, final de 0x40 à 0x7E), SS3 (ESC O x), ou Alt avec une
// touche (ESC x). Une séquence qu'aucune fiche terminfo ne décrit ne compte
// ainsi que pour une touche, au lieu de jouer ses lettres.
bool SequenceComplete(std::u32string_view apres);
