/*
 * Reads an unsigned decimal strictly: the characters are checked first, then from_chars parses
 * them and the range is tested.
 */
#include "systeme/nombres.h"

#include <algorithm>
#include <charconv>
#include <system_error>

bool LireNombre(std::string_view texte, std::uint64_t maximum, std::uint64_t& nombre)
{
    // Twenty digits is the length of the largest uint64 value; a 20-digit text above it makes
    // from_chars report out of range, which is refused below.
    if (texte.empty() || texte.size() > 20 ||
        !std::all_of(texte.begin(), texte.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    std::uint64_t lu = 0;
    const char* fin = texte.data() + texte.size();
    const auto [reste, erreur] = std::from_chars(texte.data(), fin, lu);
    if (erreur != std::errc{} || reste != fin || lu > maximum) {
        return false;
    }
    nombre = lu;
    return true;
}
