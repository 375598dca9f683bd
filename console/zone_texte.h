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
// suivie d'un '\n' ne laisse pas de ligne vide derrière elle. Seules les
// lignes rendues sont découpées : le coût ne dépend que de leur nombre et de
// la longueur des dernières lignes du texte.
std::vector<std::string_view> DernieresLignes(std::string_view texte, std::size_t largeur,
                                              std::size_t hauteur);

// Le texte qui suit la dernière touche lue (à la position `derniereTouche`) :
// le verdict, précédé d'un saut de ligne quand la touche n'a pas fini sa
// ligne, comme Entrée l'aurait fait.
std::string TexteApresTouche(std::string_view texte, std::size_t derniereTouche);

// Le dernier écran d'une partie, écrit sur l'écran principal du terminal
// quand curses l'a rendu : les rangées du plateau (`image`, chacune suivie de
// '\n'), puis le texte écrit dessous, chaque ligne finie par '\n' ; la ligne
// du curseur n'est écrite que si elle n'est pas vide. La dernière touche lue
// finit sa ligne (voir TexteApresTouche). Plus de `hauteur` lignes : la
// première (le score) reste, suivie des dernières seulement.
std::string TexteEcranFinal(std::string_view image, std::string_view texte,
                            std::size_t derniereTouche, std::size_t largeur, std::size_t hauteur);

// Ce qui reste à garder de `texte` quand il devient trop long : sa première
// ligne (le score), puis ses `hauteur` dernières lignes à `largeur` colonnes.
// Rend où couper : les octets de `debut` à `fin` partent, le reste se découpe
// en lignes comme avant.
struct Coupe {
    std::size_t debut = 0;
    std::size_t fin = 0;
};
Coupe CoupeDuTexte(std::string_view texte, std::size_t largeur, std::size_t hauteur);

// Le message d'un terminal trop petit, en lignes d'au plus `largeur` octets
// (Windows-1252) et au plus `hauteur` lignes : la taille qu'il faut et la
// touche pour partir, ou, s'il n'y a pas la place, la taille seule (78×23),
// coupée seulement quand même elle ne tient pas.
std::vector<std::string> MessageTaille(std::size_t largeur, std::size_t hauteur);
