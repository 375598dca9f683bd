// Le texte sous le plateau quand curses tient le terminal : score, menu,
// invites, choix illégaux, verdict. Le texte écrit depuis le dernier plateau
// est découpé en lignes de la largeur du terminal ; seules les dernières
// tiennent sous le plateau, qui, lui, ne bouge jamais.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Les `hauteur` dernières lignes de `texte` coupé à `largeur` colonnes (un
// octet par colonne ; '\n' finit une ligne). La dernière est celle du
// curseur, qui se tient à sa fin : elle a toujours moins de `largeur` octets,
// et elle est vide quand le texte finit par un saut de ligne. Une ligne pleine
// suivie d'un '\n' ne laisse pas de ligne vide derrière elle.
std::vector<std::string_view> DernieresLignes(std::string_view texte, std::size_t largeur,
                                              std::size_t hauteur);

// Le dernier écran d'une partie, écrit sur l'écran principal du terminal
// quand curses l'a rendu : les rangées du plateau (`image`, chacune suivie de
// '\n'), puis au plus les `hauteur` dernières lignes du texte écrit dessous,
// chacune finie par '\n' ; la ligne du curseur n'est écrite que si elle n'est
// pas vide. La dernière touche lue (à la position `derniereTouche` du texte)
// finit sa ligne, comme Entrée l'aurait fait : le verdict qui la suit commence
// une ligne à lui.
std::string TexteEcranFinal(std::string_view image, std::string_view texte,
                            std::size_t derniereTouche, std::size_t largeur, std::size_t hauteur);
