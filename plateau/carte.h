// La carte : grille lue dans le fichier de niveau, Glouto et les fantômes.
// C'est tout l'état d'une partie.
#pragma once

#include "plateau/case.h"
#include "plateau/position.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

// Le joueur.
struct Glouto {
    Position pos = POSITION_INVALIDE;
    std::int32_t points = 0;
    bool vivant = true;
    bool gagne = false;

    constexpr Glouto() = default;
    constexpr explicit Glouto(Position p) : pos(p) {}
};

// Un fantôme ; hors du plateau tant qu'il est à POSITION_INVALIDE.
struct Fantome {
    Position pos = POSITION_INVALIDE;
    Direction direction = AUCUNE;

    constexpr Fantome() = default;
    constexpr Fantome(Position p, Direction d) : pos(p), direction(d) {}
};

using Rangee = std::array<Case, LARGEUR>;
using Grille = std::array<Rangee, HAUTEUR>;

struct Carte {
    std::string nom;
    bool valide = false;
    Grille grille{};
    Glouto glouto;
    std::array<Fantome, NB_FANTOMES> fantomes{};
};

// Le niveau joué sans argument, cherché dans le répertoire courant (les
// autres niveaux sont nommés par la ligne de commande).
extern const std::string NOM_FICHIER_CARTE;

// Conventions d'erreur : systeme/erreurs.h (une ligne sur la sortie
// d'erreur et un résultat neutre ; le chargeur seul quitte le programme).
// Construit la carte à partir du fichier nommé. Quitte le programme (statut -1)
// si le fichier n'a pas exactement un générateur de chaque sorte.
Carte ChargerCarte(const std::string& nom);

// Les étapes du chargement, sans la sortie du programme : lire le fichier, puis
// vérifier les générateurs et placer Glouto.
Carte LireCarte(const std::string& nom);
void RemplirGrille(Carte& carte, std::istream& fichier);
bool VerifierGenerateurs(const Carte& carte);
void PlacerGlouto(Carte& carte);

// Ce que le chargeur fait d'un octet du fichier de niveau, lu en mode texte.
// Ces règles sont les seules : le jeu charge ses niveaux par elles, et le
// vérificateur de niveaux les suit pour dire ce que le jeu en fera.
enum class SorteOctet : unsigned char {
    SAUT_DE_LIGNE, // LF, et CR suivi de LF : ne prend aucune case
    FIN,           // 26 (Ctrl-Z), ou la fin du fichier : la lecture s'arrête là
    CASE_VIDE,     // 0 : prend sa case et la laisse vide
    CASE,          // tout autre octet, un CR seul compris : le contenu de sa case
};

// La sorte de `octet` (0 à 255, -1 : la fin du fichier), que suit `suivant`
// dans le fichier (-1 à la fin) ; seul un CR dépend de l'octet qui le suit.
SorteOctet ClasserOctet(int octet, int suivant);

// Une case lue dans le fichier de niveau.
struct CaseLue {
    SorteOctet sorte = SorteOctet::FIN; // CASE ou CASE_VIDE ; FIN : plus de case
    int octet = -1;                     // l'octet lu (26 pour Ctrl-Z), -1 à la fin du fichier
};

// La case suivante du fichier, les sauts de ligne sautés. Après FIN, plus
// rien n'est lu ; au-delà de la dernière case demandée non plus.
CaseLue LireCase(std::istream& fichier);

// Vérifie les générateurs (quitte avec -1 s'ils sont faux) et place Glouto sur 'P'.
void InitialiserGlouto(Carte& carte);

// La case en p ; '?' avec un message d'erreur si p est hors grille.
Case ObtenirCase(const Carte& carte, Position p);

std::int32_t CompterCases(const Carte& carte, Case c);

// Dernière position (dans l'ordre de lecture) où se trouve c ; POSITION_INVALIDE sinon.
Position TrouverCase(const Carte& carte, Case c);

Position PositionGlouto(const Carte& carte);

// Déplace Glouto sur une case voisine praticable, mange la pastille éventuelle.
// Vrai quand Glouto a bougé.
bool DeplacerGlouto(Carte& carte, Position cible);
