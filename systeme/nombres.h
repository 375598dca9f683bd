// Les nombres écrits en décimal, lus de la même façon partout : options de
// la ligne de commande, numéros de niveau, fichiers des scores et des
// parties.
#pragma once

#include <cstdint>
#include <string_view>

// Un nombre décimal sans signe écrit en entier : des chiffres seuls (ni
// blanc, ni signe, ni reste, des zéros devant admis), 20 au plus, au plus
// `maximum`. Faux sinon, `nombre` alors inchangé.
bool LireNombre(std::string_view texte, std::uint64_t maximum, std::uint64_t& nombre);
