// Les niveaux livrés (dossier niveaux/), chacun lu par le chargeur du jeu :
// forme du fichier, générateurs, pastilles toutes atteignables depuis le départ,
// fantômes qui sortent de leur générateur et parcourent le niveau. Sur
// l'ensemble : des niveaux numérotés sans trou, le premier identique au
// Niveau1-ANSI.map de la racine, des tunnels dans la plupart d'entre eux, un
// nom pour chacun.
#include "commande/niveaux.h"
#include "fantomes/fantomes.h"
#include "plateau/carte.h"
#include "plateau/case.h"
#include "plateau/position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path DOSSIER = DOSSIER_NIVEAUX;
const std::string NIVEAU_RACINE = NIVEAU;

using Voisin = Position (*)(Position);
constexpr std::array<Voisin, 4> VOISINS = {Est, Nord, Ouest, Sud};

using Marques = std::array<std::array<bool, LARGEUR>, HAUTEUR>;

std::string NomDuFichier(int numero)
{
    return "Niveau" + std::to_string(numero) + "-ANSI.map";
}

// Le numéro N d'un fichier NiveauN-ANSI.map, 0 pour tout autre nom.
int NumeroDuNiveau(const std::string& nom)
{
    const std::string debut = "Niveau";
    const std::string fin = "-ANSI.map";
    if (nom.size() <= debut.size() + fin.size() || nom.compare(0, debut.size(), debut) != 0 ||
        nom.compare(nom.size() - fin.size(), fin.size(), fin) != 0) {
        return 0;
    }
    const std::string chiffres = nom.substr(debut.size(), nom.size() - debut.size() - fin.size());
    if (chiffres.size() > 3 || chiffres.front() == '0' ||
        !std::all_of(chiffres.begin(), chiffres.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::stoi(chiffres);
}

// Les numéros des niveaux du dossier, dans l'ordre.
std::vector<int> NumerosDesNiveaux()
{
    std::vector<int> numeros;
    std::error_code erreur;
    for (const fs::directory_entry& entree : fs::directory_iterator(DOSSIER, erreur)) {
        const int numero = NumeroDuNiveau(entree.path().filename().string());
        if (numero > 0) {
            numeros.push_back(numero);
        }
    }
    std::sort(numeros.begin(), numeros.end());
    return numeros;
}

std::string LireOctets(const fs::path& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    EXPECT_TRUE(fichier.is_open()) << chemin;
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

bool EstPraticable(const Carte& carte, Position p)
{
    return !EstObstacle(ObtenirCase(carte, p));
}

bool TouchePraticable(const Carte& carte, Position p)
{
    return std::any_of(VOISINS.begin(), VOISINS.end(),
                       [&](Voisin voisin) { return EstPraticable(carte, voisin(p)); });
}

bool EstVoisinDe(Position p, Case generateur, const Carte& carte)
{
    return std::any_of(VOISINS.begin(), VOISINS.end(),
                       [&](Voisin voisin) { return ObtenirCase(carte, voisin(p)) == generateur; });
}

bool& Marque(Marques& marques, Position p)
{
    return marques[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)];
}

int CompterPraticables(const Carte& carte)
{
    int n = 0;
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        for (std::int16_t x = 0; x < LARGEUR; ++x) {
            n += EstPraticable(carte, {x, y}) ? 1 : 0;
        }
    }
    return n;
}

// Le niveau lu par le chargeur du jeu, générateurs vérifiés et Glouto placé.
Carte ChargerNiveau(const fs::path& chemin)
{
    Carte carte = LireCarte(chemin.string());
    EXPECT_TRUE(carte.valide) << chemin;
    EXPECT_TRUE(VerifierGenerateurs(carte)) << chemin;
    PlacerGlouto(carte);
    return carte;
}

// Un passage d'un bord à l'autre : les deux cases de bord praticables.
bool TunnelHorizontal(const Carte& carte)
{
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        if (EstPraticable(carte, {0, y}) && EstPraticable(carte, {LARGEUR - 1, y})) {
            return true;
        }
    }
    return false;
}

bool TunnelVertical(const Carte& carte)
{
    for (std::int16_t x = 0; x < LARGEUR; ++x) {
        if (EstPraticable(carte, {x, 0}) && EstPraticable(carte, {x, HAUTEUR - 1})) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- l'ensemble

TEST(Niveaux, AuMoinsHuitNumerotesDeUnASansTrou)
{
    const std::vector<int> numeros = NumerosDesNiveaux();
    ASSERT_GE(numeros.size(), 8U) << DOSSIER;
    for (std::size_t i = 0; i < numeros.size(); ++i) {
        EXPECT_EQ(numeros[i], static_cast<int>(i) + 1) << NomDuFichier(numeros[i]);
    }
}

TEST(Niveaux, LePremierEstLeNiveauDeLaRacine)
{
    const std::string racine = LireOctets(NIVEAU_RACINE);
    EXPECT_FALSE(racine.empty());
    EXPECT_EQ(LireOctets(DOSSIER / NomDuFichier(1)), racine);
}

TEST(Niveaux, TunnelsDansLaPlupartDesNiveaux)
{
    // Le niveau 1 traverse les bords dans les deux sens ; plus de la moitié
    // des niveaux ont au moins un passage d'un bord à l'autre.
    const Carte premier = ChargerNiveau(DOSSIER / NomDuFichier(1));
    EXPECT_TRUE(TunnelHorizontal(premier));
    EXPECT_TRUE(TunnelVertical(premier));

    const std::vector<int> numeros = NumerosDesNiveaux();
    std::size_t avecTunnel = 0;
    for (const int numero : numeros) {
        const Carte carte = ChargerNiveau(DOSSIER / NomDuFichier(numero));
        avecTunnel += (TunnelHorizontal(carte) || TunnelVertical(carte)) ? 1 : 0;
    }
    EXPECT_GT(2 * avecTunnel, numeros.size());
}

TEST(Niveaux, ChacunSonNom)
{
    // Un nom par niveau livré, tous différents ; aucun pour un numéro de plus.
    const std::vector<int> numeros = NumerosDesNiveaux();
    std::vector<std::string> noms;
    for (const int numero : numeros) {
        const std::string nom = TitreDuNiveau(numero);
        EXPECT_FALSE(nom.empty()) << NomDuFichier(numero);
        EXPECT_EQ(std::count(noms.begin(), noms.end(), nom), 0) << nom;
        noms.push_back(nom);
    }
    EXPECT_EQ(TitreDuNiveau(0), "");
    EXPECT_EQ(TitreDuNiveau(static_cast<int>(numeros.size()) + 1), "");
}

// ---------------------------------------------------------------- chaque niveau

class NiveauLivre : public ::testing::TestWithParam<int> {
protected:
    static fs::path Chemin() { return DOSSIER / NomDuFichier(GetParam()); }
};

TEST_P(NiveauLivre, FichierDe21LignesDe78CaracteresImprimables)
{
    const std::string octets = LireOctets(Chemin());

    std::vector<std::string> lignes;
    std::string::size_type debut = 0;
    for (std::string::size_type fin; (fin = octets.find('\n', debut)) != std::string::npos;) {
        lignes.push_back(octets.substr(debut, fin - debut));
        debut = fin + 1;
    }
    EXPECT_EQ(debut, octets.size()) << "la derni\xE8re ligne doit finir par LF";
    ASSERT_EQ(lignes.size(), static_cast<std::size_t>(HAUTEUR));
    for (std::size_t y = 0; y < lignes.size(); ++y) {
        EXPECT_EQ(lignes[y].size(), static_cast<std::size_t>(LARGEUR)) << "ligne " << y;
        for (const char c : lignes[y]) {
            EXPECT_TRUE(c >= ' ' && c <= '~') << "ligne " << y << ", octet " << static_cast<int>(c);
        }
    }
}

TEST_P(NiveauLivre, UnGenerateurDeChaqueSorteEtUneSortiePourLesFantomes)
{
    const Carte carte = ChargerNiveau(Chemin());
    EXPECT_EQ(CompterCases(carte, GENERATEUR_GLOUTO), 1);
    EXPECT_EQ(CompterCases(carte, GENERATEUR_FANTOME), 1);
    const Position depart = TrouverCase(carte, GENERATEUR_GLOUTO);
    EXPECT_FALSE(EstInvalide(depart));
    EXPECT_EQ(PositionGlouto(carte), depart);

    const Position entree = TrouverCase(carte, GENERATEUR_FANTOME);
    ASSERT_FALSE(EstInvalide(entree));
    EXPECT_TRUE(TouchePraticable(carte, entree));
}

TEST_P(NiveauLivre, PastillesPartoutEtToutesAtteignables)
{
    const Carte carte = ChargerNiveau(Chemin());
    ASSERT_FALSE(EstInvalide(PositionGlouto(carte)));

    // Chaque couloir porte ses pastilles ; seules les cases collées aux
    // générateurs peuvent rester vides.
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        for (std::int16_t x = 0; x < LARGEUR; ++x) {
            if (ObtenirCase(carte, {x, y}) == VIDE) {
                EXPECT_TRUE(EstVoisinDe({x, y}, GENERATEUR_GLOUTO, carte) ||
                            EstVoisinDe({x, y}, GENERATEUR_FANTOME, carte))
                    << x << "," << y;
            }
        }
    }

    // Parcours depuis la première case libre à côté du départ, bords
    // traversés. Glouto ne revient jamais sur 'P' : toutes les cases doivent
    // se tenir sans lui, quel que soit le premier pas (un 'P' qui coupe le
    // niveau en deux laisse des pastilles à jamais hors d'atteinte).
    Marques atteinte{};
    std::vector<Position> aVisiter;
    for (const Voisin voisin : VOISINS) {
        const Position v = voisin(PositionGlouto(carte));
        if (aVisiter.empty() && EstPraticable(carte, v)) {
            Marque(atteinte, v) = true;
            aVisiter.push_back(v);
        }
    }
    ASSERT_FALSE(aVisiter.empty()) << "Glouto ne peut pas quitter son d\xE9part";
    while (!aVisiter.empty()) {
        const Position p = aVisiter.back();
        aVisiter.pop_back();
        for (const Voisin voisin : VOISINS) {
            const Position v = voisin(p);
            bool& vue = Marque(atteinte, v);
            if (!vue && EstPraticable(carte, v)) {
                vue = true;
                aVisiter.push_back(v);
            }
        }
    }

    EXPECT_GT(CompterCases(carte, PASTILLE), 0);
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        for (std::int16_t x = 0; x < LARGEUR; ++x) {
            if (EstPraticable(carte, {x, y})) {
                EXPECT_TRUE(Marque(atteinte, {x, y})) << x << "," << y;
            }
        }
    }
}

TEST_P(NiveauLivre, LesFantomesSortentEtParcourentLeNiveau)
{
    // La phase des fantômes du jeu, 20 000 tours de suite : aucun ne reste
    // coincé près du générateur ni dans une petite boucle (une rangée ou une
    // colonne entièrement ouverte le ferait tourner sans fin).
    constexpr int TOURS = 20000;
    Carte carte = ChargerNiveau(Chemin());
    const int praticables = CompterPraticables(carte);
    std::srand(1);

    Marques ensemble{};
    std::array<Marques, NB_FANTOMES> chacun{};
    std::array<int, NB_FANTOMES> vuesDeChacun{};
    int vues = 0;
    for (int tour = 0; tour < TOURS; ++tour) {
        DeplacerFantomes(carte);
        for (std::size_t i = 0; i < NB_FANTOMES; ++i) {
            const Position p = carte.fantomes[i].pos;
            if (EstInvalide(p) || !EstPraticable(carte, p)) {
                continue;
            }
            if (!Marque(chacun[i], p)) {
                Marque(chacun[i], p) = true;
                ++vuesDeChacun[i];
            }
            if (!Marque(ensemble, p)) {
                Marque(ensemble, p) = true;
                ++vues;
            }
        }
    }

    EXPECT_GE(10 * vues, 8 * praticables) << vues << " cases vues sur " << praticables;
    for (std::size_t i = 0; i < NB_FANTOMES; ++i) {
        EXPECT_GE(2 * vuesDeChacun[i], praticables)
            << "fant\xF4me " << i << " : " << vuesDeChacun[i] << " cases sur " << praticables;
    }
}

INSTANTIATE_TEST_SUITE_P(Dossier, NiveauLivre, ::testing::ValuesIn(NumerosDesNiveaux()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Niveau" + std::to_string(info.param);
                         });

} // namespace
