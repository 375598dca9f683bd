#include "console/touches.h"

#include <curses.h>

namespace {

constexpr unsigned CTRL_D = 4;
constexpr unsigned CTRL_L = 12;

} // namespace

int OctetDeTouche(bool fonction, unsigned code)
{
    if (fonction) {
        switch (code) {
        case KEY_LEFT:
            return 'O';
        case KEY_UP:
            return 'N';
        case KEY_RIGHT:
            return 'E';
        case KEY_DOWN:
            return 'S';
        case KEY_ENTER:
            return '\n';
        case KEY_RESIZE:
            return TOUCHE_TAILLE;
        default:
            return OCTET_ILLEGAL;
        }
    }
    if (code == CTRL_D) {
        return TOUCHE_FIN;
    }
    if (code == CTRL_L) {
        return TOUCHE_REDESSINER;
    }
    if (code < 0x80) {
        return static_cast<int>(code);
    }
    return OCTET_ILLEGAL;
}

bool SequenceComplete(std::u32string_view apres)
{
    if (apres.empty()) {
        return false;
    }
    if (apres.front() == U'[') {
        if (apres.size() == 1) {
            return false;
        }
        // Paramètres et intermédiaires de 0x20 à 0x3F ; tout autre caractère
        // la termine (l'octet final, ou un caractère qui n'en est pas).
        const char32_t dernier = apres.back();
        return dernier < 0x20 || dernier > 0x3F;
    }
    if (apres.front() == U'O') {
        return apres.size() == 2;
    }
    return true;
}
