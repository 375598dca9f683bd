/*
 * Gives the four neighbours of a cell on a grid whose edges wrap to the opposite edge, and tests
 * adjacency by comparing a cell with each of them; any off-grid input yields POSITION_INVALIDE or
 * false.
 */
#include "plateau/position.h"

Position Est(Position p)
{
    if (!EstSurGrille(p)) {
        return POSITION_INVALIDE;
    }
    // At the east edge, x = 77 gives (77 + 1) % 78 = 0, the first column.
    return {static_cast<std::int16_t>((p.x + 1) % LARGEUR), p.y};
}

Position Nord(Position p)
{
    if (!EstSurGrille(p)) {
        return POSITION_INVALIDE;
    }
    return {p.x, static_cast<std::int16_t>(p.y == 0 ? HAUTEUR - 1 : p.y - 1)};
}

Position Ouest(Position p)
{
    if (!EstSurGrille(p)) {
        return POSITION_INVALIDE;
    }
    return {static_cast<std::int16_t>(p.x == 0 ? LARGEUR - 1 : p.x - 1), p.y};
}

Position Sud(Position p)
{
    if (!EstSurGrille(p)) {
        return POSITION_INVALIDE;
    }
    return {p.x, static_cast<std::int16_t>((p.y + 1) % HAUTEUR)};
}

bool EstVoisin(Position cible, Position origine)
{
    if (!EstSurGrille(cible) || !EstSurGrille(origine)) {
        return false;
    }
    return cible == Est(origine) || cible == Nord(origine) || cible == Ouest(origine) ||
           cible == Sud(origine);
}
