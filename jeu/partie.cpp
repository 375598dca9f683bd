#include "jeu/partie.h"

#include "console/terminal.h"
#include "fantomes/fantomes.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <locale>
#include <string_view>

namespace {

constexpr const char* VICTOIRE = "F\xE9licitations pour cette belle victoire!";
constexpr const char* DEFAITE = "\xC2pre d\xE9"
                                "faite...";

// La phrase de chaque choix refusé, écrite d'un bloc, et ses trois morceaux :
// l'écran plein terminal montre une suite de refus en un seul avis avec son
// compte (PhraseRepetee).
constexpr std::string_view CHOIX_ILLEGAL = "Choix ill\xE9gal, recommencez: ";
constexpr std::string_view ILLEGAL_AVANT = "Choix ill\xE9gal";
constexpr std::string_view ILLEGAL_APRES = ", recommencez";
constexpr std::string_view ILLEGAL_FIN = ": ";
static_assert(CHOIX_ILLEGAL.size() ==
                  ILLEGAL_AVANT.size() + ILLEGAL_APRES.size() + ILLEGAL_FIN.size() &&
              CHOIX_ILLEGAL.starts_with(ILLEGAL_AVANT) && CHOIX_ILLEGAL.ends_with(ILLEGAL_FIN) &&
              CHOIX_ILLEGAL.substr(ILLEGAL_AVANT.size(), ILLEGAL_APRES.size()) == ILLEGAL_APRES);

bool PartieTerminee(const Glouto& glouto)
{
    return glouto.gagne || !glouto.vivant;
}

constexpr std::size_t LIGNE_IMAGE = LARGEUR + 1;
using Image = std::array<char, HAUTEUR * LIGNE_IMAGE>;

// L'image du plateau, construite d'un bloc : les rangées de la grille, puis
// les fantômes posés dessus, puis `glouto` sur la case de Glouto, qui couvre
// un fantôme. Rendue par valeur : construite là où l'appelant la garde, que
// le compilateur sait distincte de la grille (la copie des rangées se fait
// alors sur place, sans appel à memmove) ; intégrée à chaque appel, le tour de
// jeu la construisant à chaque plateau.
[[gnu::always_inline]] inline Image ImageDuPlateau(const Carte& carte, Case glouto)
{
    Image image;
    for (std::size_t y = 0; y < HAUTEUR; ++y) {
        const Rangee& rangee = carte.grille[y];
        std::copy(rangee.begin(), rangee.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(y * LIGNE_IMAGE));
        image[y * LIGNE_IMAGE + LARGEUR] = '\n';
    }
    const auto poser = [&image](Position p, Case symbole) {
        if (EstSurGrille(p)) {
            image[static_cast<std::size_t>(p.y) * LIGNE_IMAGE + static_cast<std::size_t>(p.x)] =
                symbole;
        }
    };
    for (const Fantome& f : carte.fantomes) {
        poser(f.pos, SYMBOLE_FANTOME);
    }
    poser(carte.glouto.pos, glouto);
    return image;
}

// La partie gagnée ou perdue sur l'écran plein terminal : le plateau tel qu'il
// est vraiment (la dernière pastille partie, ou le fantôme sur la case de
// Glouto pris), le score et le verdict, sans attendre de touche.
void MontrerFin(const Carte& carte)
{
    const bool pris = !carte.glouto.vivant && !carte.glouto.gagne;
    const Image image = ImageDuPlateau(carte, pris ? SYMBOLE_FANTOME : SYMBOLE_GLOUTO);
    AfficherPlateauDeFin({image.data(), image.size()}, carte.glouto.pos.y);
    std::cout << "Vous avez " << carte.glouto.points << " points" << std::endl;
}

} // namespace

bool EstChoixAccepte(char c)
{
    return c == 'E' || c == 'N' || c == 'O' || c == 'S' || c == 'Q';
}

int JouerPartie(Carte& carte)
{
    std::int32_t coups = 0;
    return JouerPartie(carte, coups);
}

int JouerPartie(Carte& carte, std::int32_t& coups)
{
    PhraseRepetee(ILLEGAL_AVANT, ILLEGAL_APRES, ILLEGAL_FIN);
    JouerTour(carte);
    for (;;) {
        // La partie finie (la dernière pastille mangée, Glouto pris) se
        // montre aussitôt sur l'écran plein terminal ; ailleurs, elle se
        // constate au choix suivant, qui n'est pas joué.
        const bool finie = PartieTerminee(carte.glouto);
        if (finie && ConsoleEnEcran()) {
            MontrerFin(carte);
            break;
        }
        AfficherMenu(carte.glouto);
        const char choix = LireChoix();
        if (choix == 'Q' || finie) {
            break;
        }
        TraiterChoix(carte, choix);
        ++coups;
        JouerTour(carte);
    }
    std::cout << (carte.glouto.gagne ? VICTOIRE : DEFAITE) << std::endl;
    return 0;
}

bool SurEcranDeFin(const Carte& carte)
{
    return PartieTerminee(carte.glouto) && ConsoleEnEcran();
}

void FermerEcranDeFin(const Carte& carte, std::string_view invite)
{
    if (!SurEcranDeFin(carte)) {
        return;
    }
    AfficherInviteDeFin(invite);
    // Une touche, quelle qu'elle soit, et Ctrl-D aussi : celle que la partie
    // lisait avant son verdict, ailleurs qu'à l'écran.
    std::cin.clear();
    std::cin.get();
}

Issue IssueDeLaPartie(const Glouto& glouto)
{
    if (glouto.gagne) {
        return Issue::VICTOIRE;
    }
    return glouto.vivant ? Issue::ABANDON : Issue::DEFAITE;
}

void JouerTour(Carte& carte)
{
    if (!carte.valide) {
        std::cerr << "La carte " << carte.nom << " est invalide" << std::endl;
        return;
    }
    AfficherCarte(carte);
    // Les fantômes bougent après le dessin : l'écran les montre là où le tour
    // précédent les a laissés.
    DeplacerFantomes(carte);
}

void AfficherCarte(const Carte& carte)
{
    const Image image = ImageDuPlateau(carte, SYMBOLE_GLOUTO);
    AfficherPlateau({image.data(), image.size()});
}

void AfficherMenu(const Glouto& glouto)
{
    std::cout << "Vous avez " << glouto.points << " points" << std::endl;
    std::cout << "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; ";
}

char LireChoix()
{
    // La locale du programme ne change pas pendant la partie : sa table des
    // classes de caractères est cherchée une fois (use_facet coûte à chaque
    // appel une recherche et une conversion dynamique).
    static const std::locale locale;
    static const auto& classes = std::use_facet<std::ctype<char>>(locale);
    std::cout << "Votre choix: ";
    char c = 0;
    while (std::cin >> c) {
        c = classes.toupper(c);
        if (EstChoixAccepte(c)) {
            return c;
        }
        std::cout << CHOIX_ILLEGAL;
    }
    // Plus rien à lire : la partie s'arrête comme sur Q.
    std::cout << std::endl;
    return 'Q';
}

void TraiterChoix(Carte& carte, char choix)
{
    const Position glouto = PositionGlouto(carte);
    switch (choix) {
    case 'E':
        DeplacerGlouto(carte, Est(glouto));
        break;
    case 'N':
        DeplacerGlouto(carte, Nord(glouto));
        break;
    case 'O':
        DeplacerGlouto(carte, Ouest(glouto));
        break;
    case 'S':
        DeplacerGlouto(carte, Sud(glouto));
        break;
    default:
        std::cerr << "ERREUR -- TraiterChoix(), param\xE8tre ill\xE9gal --> " << choix << std::endl;
        break;
    }
}
