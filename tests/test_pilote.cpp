// Le pilote (jeu/pilote.h) : ses règles sur de petits plateaux, puis des
// parties entières sur les niveaux livrés, rejouées par la vraie boucle des
// tours pour vérifier que la partie au pilote est bien celle du jeu.
#include "jeu/partie.h"
#include "jeu/pilote.h"
#include "outils.h"
#include "plateau/carte.h"
#include "plateau/case.h"
#include "plateau/position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string DOSSIER = DOSSIER_NIVEAUX;

constexpr std::int32_t COUPS_MAX = 10000;

// Un plateau tout en murs, 'P' dans un coin, sans générateur de fantômes (aucun
// n'entre), et les cases données creusées.
Carte Murs(const std::vector<Position>& libres, const std::vector<Position>& pastilles)
{
    Carte carte = CarteDepuis({"P"});
    for (Rangee& rangee : carte.grille) {
        rangee.fill('#');
    }
    carte.grille[0][0] = GENERATEUR_GLOUTO;
    for (const Position p : libres) {
        carte.grille[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)] = VIDE;
    }
    for (const Position p : pastilles) {
        carte.grille[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)] = PASTILLE;
    }
    return carte;
}

// Toute la rangée 5, ou toute la colonne 40 : un couloir qui passe le bord.
std::vector<Position> Rangee5()
{
    std::vector<Position> cases;
    for (std::int16_t x = 0; x < LARGEUR; ++x) {
        cases.emplace_back(x, 5);
    }
    return cases;
}

std::vector<Position> Colonne40()
{
    std::vector<Position> cases;
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        cases.emplace_back(40, y);
    }
    return cases;
}

TEST(Pilote, PastilleLaPlusProcheParLePlusCourtCheminEtLesBords)
{
    struct Cas {
        const char* nom;
        std::vector<Position> libres;
        Position glouto;
        std::vector<Position> pastilles;
        char coup;
    };
    const std::vector<Cas> cas = {
        {"vers l'est", Rangee5(), {10, 5}, {{13, 5}, {6, 5}}, 'E'},
        {"vers l'ouest", Rangee5(), {10, 5}, {{17, 5}, {6, 5}}, 'O'},
        // 4 pas par le bord ouest, contre 6 vers l'est.
        {"par le bord ouest", Rangee5(), {2, 5}, {{76, 5}, {8, 5}}, 'O'},
        {"par le bord est", Rangee5(), {75, 5}, {{1, 5}, {70, 5}}, 'E'},
        // Colonne 40 : 3 pas par le bord nord (1, 0, 20, 19), 5 vers le sud.
        {"par le bord nord", Colonne40(), {40, 1}, {{40, 19}, {40, 6}}, 'N'},
        {"par le bord sud", Colonne40(), {40, 19}, {{40, 2}, {40, 14}}, 'S'},
    };
    for (const Cas& c : cas) {
        Carte carte = Murs(c.libres, c.pastilles);
        carte.glouto.pos = c.glouto;
        Pilote pilote;
        EXPECT_EQ(ChoisirCoup(pilote, carte), c.coup) << c.nom;
    }

    // Le plus court chemin contourne les murs : la pastille du nord, à deux
    // cases à vol d'oiseau, est à six pas par le passage de la colonne 14.
    //   rangée 3 :   ..'.'....     colonnes 10 à 16, la pastille en (12, 3)
    //   rangée 4 :   ####.##       le passage en (14, 4)
    //   rangée 5 : ......G....     Glouto en (12, 5), de la colonne 5 à 16
    std::vector<Position> libres;
    for (std::int16_t x = 10; x <= 16; ++x) {
        libres.emplace_back(x, 3);
    }
    for (std::int16_t x = 5; x <= 16; ++x) {
        libres.emplace_back(x, 5);
    }
    libres.emplace_back(14, 4);
    struct Detour {
        Position ouest; // l'autre pastille, sur la rangée de Glouto
        char coup;
    };
    for (const Detour d : {Detour{{7, 5}, 'O'}, Detour{{5, 5}, 'E'}}) {
        Carte carte = Murs(libres, {{12, 3}, d.ouest});
        carte.glouto.pos = {12, 5};
        Pilote pilote;
        EXPECT_EQ(ChoisirCoup(pilote, carte), d.coup) << d.ouest.x;
    }
}

TEST(Pilote, JamaisSurUneCaseQuUnFantomeAtteintAuTourSuivant)
{
    // Rangée 5 ouverte, Glouto en (10, 5), une pastille juste à l'est (11, 5)
    // et une autre à cinq pas à l'ouest (5, 5). Un fantôme vu en `avant` puis
    // en `apres` a montré son cap ; vu deux fois au même endroit (il a buté),
    // ou pour la première fois, il peut aller sur chacune de ses voisines.
    struct Cas {
        const char* nom;
        Position avant;
        Position apres;
        char coup;
    };
    const Cas cas[] = {
        {"cap inconnu, la pastille est une de ses voisines", {12, 5}, {12, 5}, 'O'},
        {"vu pour la premi\xE8re fois", POSITION_INVALIDE, {12, 5}, 'O'},
        {"vu aller vers l'ouest : il entre sur la pastille", {13, 5}, {12, 5}, 'O'},
        // Glouto ne peut pas croiser un fantôme : sur sa case, il est pris avant
        // que le fantôme ne bouge.
        {"sur la pastille, vu aller vers l'ouest", {12, 5}, {11, 5}, 'O'},
        {"sur la pastille, cap inconnu", {11, 5}, {11, 5}, 'O'},
        // Un fantôme vu filer vers l'est laisse la pastille à Glouto.
        {"vu filer vers l'est", {11, 5}, {12, 5}, 'E'},
        {"loin, cap inconnu", {14, 5}, {14, 5}, 'E'},
    };
    for (const Cas& c : cas) {
        Carte carte = Murs(Rangee5(), {{11, 5}, {5, 5}});
        carte.glouto.pos = {10, 5};
        carte.fantomes[0] = Fantome(c.apres, OUEST);
        Pilote pilote;
        pilote.fantomesVus[0] = c.avant;
        EXPECT_EQ(ChoisirCoup(pilote, carte), c.coup) << c.nom;
        EXPECT_EQ(pilote.fantomesVus[0], c.apres) << c.nom;
    }

    // Pris entre deux fantômes qui arrivent l'un vers l'autre : Glouto reste sur
    // place en poussant contre le mur du nord ou du sud, les deux cases voisines
    // étant prises au tour suivant.
    Carte carte = Murs(Rangee5(), {{11, 5}, {9, 5}});
    carte.glouto.pos = {10, 5};
    carte.fantomes[0] = Fantome({12, 5}, OUEST);
    carte.fantomes[1] = Fantome({8, 5}, EST);
    Pilote pilote;
    pilote.fantomesVus[0] = {13, 5};
    pilote.fantomesVus[1] = {7, 5};
    const char coup = ChoisirCoup(pilote, carte);
    EXPECT_TRUE(coup == 'N' || coup == 'S') << coup;
}

// Le niveau livré numéro n, chargé comme le fait le jeu.
Carte Niveau(int numero)
{
    Carte carte = LireCarte(DOSSIER + "/Niveau" + std::to_string(numero) + "-ANSI.map");
    EXPECT_TRUE(carte.valide);
    EXPECT_TRUE(VerifierGenerateurs(carte));
    PlacerGlouto(carte);
    return carte;
}

// La partie de la graine donnée jouée au pilote, puis rejouée lettre pour
// lettre par la vraie boucle des tours (JouerPartie, sortie détournée) avec la
// même graine : même fin, mêmes points, même nombre de coups, même plateau.
PartiePilotee JouerEtRejouer(int numero, unsigned graine)
{
    std::srand(graine);
    Carte auPilote = Niveau(numero);
    std::string lettres;
    const PartiePilotee partie = JouerAuPilote(auPilote, COUPS_MAX, &lettres);
    const std::string nom =
        "niveau " + std::to_string(numero) + ", graine " + std::to_string(graine);
    EXPECT_LT(partie.coups, COUPS_MAX) << nom;
    EXPECT_TRUE(partie.gagnee || partie.prise) << nom;
    EXPECT_EQ(partie.coups, static_cast<std::int32_t>(lettres.size())) << nom;
    EXPECT_EQ(lettres.find_first_not_of("ENOS"), std::string::npos) << nom;

    std::srand(graine);
    Carte auClavier = Niveau(numero);
    std::int32_t coups = 0;
    {
        FluxDetournes flux(lettres);
        JouerPartie(auClavier, coups);
        EXPECT_EQ(flux.erreur.str(), "") << nom;
    }
    EXPECT_EQ(coups, partie.coups) << nom;
    EXPECT_EQ(auClavier.glouto.gagne, partie.gagnee) << nom;
    EXPECT_EQ(!auClavier.glouto.vivant, partie.prise) << nom;
    EXPECT_EQ(auClavier.glouto.points, partie.points) << nom;
    EXPECT_EQ(auClavier.glouto.pos, auPilote.glouto.pos) << nom;
    EXPECT_EQ(auClavier.grille, auPilote.grille) << nom;
    for (std::size_t i = 0; i < NB_FANTOMES; ++i) {
        EXPECT_EQ(auClavier.fantomes[i].pos, auPilote.fantomes[i].pos) << nom;
    }
    return partie;
}

TEST(Pilote, GagneLeNiveau1AuMoinsCinqFoisSurLesGraines1A10)
{
    int gagnees = 0;
    for (unsigned graine = 1; graine <= 10; ++graine) {
        const PartiePilotee partie = JouerEtRejouer(1, graine);
        gagnees += partie.gagnee ? 1 : 0;
        if (partie.gagnee) {
            EXPECT_EQ(partie.points, 10 * CompterCases(Niveau(1), PASTILLE)) << graine;
        }
    }
    EXPECT_GE(gagnees, 5);
}

TEST(Pilote, PartiesPerduesRejoueesParLaBoucleDesTours)
{
    // Le dernier niveau, le plus dur : des parties perdues, dont la capture doit
    // tomber au même coup dans la vraie boucle.
    int perdues = 0;
    for (unsigned graine = 1; graine <= 6; ++graine) {
        perdues += JouerEtRejouer(8, graine).gagnee ? 0 : 1;
    }
    EXPECT_GE(perdues, 1);
}

} // namespace
