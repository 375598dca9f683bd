#include "plateau/carte.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

const std::string NOM_FICHIER_CARTE = "Niveau1-ANSI.map";

namespace {

constexpr int FIN_TEXTE = 26; // Ctrl-Z : fin de fichier en mode texte
constexpr int FIN_FICHIER = std::char_traits<char>::eof();

} // namespace

SorteOctet ClasserOctet(int octet, int suivant)
{
    switch (octet) {
    case FIN_FICHIER:
    case FIN_TEXTE:
        return SorteOctet::FIN;
    case '\n':
        return SorteOctet::SAUT_DE_LIGNE;
    case '\r':
        return suivant == '\n' ? SorteOctet::SAUT_DE_LIGNE : SorteOctet::CASE;
    case 0:
        return SorteOctet::CASE_VIDE;
    default:
        return SorteOctet::CASE;
    }
}

CaseLue LireCase(std::istream& fichier)
{
    for (;;) {
        const int octet = fichier.get();
        // Seul un CR a besoin de l'octet qui le suit : il n'est regardé que là.
        const int suivant = octet == '\r' ? fichier.peek() : FIN_FICHIER;
        const SorteOctet sorte = ClasserOctet(octet, suivant);
        if (sorte == SorteOctet::FIN) {
            // Après l'octet 26, tout ce qui suit est ignoré, comme après la
            // vraie fin du fichier.
            fichier.setstate(std::ios::eofbit | std::ios::failbit);
            return {sorte, octet};
        }
        if (sorte != SorteOctet::SAUT_DE_LIGNE) {
            return {sorte, octet};
        }
    }
}

void RemplirGrille(Carte& carte, std::istream& fichier)
{
    for (Rangee& rangee : carte.grille) {
        for (Case& c : rangee) {
            const CaseLue lue = LireCase(fichier);
            if (lue.sorte == SorteOctet::FIN) {
                return;
            }
            if (lue.sorte == SorteOctet::CASE) {
                c = static_cast<Case>(lue.octet);
            }
        }
    }
}

Carte LireCarte(const std::string& nom)
{
    Carte carte;
    carte.nom = nom;
    for (Rangee& rangee : carte.grille) {
        rangee.fill(VIDE);
    }

    std::ifstream fichier(nom, std::ios::binary);
    // Un fichier qui s'ouvre mais ne se lit pas (un répertoire, une erreur de
    // lecture) ne vaut pas mieux qu'un fichier absent.
    if (fichier.is_open()) {
        fichier.peek();
    }
    if (fichier.is_open() && !fichier.bad()) {
        RemplirGrille(carte, fichier);
    }
    if (!fichier.is_open() || fichier.bad()) {
        std::cerr << "Incapable d'ouvrir le fichier " << nom << std::endl;
        for (Rangee& rangee : carte.grille) {
            rangee.fill(VIDE);
        }
        return carte;
    }
    carte.valide = true;
    return carte;
}

bool VerifierGenerateurs(const Carte& carte)
{
    std::int32_t n = CompterCases(carte, GENERATEUR_GLOUTO);
    if (n != 1) {
        std::cerr << "Nombre ill\xE9gal de g\xE9n\xE9rateurs de Glouto. Attendu: 1; r\xE9"
                     "el: "
                  << n << std::endl;
        return false;
    }
    n = CompterCases(carte, GENERATEUR_FANTOME);
    if (n != 1) {
        std::cerr << "Nombre ill\xE9gal de g\xE9n\xE9rateurs de fant\xF4mes. Attendu: 1; r\xE9"
                     "el: "
                  << n << std::endl;
        return false;
    }
    return true;
}

void PlacerGlouto(Carte& carte)
{
    carte.glouto = Glouto(TrouverCase(carte, GENERATEUR_GLOUTO));
}

void InitialiserGlouto(Carte& carte)
{
    if (!VerifierGenerateurs(carte)) {
        std::exit(-1);
    }
    PlacerGlouto(carte);
}

Carte ChargerCarte(const std::string& nom)
{
    Carte carte = LireCarte(nom);
    InitialiserGlouto(carte);
    return carte;
}

Case ObtenirCase(const Carte& carte, Position p)
{
    if (!EstSurGrille(p)) {
        std::cerr << "Position { " << p.x << "," << p.y << " } est ill\xE9gale" << std::endl;
        return CASE_INCONNUE;
    }
    return carte.grille[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)];
}

std::int32_t CompterCases(const Carte& carte, Case c)
{
    // Appelé à chaque pastille mangée : la grille est parcourue d'un bloc,
    // telle qu'elle est rangée en mémoire, huit octets à la fois, sans passer
    // par ObtenirCase (toutes les cases sont sur la grille). Dans un mot, les
    // octets égaux à c deviennent nuls après le ou exclusif ; le calcul
    // de `nuls` met à 1 le bit de poids fort de chaque octet nul, et de lui
    // seul (aucune retenue ne passe d'un octet à l'autre). Chaque octet de
    // `compte` additionne ses 1 sur les 204 mots de la grille (moins de 256) ;
    // les huit sommes sont additionnées à la fin. Les tests comparent ce
    // comptage à un simple parcours, à chaque niveau d'optimisation.
    static_assert(sizeof(Grille) == std::size_t{LARGEUR} * HAUTEUR);
    using Mot = std::uint64_t;
    constexpr std::size_t OCTETS_MOT = sizeof(Mot);
    constexpr std::size_t CASES = std::size_t{LARGEUR} * HAUTEUR;
    constexpr std::size_t MOTS = CASES / OCTETS_MOT; // les 6 dernières cases à part
    static_assert(MOTS < 256, "les sommes par octet de `compte` déborderaient");
    constexpr Mot UNS = 0x0101010101010101U;
    constexpr Mot BAS = 0x7F7F7F7F7F7F7F7FU;
    constexpr Mot PAIRS = 0x00FF00FF00FF00FFU;
    constexpr Mot SEIZE = 0x0001000100010001U;
    const auto* octets = reinterpret_cast<const unsigned char*>(&carte.grille);
    const auto cherche = static_cast<unsigned char>(c);
    const Mot motif = UNS * cherche;
    Mot compte = 0;
    for (std::size_t debut = 0; debut < MOTS * OCTETS_MOT; debut += OCTETS_MOT) {
        Mot mot = 0;
        std::memcpy(&mot, octets + debut, OCTETS_MOT);
        mot ^= motif;
        const Mot nuls = ~(((mot & BAS) + BAS) | mot | BAS);
        compte += nuls >> 7;
    }
    // Les huit sommes d'octets, deux à deux sur 16 bits, puis ensemble.
    compte = (compte & PAIRS) + ((compte >> 8) & PAIRS);
    auto n = static_cast<std::int32_t>((compte * SEIZE) >> 48);
    for (std::size_t i = MOTS * OCTETS_MOT; i < CASES; ++i) {
        n += octets[i] == cherche ? 1 : 0;
    }
    return n;
}

Position TrouverCase(const Carte& carte, Case c)
{
    Position trouvee = POSITION_INVALIDE;
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        for (std::int16_t x = 0; x < LARGEUR; ++x) {
            if (ObtenirCase(carte, {x, y}) == c) {
                trouvee = {x, y};
            }
        }
    }
    return trouvee;
}

Position PositionGlouto(const Carte& carte)
{
    return carte.glouto.pos;
}

bool DeplacerGlouto(Carte& carte, Position cible)
{
    if (!EstVoisin(cible, carte.glouto.pos)) {
        return false;
    }
    const Case c = ObtenirCase(carte, cible);
    if (EstObstacle(c)) {
        return false;
    }
    if (EstPastille(c)) {
        carte.grille[static_cast<std::size_t>(cible.y)][static_cast<std::size_t>(cible.x)] = VIDE;
        carte.glouto.points += 10;
        if (CompterCases(carte, PASTILLE) == 0) {
            carte.glouto.gagne = true;
        }
    }
    carte.glouto.pos = cible;
    return true;
}
