#include "jeu/partie.h"
#include "outils.h"

#include <gtest/gtest.h>

namespace {

const std::string INVITE = "Votre choix: ";
const std::string ILLEGAL = "Choix ill\xE9gal, recommencez: ";

TEST(Partie, LireChoix)
{
    struct Cas {
        std::string entree;
        char choix;
        std::string sortie;
        std::string reste; // ce qui n'a pas été lu
    };
    const Cas cas[] = {
        {"n\n", 'N', INVITE, "\n"},
        {"  \t\r\n\v\fS", 'S', INVITE, ""},
        {"eo", 'E', INVITE, "o"},
        {"q", 'Q', INVITE, ""},
        {"x1\xE9n", 'N', INVITE + ILLEGAL + ILLEGAL + ILLEGAL, ""},
        // Fin de l'entrée : on passe à la ligne et on quitte.
        {"", 'Q', INVITE + "\n", ""},
        {"zz \n", 'Q', INVITE + ILLEGAL + ILLEGAL + "\n", ""},
    };
    for (const Cas& c : cas) {
        FluxDetournes flux(c.entree);
        EXPECT_EQ(LireChoix(), c.choix) << c.entree;
        EXPECT_EQ(flux.sortie.str(), c.sortie) << c.entree;
        std::string reste(std::istreambuf_iterator<char>(flux.entree), {});
        EXPECT_EQ(reste, c.reste) << c.entree;
    }
}

TEST(Partie, MenuEtErreurs)
{
    FluxDetournes flux;
    Glouto glouto({1, 1});
    glouto.points = 1230;
    AfficherMenu(glouto);
    EXPECT_EQ(flux.sortie.str(), "Vous avez 1230 points\n"
                                 "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; ");

    Carte carte = CarteDepuis({"P.", "F"});
    TraiterChoix(carte, 'X');
    EXPECT_EQ(carte.glouto.pos, Position(0, 0));
    EXPECT_EQ(flux.erreur.str(), "ERREUR -- TraiterChoix(), param\xE8tre ill\xE9gal --> X\n");

    TraiterChoix(carte, 'E');
    EXPECT_EQ(carte.glouto.pos, Position(1, 0));
    EXPECT_EQ(carte.glouto.points, 10);

    flux.erreur.str("");
    carte.valide = false;
    flux.sortie.str("");
    JouerTour(carte);
    EXPECT_EQ(flux.sortie.str(), "");
    EXPECT_EQ(flux.erreur.str(), "La carte essai.map est invalide\n");
}

// Chaque lettre va de son côté, et un pas refusé ne se change jamais en un
// autre : le mur n'est que du côté demandé, tout le reste est libre.
TEST(Partie, TraiterChoixChaqueDirection)
{
    struct Cas {
        char choix;
        Position cible;
    };
    const Cas cas[] = {{'E', {2, 1}}, {'N', {1, 0}}, {'O', {0, 1}}, {'S', {1, 2}}};
    for (const Cas& c : cas) {
        Carte libre = CarteDepuis({"   ", " P ", "   ", "F"});
        TraiterChoix(libre, c.choix);
        EXPECT_EQ(libre.glouto.pos, c.cible) << c.choix;

        Carte muree = CarteDepuis({"   ", " P ", "   ", "F"});
        muree.grille[static_cast<std::size_t>(c.cible.y)][static_cast<std::size_t>(c.cible.x)] =
            '#';
        TraiterChoix(muree, c.choix);
        EXPECT_EQ(muree.glouto.pos, Position(1, 1)) << c.choix;
    }
}

// Comment chaque partie finit : la dernière pastille mangée est une victoire
// et la prise une défaite, même si Q suit ; Q ou la fin de l'entrée en pleine
// partie, un abandon. Un couloir sur la première rangée, des murs partout
// ailleurs (les bords se rejoignent) ; dans « #P.#F », les fantômes restent
// emmurés ; dans « #P  F », le premier sort vers Glouto, qui attend contre
// les murs.
TEST(Partie, IssueDeChaqueFin)
{
    struct Cas {
        const char* nom;
        std::string couloir;
        std::string entree;
        Issue issue;
    };
    const Cas cas[] = {
        {"derni\xE8re pastille puis Q", "#P.#F", "eq", Issue::VICTOIRE},
        {"Q en pleine partie", "#P.#F", "q", Issue::ABANDON},
        {"fin de l'entr\xE9"
         "e en pleine partie",
         "#P.#F", "", Issue::ABANDON},
        {"pris puis Q", "#P  F", "e" + std::string(300, 'n') + "q", Issue::DEFAITE},
    };
    for (const Cas& c : cas) {
        Carte carte = CarteDepuis({c.couloir});
        for (std::size_t y = 0; y < HAUTEUR; ++y) {
            for (std::size_t x = y == 0 ? c.couloir.size() : 0; x < LARGEUR; ++x) {
                carte.grille[y][x] = '#';
            }
        }
        FluxDetournes flux(c.entree);
        std::int32_t coups = 0;
        JouerPartie(carte, coups);
        EXPECT_EQ(IssueDeLaPartie(carte.glouto), c.issue) << c.nom;
    }
}

} // namespace
