#include "commande/verification.h"

#include "plateau/carte.h"
#include "plateau/case.h"
#include "plateau/position.h"
#include "systeme/erreurs.h"
#include "systeme/lecture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t NB_CASES = static_cast<std::size_t>(LARGEUR) * HAUTEUR;
// Au-delà, le fichier n'est pas examiné (un niveau en fait 1 659).
constexpr std::size_t TAILLE_EXAMINEE = std::size_t{4} << 20;
// Positions montrées au plus dans une liste : un rapport tient sur un écran.
constexpr std::size_t MONTRES = 4;
constexpr std::size_t NULLE_PART = std::numeric_limits<std::size_t>::max();

// Des octets en mémoire lus comme un fichier ; dit combien ont été consommés.
class TamponOctets : public std::streambuf {
public:
    explicit TamponOctets(const std::string& octets)
    {
        // Lecture seule : le tampon ne fait jamais qu'avancer dans les octets.
        char* debut = const_cast<char*>(octets.data());
        setg(debut, debut, debut + octets.size());
    }

    std::size_t Lus() const { return static_cast<std::size_t>(gptr() - eback()); }
};

// Une ligne et une colonne du fichier, comptées à partir de 1.
struct Lieu {
    std::size_t ligne = 0;
    std::size_t colonne = 0;
};

// Le fichier tel que le chargeur du jeu le lit.
struct Lecture {
    Carte carte;                                 // la grille chargée
    std::array<std::size_t, NB_CASES> origine{}; // octet de chaque case (NULLE_PART : vide)
    std::size_t cases = 0;                       // cases remplies par le fichier
    std::size_t ignore = NULLE_PART;             // premier octet laissé au-delà des 1638 cases
    std::size_t arret = NULLE_PART;              // l'octet 26 qui a arrêté la lecture avant
    std::vector<std::size_t> debutsDeLigne{0};   // premier octet de chaque ligne
};

// Où se trouve un octet du fichier.
Lieu LieuDe(const Lecture& l, std::size_t octet)
{
    const auto suivante = std::upper_bound(l.debutsDeLigne.begin(), l.debutsDeLigne.end(), octet);
    const auto ligne = static_cast<std::size_t>(suivante - l.debutsDeLigne.begin());
    return Lieu{.ligne = ligne, .colonne = octet - l.debutsDeLigne[ligne - 1] + 1};
}

std::string Texte(Lieu lieu)
{
    return "ligne " + std::to_string(lieu.ligne) + ", colonne " + std::to_string(lieu.colonne);
}

std::size_t Indice(Position p)
{
    return static_cast<std::size_t>(p.y) * LARGEUR + static_cast<std::size_t>(p.x);
}

std::string TexteCase(const Lecture& l, Position p)
{
    return Texte(LieuDe(l, l.origine[Indice(p)]));
}

// Un lieu dans une liste : « (ligne, colonne) ».
std::string Court(Lieu lieu)
{
    // Construit par ajouts : g++ 12 à -O3 voit un faux chevauchement
    // (-Wrestrict) dans "(" + std::to_string(…).
    std::string texte = "(";
    texte += std::to_string(lieu.ligne);
    texte += ", ";
    texte += std::to_string(lieu.colonne);
    texte += ')';
    return texte;
}

// Les lieux d'une liste sont écrits (ligne, colonne).
constexpr const char* EN_LIEUX = ", en (ligne, colonne) : ";

// Le singulier sous 2, comme on le dit en français.
const char* Accorde(std::size_t n, const char* singulier, const char* pluriel)
{
    return n < 2 ? singulier : pluriel;
}

// « 1 pastille », « 3 pastilles ».
std::string Nombre(std::size_t n, const char* singulier, const char* pluriel)
{
    return std::to_string(n) + " " + Accorde(n, singulier, pluriel);
}

// Les premiers éléments d'une liste, puis combien d'autres.
std::string Liste(const std::vector<std::string>& elements)
{
    std::string texte;
    for (std::size_t i = 0; i < elements.size() && i < MONTRES; ++i) {
        texte += (i == 0 ? "" : ", ") + elements[i];
    }
    if (elements.size() > MONTRES) {
        texte += " et " + std::to_string(elements.size() - MONTRES) + " autre" +
                 (elements.size() - MONTRES > 1 ? "s" : "");
    }
    return texte;
}

// Lit les octets avec le chargeur du jeu : la grille par RemplirGrille, et,
// par LireCase dans le même ordre, l'octet d'où vient chaque case.
Lecture Lire(const std::string& octets)
{
    Lecture l;
    for (Rangee& rangee : l.carte.grille) {
        rangee.fill(VIDE);
    }
    TamponOctets tamponGrille(octets);
    std::istream fluxGrille(&tamponGrille);
    RemplirGrille(l.carte, fluxGrille);
    l.carte.valide = true;

    TamponOctets tampon(octets);
    std::istream flux(&tampon);
    l.origine.fill(NULLE_PART);
    for (std::size_t i = 0; i < NB_CASES; ++i) {
        const CaseLue lue = LireCase(flux);
        if (lue.sorte == SorteOctet::FIN) {
            if (lue.octet >= 0) {
                l.arret = tampon.Lus() - 1;
            }
            break;
        }
        l.origine[i] = tampon.Lus() - 1;
        ++l.cases;
    }
    // Le jeu ne lit rien après sa dernière case : ce qui la suit, sauts de
    // ligne et fin de texte mis à part, est ignoré.
    if (l.cases == NB_CASES && LireCase(flux).sorte != SorteOctet::FIN) {
        l.ignore = tampon.Lus() - 1;
    }

    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (octets[i] == '\n') {
            l.debutsDeLigne.push_back(i + 1);
        }
    }
    return l;
}

// L'octet qui suit `i` dans `octets`, -1 à la fin.
int Suivant(const std::string& octets, std::size_t i)
{
    return i + 1 < octets.size() ? static_cast<unsigned char>(octets[i + 1]) : -1;
}

// Les lignes du fichier, jusqu'à la fin de sa lecture (l'octet 26 s'il y en a
// un), les lignes vides de la fin mises à part : le nombre de cases de
// chacune, selon les règles du chargeur (un CR juste avant le saut de ligne
// n'en est pas une).
std::vector<std::size_t> CasesParLigne(const std::string& octets)
{
    std::vector<std::size_t> lignes{0};
    for (std::size_t i = 0; i < octets.size(); ++i) {
        const auto octet = static_cast<unsigned char>(octets[i]);
        const SorteOctet sorte = ClasserOctet(octet, Suivant(octets, i));
        if (sorte == SorteOctet::FIN) {
            break;
        }
        if (octet == '\n') {
            lignes.push_back(0);
        } else if (sorte != SorteOctet::SAUT_DE_LIGNE) {
            ++lignes.back();
        }
    }
    while (!lignes.empty() && lignes.back() == 0) {
        lignes.pop_back();
    }
    return lignes;
}

// Les cases qui ne sont pas ce qu'elles semblent dans un éditeur : chaque
// octet dit par ce que le jeu en fait (case laissée vide, mur, case
// praticable dessinée comme un fantôme ou comme Glouto).
void VerifierOctetsDesCases(const std::string& octets, const Lecture& l,
                            std::vector<std::string>& problemes)
{
    std::vector<std::string> nuls;
    std::vector<std::string> retours;
    std::vector<std::string> fantomes;
    std::vector<std::string> gloutos;
    std::vector<std::string> murs;
    for (std::size_t i = 0; i < l.cases; ++i) {
        const std::size_t o = l.origine[i];
        const auto octet = static_cast<unsigned char>(octets[o]);
        const Case contenu = l.carte.grille[i / LARGEUR][i % LARGEUR];
        const std::string lieu = Court(LieuDe(l, o));
        if (ClasserOctet(octet, Suivant(octets, o)) == SorteOctet::CASE_VIDE) {
            nuls.push_back(lieu);
        } else if (contenu == SYMBOLE_FANTOME) {
            fantomes.push_back(lieu);
        } else if (contenu == SYMBOLE_GLOUTO) {
            gloutos.push_back(lieu);
        } else if (octet == '\r') {
            retours.push_back(lieu);
        } else if ((octet < ' ' || octet == 127) && EstObstacle(contenu)) {
            murs.push_back(lieu + " octet " + std::to_string(octet));
        }
    }
    if (!nuls.empty()) {
        problemes.push_back(Nombre(nuls.size(), "octet nul", "octets nuls") +
                            Accorde(nuls.size(), ", que le jeu lit comme une case vide",
                                    ", que le jeu lit comme des cases vides") +
                            EN_LIEUX + Liste(nuls));
    }
    if (!fantomes.empty()) {
        problemes.push_back(
            Nombre(fantomes.size(), "octet 1", "octets 1") +
            Accorde(fantomes.size(),
                    ", une case o\xF9 l'on passe mais que le jeu dessine comme un fant\xF4me",
                    ", des cases o\xF9 l'on passe mais que le jeu dessine comme des fant\xF4mes") +
            EN_LIEUX + Liste(fantomes));
    }
    if (!gloutos.empty()) {
        problemes.push_back(
            Nombre(gloutos.size(), "octet 2", "octets 2") +
            Accorde(gloutos.size(),
                    ", une case o\xF9 l'on passe mais que le jeu dessine comme Glouto",
                    ", des cases o\xF9 l'on passe mais que le jeu dessine comme Glouto") +
            EN_LIEUX + Liste(gloutos));
    }
    if (!retours.empty()) {
        problemes.push_back(
            Nombre(retours.size(), "CR seul", "CR seuls") +
            Accorde(retours.size(), " (non suivi d'un saut de ligne), que le jeu lit comme un mur",
                    " (non suivis d'un saut de ligne), que le jeu lit comme des murs") +
            EN_LIEUX + Liste(retours));
    }
    if (!murs.empty()) {
        problemes.push_back(Nombre(murs.size(), "octet de contr\xF4le", "octets de contr\xF4le") +
                            Accorde(murs.size(), ", que le jeu lit comme un mur",
                                    ", que le jeu lit comme des murs") +
                            EN_LIEUX + Liste(murs));
    }
}

// La forme du fichier : lignes, cases, octets que le chargeur traite à part.
void VerifierForme(const std::string& octets, const Lecture& l, bool tronque,
                   std::vector<std::string>& problemes)
{
    const std::vector<std::size_t> lignes = CasesParLigne(octets);
    // Sans aucune ligne, « aucune case » le dit.
    if (!lignes.empty() && lignes.size() != HAUTEUR) {
        problemes.push_back(Nombre(lignes.size(), "ligne", "lignes") + " au lieu de 21");
    }
    std::vector<std::string> inegales;
    for (std::size_t i = 0; i < lignes.size() && i < HAUTEUR; ++i) {
        if (lignes[i] != LARGEUR) {
            inegales.push_back(
                "ligne " + std::to_string(i + 1) + " (" +
                (lignes[i] == 0 ? std::string("vide") : Nombre(lignes[i], "case", "cases")) + ")");
        }
    }
    if (!inegales.empty()) {
        problemes.push_back(Nombre(inegales.size(), "ligne n'a", "lignes n'ont") +
                            " pas 78 cases : " + Liste(inegales));
        // Le jeu lit les cases dans l'ordre du fichier : la première rangée
        // qui ne commence pas au début de sa ligne montre le décalage.
        for (std::size_t y = 0; y < HAUTEUR; ++y) {
            const std::size_t origine = l.origine[y * LARGEUR];
            if (origine == NULLE_PART) {
                break;
            }
            const Lieu lieu = LieuDe(l, origine);
            if (lieu.ligne != y + 1 || lieu.colonne != 1) {
                problemes.push_back("le jeu lit les cases dans l'ordre du fichier : la rang\xE9"
                                    "e " +
                                    std::to_string(y + 1) + " du plateau commence \xE0 la " +
                                    Texte(lieu));
                break;
            }
        }
    }
    if (l.cases == 0) {
        problemes.emplace_back("aucune case : le plateau reste vide");
    } else if (l.cases < NB_CASES) {
        problemes.push_back("le fichier n'a que " + Nombre(l.cases, "case", "cases") +
                            " sur 1638 : le jeu laisse vide la fin du plateau, \xE0 partir de la "
                            "rang\xE9"
                            "e " +
                            std::to_string(l.cases / LARGEUR + 1) + ", colonne " +
                            std::to_string(l.cases % LARGEUR + 1));
    }
    if (l.ignore != NULLE_PART) {
        problemes.push_back("plus de 1638 cases : le jeu ignore tout \xE0 partir de la " +
                            Texte(LieuDe(l, l.ignore)));
    }
    if (tronque && l.cases < NB_CASES) {
        problemes.emplace_back("le fichier d\xE9passe 4 Mio : la suite n'est pas examin\xE9"
                               "e");
    }

    if (l.arret != NULLE_PART) {
        problemes.push_back("octet 26 (Ctrl-Z) \xE0 la " + Texte(LieuDe(l, l.arret)) +
                            " : le jeu arr\xEAte l\xE0 sa lecture");
    }
    VerifierOctetsDesCases(octets, l, problemes);
}

// Les positions de la grille où se trouve `c`, dans l'ordre de lecture.
std::vector<Position> Positions(const Carte& carte, Case c)
{
    std::vector<Position> positions;
    for (std::int16_t y = 0; y < HAUTEUR; ++y) {
        for (std::int16_t x = 0; x < LARGEUR; ++x) {
            if (ObtenirCase(carte, {x, y}) == c) {
                positions.emplace_back(x, y);
            }
        }
    }
    return positions;
}

std::vector<std::string> Textes(const Lecture& l, const std::vector<Position>& positions)
{
    std::vector<std::string> textes;
    textes.reserve(positions.size());
    for (const Position p : positions) {
        textes.push_back(Court(LieuDe(l, l.origine[Indice(p)])));
    }
    return textes;
}

// Un générateur : il en faut exactement un.
void VerifierGenerateur(const Lecture& l, Case generateur, const std::string& role,
                        std::vector<std::string>& problemes)
{
    const std::vector<Position> positions = Positions(l.carte, generateur);
    const std::string nom = std::string(1, generateur) + " (" + role + ")";
    if (positions.empty()) {
        problemes.push_back("aucun " + nom + " : le jeu refuse ce niveau");
    } else if (positions.size() > 1) {
        problemes.push_back(std::to_string(positions.size()) + " " + nom + " au lieu d'un" +
                            EN_LIEUX + Liste(Textes(l, positions)) + " ; le jeu refuse ce niveau");
    }
}

bool EstPraticable(const Carte& carte, Position p)
{
    return !EstObstacle(ObtenirCase(carte, p));
}

constexpr std::array<Position (*)(Position), 4> VOISINS = {Est, Nord, Ouest, Sud};

// Les cases que Glouto peut atteindre depuis `depart`, les bords se rejoignant.
std::array<bool, NB_CASES> Atteintes(const Carte& carte, Position depart)
{
    std::array<bool, NB_CASES> atteinte{};
    std::vector<Position> aVoir{depart};
    atteinte[Indice(depart)] = true;
    while (!aVoir.empty()) {
        const Position p = aVoir.back();
        aVoir.pop_back();
        for (const auto voisin : VOISINS) {
            const Position v = voisin(p);
            if (EstPraticable(carte, v) && !atteinte[Indice(v)]) {
                atteinte[Indice(v)] = true;
                aVoir.push_back(v);
            }
        }
    }
    return atteinte;
}

// Le jeu lui-même : générateurs, sortie des fantômes, pastilles.
void VerifierJeu(Lecture& l, std::vector<std::string>& problemes)
{
    VerifierGenerateur(l, GENERATEUR_GLOUTO, "d\xE9part de Glouto", problemes);
    VerifierGenerateur(l, GENERATEUR_FANTOME, "g\xE9n\xE9rateur des fant\xF4mes", problemes);

    const std::vector<Position> generateurs = Positions(l.carte, GENERATEUR_FANTOME);
    if (generateurs.size() == 1 &&
        std::none_of(VOISINS.begin(), VOISINS.end(), [&](const auto voisin) {
            return EstPraticable(l.carte, voisin(generateurs.front()));
        })) {
        problemes.push_back("le F (" + TexteCase(l, generateurs.front()) +
                            ") est emmur\xE9 : aucun fant\xF4me n'en sortira");
    }

    const std::vector<Position> pastilles = Positions(l.carte, PASTILLE);
    if (pastilles.empty()) {
        problemes.emplace_back("aucune pastille : la partie ne peut pas \xEAtre gagn\xE9"
                               "e");
        return;
    }
    if (CompterCases(l.carte, GENERATEUR_GLOUTO) != 1) {
        return;
    }
    PlacerGlouto(l.carte);
    const std::array<bool, NB_CASES> atteintes = Atteintes(l.carte, PositionGlouto(l.carte));
    std::vector<Position> horsDAtteinte;
    for (const Position p : pastilles) {
        if (!atteintes[Indice(p)]) {
            horsDAtteinte.push_back(p);
        }
    }
    if (!horsDAtteinte.empty()) {
        problemes.push_back(Nombre(horsDAtteinte.size(), "pastille", "pastilles") +
                            " que Glouto ne peut pas atteindre depuis le P" + EN_LIEUX +
                            Liste(Textes(l, horsDAtteinte)));
    }
}

bool Verifier(const std::string& nom, const std::string& octets, bool tronque,
              std::ostream& rapport)
{
    Lecture l = Lire(octets);
    std::vector<std::string> problemes;
    VerifierForme(octets, l, tronque, problemes);
    VerifierJeu(l, problemes);
    if (problemes.empty()) {
        const auto pastilles = static_cast<std::size_t>(CompterCases(l.carte, PASTILLE));
        rapport << nom << " : rien \xE0 signaler, " << Nombre(pastilles, "pastille", "pastilles")
                << '\n';
        return true;
    }
    rapport << nom << " : " << Nombre(problemes.size(), "probl\xE8me", "probl\xE8mes") << '\n';
    for (const std::string& probleme : problemes) {
        rapport << "  " << probleme << '\n';
    }
    return false;
}

} // namespace

bool VerifierOctets(const std::string& nom, const std::string& octets, std::ostream& rapport)
{
    return Verifier(nom, octets, false, rapport);
}

bool VerifierFichier(const std::string& chemin, std::ostream& rapport)
{
    // Sans attendre l'écrivain d'un tube nommé : sans lui, il se lit vide.
    const int fd = OuvrirSansAttendre(chemin.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    std::string octets;
    const int erreur = fd < 0 ? errno : LireTout(fd, TAILLE_EXAMINEE + 1, octets);
    if (fd >= 0) {
        ::close(fd);
    }
    if (erreur != 0) {
        rapport << chemin << " : illisible (" << TexteErreur(erreur) << ")\n";
        return false;
    }
    const bool tronque = octets.size() > TAILLE_EXAMINEE;
    if (tronque) {
        octets.resize(TAILLE_EXAMINEE);
    }
    return Verifier(chemin, octets, tronque, rapport);
}
