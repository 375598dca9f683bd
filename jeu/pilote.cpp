#include "jeu/pilote.h"

#include "fantomes/fantomes.h"
#include "jeu/partie.h"
#include "plateau/case.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Ce que « un fantôme peut atteindre » veut dire ici. Un fantôme file tout
// droit et ne change de cap que lorsqu'il bute ; il reste alors sur place ce
// tour-là et tire un nouveau cap au hasard. Le pilote ne connaît le cap d'un
// fantôme que s'il l'a vu bouger au tour précédent, comme un joueur qui
// regarde l'écran ; il ne lit jamais Fantome::direction, qui après un mur est
// un tirage que personne ne voit. Un fantôme vu en mouvement atteint la case
// devant lui si elle est libre, sinon il reste où il est ; un fantôme qui
// vient de sortir de 'F' ou qui n'a pas bougé peut aller sur n'importe quelle
// case libre voisine, ou rester. Un fantôme pas encore entré sort sur 'F' à la
// fin d'une phase et n'atteint ses voisines qu'à la suivante.
//
// Glouto est pris si un fantôme est sur la case où il arrive (avant la phase
// des fantômes) ou y arrive pendant cette phase : la case du coup s doit être
// hors des cases possibles des fantômes après s - 1 et après s phases.

namespace {

constexpr int CASES = LARGEUR * HAUTEUR;

// Les coups, dans l'ordre des caps (EST, NORD, OUEST, SUD), puis rester sur
// place en poussant contre un mur (le coup est joué, Glouto ne bouge pas).
constexpr int ATTENDRE = 4;
constexpr int NB_COUPS = 5;
constexpr std::array<char, 4> LETTRES{'E', 'N', 'O', 'S'};

// Nombre de coups à venir dont les cases sont choisies hors d'atteinte des
// fantômes.
constexpr int HORIZON = 3;
// Après tant de coups sans pastille, les dernières sont gardées (un fantôme
// qui fait les cent pas dans une impasse, Glouto qui l'attend à l'entrée) :
// le pilote tente sa chance, pour que la partie finisse. Il n'évite plus que
// les prises sûres, au coup suivant seulement : la case d'un fantôme, celle où
// va un fantôme de cap connu.
constexpr std::int32_t PATIENCE = 500;

using Ensemble = std::bitset<CASES>;
using Voisins = std::array<std::array<int, 4>, CASES>;
using Menaces = std::array<Ensemble, HORIZON + 1>;

int Indice(Position p)
{
    return p.y * LARGEUR + p.x;
}

// Les quatre voisines de chaque case (bords traversés), dans l'ordre des caps.
const Voisins& TableDesVoisins()
{
    static const Voisins table = [] {
        Voisins t{};
        for (std::int16_t y = 0; y < HAUTEUR; ++y) {
            for (std::int16_t x = 0; x < LARGEUR; ++x) {
                const Position p{x, y};
                t[static_cast<std::size_t>(Indice(p))] = {Indice(Est(p)), Indice(Nord(p)),
                                                          Indice(Ouest(p)), Indice(Sud(p))};
            }
        }
        return t;
    }();
    return table;
}

const std::array<int, 4>& VoisinsDe(int c)
{
    return TableDesVoisins()[static_cast<std::size_t>(c)];
}

// Ce que le pilote lit de la grille.
struct Lecture {
    Ensemble libre;     // cases praticables
    Ensemble pastilles; // cases qui portent une pastille
};

Lecture LireGrille(const Carte& carte)
{
    Lecture lecture;
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        for (std::int16_t x = 0; x < LARGEUR; ++x) {
            const Case c = carte.grille[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const auto i = static_cast<std::size_t>(Indice({x, y}));
            lecture.libre[i] = !EstObstacle(c);
            lecture.pastilles[i] = EstPastille(c);
        }
    }
    return lecture;
}

// Le cap d'un fantôme vu en `avant` puis en `apres` ; AUCUNE s'il n'a pas
// bougé d'une case (ou n'était pas encore là).
Direction CapVu(Position avant, Position apres)
{
    if (EstInvalide(avant) || EstInvalide(apres) || avant == apres) {
        return AUCUNE;
    }
    const std::array<int, 4>& voisins = VoisinsDe(Indice(avant));
    for (Direction d = EST; d <= SUD; ++d) {
        if (voisins[static_cast<std::size_t>(d)] == Indice(apres)) {
            return d;
        }
    }
    return AUCUNE;
}

// Les cases où un fantôme peut se tenir après 0, 1, … HORIZON phases. Chaque
// case porte l'ensemble des caps possibles d'un fantôme qui s'y tient (bit
// AUCUNE : cap inconnu). Avec `audace`, un fantôme de cap inconnu est compté
// sur sa seule case.
Menaces CalculerMenaces(const Carte& carte, const Ensemble& libre,
                        const std::array<Direction, NB_FANTOMES>& caps, bool audace)
{
    using Etats = std::array<std::uint8_t, CASES>;
    constexpr auto INCONNU = static_cast<std::uint8_t>(1U << AUCUNE);
    Etats etats{};
    int aEntrer = 0;
    for (std::size_t i = 0; i < NB_FANTOMES; ++i) {
        const Position p = carte.fantomes[i].pos;
        if (EstSurGrille(p)) {
            etats[static_cast<std::size_t>(Indice(p))] |= static_cast<std::uint8_t>(1U << caps[i]);
        } else {
            ++aEntrer;
        }
    }
    const Position generateur = TrouverCase(carte, GENERATEUR_FANTOME);

    Menaces menaces{};
    for (std::size_t c = 0; c < CASES; ++c) {
        menaces[0][c] = etats[c] != 0;
    }
    for (std::size_t phase = 1; phase <= HORIZON; ++phase) {
        Etats suivants{};
        for (std::size_t c = 0; c < CASES; ++c) {
            if (etats[c] == 0) {
                continue;
            }
            if (audace && (etats[c] & INCONNU) != 0) {
                suivants[c] |= INCONNU;
            }
            const std::uint8_t possibles = audace ? etats[c] & ~INCONNU : etats[c];
            const std::array<int, 4>& voisins = VoisinsDe(static_cast<int>(c));
            for (std::size_t d = 0; d < 4; ++d) {
                if ((possibles & ((1U << d) | INCONNU)) == 0) {
                    continue;
                }
                const auto v = static_cast<std::size_t>(voisins[d]);
                if (libre[v]) {
                    suivants[v] |= static_cast<std::uint8_t>(1U << d);
                } else {
                    suivants[c] |= INCONNU;
                }
            }
        }
        if (static_cast<std::size_t>(aEntrer) >= phase && EstSurGrille(generateur)) {
            suivants[static_cast<std::size_t>(Indice(generateur))] |= INCONNU;
        }
        etats = suivants;
        for (std::size_t c = 0; c < CASES; ++c) {
            menaces[phase][c] = etats[c] != 0;
        }
    }
    return menaces;
}

// Glouto peut rester sur place s'il a un mur à pousser.
bool PeutAttendre(const Ensemble& libre, int c)
{
    for (const int v : VoisinsDe(c)) {
        if (!libre[static_cast<std::size_t>(v)]) {
            return true;
        }
    }
    return false;
}

// La case où mène le coup depuis c ; -1 s'il ne peut pas être joué.
int Destination(const Ensemble& libre, int c, int coup)
{
    if (coup == ATTENDRE) {
        return PeutAttendre(libre, c) ? c : -1;
    }
    const int v = VoisinsDe(c)[static_cast<std::size_t>(coup)];
    return libre[static_cast<std::size_t>(v)] ? v : -1;
}

// Quand aucun coup n'est sûr : le coup qui a le moins de chances d'être pris.
// Un fantôme de cap connu prend à coup sûr la case où il est et celle où il va ;
// un fantôme de cap inconnu prend sa case, et chacune de ses quatre issues
// compte pour un quart (rester sur place quand elle est murée).
int MoinsRisque(const Carte& carte, const Ensemble& libre,
                const std::array<Direction, NB_FANTOMES>& caps, int depart)
{
    std::array<int, CASES> risque{};
    for (std::size_t i = 0; i < NB_FANTOMES; ++i) {
        const Position p = carte.fantomes[i].pos;
        if (!EstSurGrille(p)) {
            continue;
        }
        const int g = Indice(p);
        risque[static_cast<std::size_t>(g)] += 8;
        for (Direction d = EST; d <= SUD; ++d) {
            if (caps[i] != AUCUNE && caps[i] != d) {
                continue;
            }
            const int v = VoisinsDe(g)[static_cast<std::size_t>(d)];
            const int cible = libre[static_cast<std::size_t>(v)] ? v : g;
            risque[static_cast<std::size_t>(cible)] += caps[i] == AUCUNE ? 1 : 4;
        }
    }
    int meilleur = -1;
    int moindre = 0;
    for (int coup = 0; coup < NB_COUPS; ++coup) {
        const int n = Destination(libre, depart, coup);
        if (n >= 0 && (meilleur < 0 || risque[static_cast<std::size_t>(n)] < moindre)) {
            meilleur = coup;
            moindre = risque[static_cast<std::size_t>(n)];
        }
    }
    return meilleur < 0 ? EST : meilleur;
}

// Le premier coup d'un plus court chemin vers la pastille la plus proche dont
// les `horizon` premiers pas évitent les fantômes ; au-delà, le chemin les
// contourne s'il le peut, sinon passe outre (ils auront bougé, et le pilote
// choisit à nouveau à chaque coup). S'il n'y en a pas, le coup qui garde
// Glouto en vie le plus longtemps, avec le plus de cases où aller ; -1 si
// aucun premier coup n'est sûr.
int Chercher(const Lecture& lecture, const Menaces& menaces, int horizon, int depart)
{
    using Premiers = std::array<int, CASES>;
    std::vector<int> couche{depart};
    Premiers premier{};
    premier.fill(-1);
    for (int pas = 1; pas <= horizon; ++pas) {
        const Ensemble danger =
            menaces[static_cast<std::size_t>(pas - 1)] | menaces[static_cast<std::size_t>(pas)];
        Premiers marque{};
        marque.fill(-1);
        std::vector<int> suivante;
        for (const int c : couche) {
            for (int coup = 0; coup < NB_COUPS; ++coup) {
                const int n = Destination(lecture.libre, c, coup);
                if (n < 0 || danger[static_cast<std::size_t>(n)] ||
                    marque[static_cast<std::size_t>(n)] >= 0) {
                    continue;
                }
                const int premierCoup = pas == 1 ? coup : premier[static_cast<std::size_t>(c)];
                marque[static_cast<std::size_t>(n)] = premierCoup;
                if (lecture.pastilles[static_cast<std::size_t>(n)]) {
                    return premierCoup;
                }
                suivante.push_back(n);
            }
        }
        if (suivante.empty()) {
            if (pas == 1) {
                return -1;
            }
            // Le premier coup qui mène au plus de cases sûres au dernier pas possible.
            std::array<int, NB_COUPS> nombre{};
            for (const int c : couche) {
                ++nombre[static_cast<std::size_t>(premier[static_cast<std::size_t>(c)])];
            }
            int meilleur = 0;
            for (int coup = 1; coup < NB_COUPS; ++coup) {
                if (nombre[static_cast<std::size_t>(coup)] >
                    nombre[static_cast<std::size_t>(meilleur)]) {
                    meilleur = coup;
                }
            }
            return meilleur;
        }
        couche = std::move(suivante);
        premier = marque;
    }

    // Au-delà de l'horizon, un parcours en largeur depuis la dernière couche,
    // d'abord autour des cases où les fantômes peuvent être d'ici là (une
    // pastille derrière un fantôme, au fond d'un couloir, attend qu'il en
    // sorte : d'autres sont peut-être libres), puis à travers elles.
    Ensemble zone;
    for (int phase = 0; phase <= horizon; ++phase) {
        zone |= menaces[static_cast<std::size_t>(phase)];
    }
    for (const bool aTravers : {false, true}) {
        Premiers parcours = premier;
        std::vector<int> file = couche;
        for (std::size_t lu = 0; lu < file.size(); ++lu) {
            const int c = file[lu];
            for (const int v : VoisinsDe(c)) {
                const auto n = static_cast<std::size_t>(v);
                if (!lecture.libre[n] || parcours[n] >= 0 || (zone[n] && !aTravers)) {
                    continue;
                }
                parcours[n] = parcours[static_cast<std::size_t>(c)];
                if (lecture.pastilles[n]) {
                    return parcours[n];
                }
                file.push_back(v);
            }
        }
    }
    // Plus aucune pastille atteignable : rester en vie.
    return premier[static_cast<std::size_t>(couche.front())];
}

// La lettre qui joue le coup depuis c : rester sur place, c'est pousser
// contre un mur voisin.
char Lettre(const Ensemble& libre, int c, int coup)
{
    if (coup != ATTENDRE) {
        return LETTRES[static_cast<std::size_t>(coup)];
    }
    const std::array<int, 4>& voisins = VoisinsDe(c);
    for (std::size_t d = 0; d < 4; ++d) {
        if (!libre[static_cast<std::size_t>(voisins[d])]) {
            return LETTRES[d];
        }
    }
    return LETTRES[0];
}

} // namespace

char ChoisirCoup(Pilote& pilote, const Carte& carte)
{
    std::array<Direction, NB_FANTOMES> caps{};
    for (std::size_t i = 0; i < NB_FANTOMES; ++i) {
        caps[i] = CapVu(pilote.fantomesVus[i], carte.fantomes[i].pos);
        pilote.fantomesVus[i] = carte.fantomes[i].pos;
    }
    if (carte.glouto.points != pilote.pointsVus) {
        pilote.pointsVus = carte.glouto.points;
        pilote.coupsSansPastille = 0;
    } else {
        ++pilote.coupsSansPastille;
    }
    if (!EstSurGrille(carte.glouto.pos)) {
        return LETTRES[0];
    }

    const Lecture lecture = LireGrille(carte);
    const bool audace = pilote.coupsSansPastille > PATIENCE;
    const Menaces menaces = CalculerMenaces(carte, lecture.libre, caps, audace);
    const int depart = Indice(carte.glouto.pos);
    const int horizon = audace ? 1 : HORIZON;
    int coup = Chercher(lecture, menaces, horizon, depart);
    if (coup < 0) {
        coup = MoinsRisque(carte, lecture.libre, caps, depart);
    }
    return Lettre(lecture.libre, depart, coup);
}

PartiePilotee JouerAuPilote(Carte& carte, std::int32_t coupsMax, std::string* lettres)
{
    Pilote pilote;
    PartiePilotee partie;
    // Comme JouerPartie : le premier tour fait entrer un fantôme avant tout choix,
    // et la partie finie se constate avant le choix suivant.
    if (carte.valide) {
        DeplacerFantomes(carte);
    }
    while (carte.glouto.vivant && !carte.glouto.gagne && partie.coups < coupsMax) {
        const char coup = ChoisirCoup(pilote, carte);
        if (lettres != nullptr) {
            lettres->push_back(coup);
        }
        TraiterChoix(carte, coup);
        ++partie.coups;
        if (carte.valide) {
            DeplacerFantomes(carte);
        }
    }
    partie.gagnee = carte.glouto.gagne;
    partie.prise = !carte.glouto.vivant;
    partie.points = carte.glouto.points;
    return partie;
}
