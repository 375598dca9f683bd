#include "console/ecran.h"

#include "console/caracteres.h"
#include "console/signaux.h"
#include "console/touches.h"
#include "console/zone_texte.h"
#include "plateau/carte.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace {

// Le plateau, puis au moins le score et la ligne du menu.
constexpr int COLONNES_MIN = LARGEUR;
constexpr int LIGNES_MIN = HAUTEUR + 2;
constexpr const char* MESSAGE_TAILLE = "Terminal trop petit : il faut 78 x 23 au moins.";

constexpr std::size_t LIGNE_IMAGE = LARGEUR + 1;

// Au-delà, le texte sous le plateau (une avalanche de choix illégaux) ne garde
// que ses dernières lignes.
constexpr std::size_t TEXTE_MAX = std::size_t{1} << 16;
constexpr std::size_t LIGNES_GARDEES = 512;

// Délai après un ESC seul avant de le prendre pour la touche Échap (ms).
constexpr int DELAI_ECHAPPEMENT = 25;

// Paires de couleurs, sur le fond du terminal.
enum Paire : short { SANS_PAIRE, PAIRE_MUR, PAIRE_FANTOME, PAIRE_GLOUTO };

struct Etat {
    SCREEN* ecran = nullptr;
    const JeuDeCaracteres* jeu = nullptr;
    std::array<cchar_t, 256> cases{}; // l'allure de chaque octet posé sur le plateau
    std::string image;                // le dernier plateau reçu
    std::string pose;                 // le plateau tel qu'il est posé ; vide : tout à reposer
    std::string texte;                // le texte écrit depuis le dernier plateau
    std::size_t derniereTouche = 0;   // où en était ce texte à la dernière touche lue
    bool texteAJour = false;
    bool tropPetit = false;
};
Etat etat;

bool Valide(const char* capacite)
{
    // tigetstr rend (char*)-1 pour un nom qui n'est pas une chaîne.
    return capacite != nullptr && reinterpret_cast<std::intptr_t>(capacite) != -1;
}

bool CouleursVoulues()
{
    const char* sansCouleur = std::getenv("NO_COLOR");
    if (sansCouleur != nullptr && *sansCouleur != '\0') {
        return false;
    }
    return has_colors() && start_color() == OK && use_default_colors() == OK;
}

// L'allure de chaque octet sur le plateau : son caractère, et sa couleur si le
// terminal en a.
void PreparerCases(bool couleurs)
{
    if (couleurs) {
        init_pair(PAIRE_MUR, COLOR_BLUE, -1);
        init_pair(PAIRE_FANTOME, COLOR_RED, -1);
        init_pair(PAIRE_GLOUTO, COLOR_YELLOW, -1);
    }
    for (std::size_t octet = 0; octet < etat.cases.size(); ++octet) {
        const wchar_t caractere[2] = {etat.jeu->caracteres[octet], L'\0'};
        attr_t attributs = A_NORMAL;
        short paire = SANS_PAIRE;
        if (couleurs) {
            switch (CouleurDOctet(static_cast<unsigned char>(octet))) {
            case Couleur::MUR:
                paire = PAIRE_MUR;
                break;
            case Couleur::FANTOME:
                paire = PAIRE_FANTOME;
                break;
            case Couleur::GLOUTO:
                paire = PAIRE_GLOUTO;
                attributs = A_BOLD;
                break;
            case Couleur::NORMALE:
                break;
            }
        }
        setcchar(&etat.cases[octet], caractere, attributs, paire, nullptr);
    }
}

bool TailleSuffisante()
{
    return LINES >= LIGNES_MIN && COLS >= COLONNES_MIN;
}

// Pose sur l'écran les cases du plateau qui ont changé depuis la dernière fois.
void PoserPlateau()
{
    if (etat.image.empty()) {
        return;
    }
    const bool tout = etat.pose.size() != etat.image.size();
    for (std::size_t y = 0; y < HAUTEUR; ++y) {
        for (std::size_t x = 0; x < LARGEUR; ++x) {
            const std::size_t i = y * LIGNE_IMAGE + x;
            if (tout || etat.pose[i] != etat.image[i]) {
                const auto octet = static_cast<unsigned char>(etat.image[i]);
                mvwadd_wch(stdscr, static_cast<int>(y), static_cast<int>(x), &etat.cases[octet]);
            }
        }
    }
    etat.pose = etat.image;
}

// Pose les dernières lignes du texte sous le plateau, et le curseur à sa fin.
void PoserTexte()
{
    const auto hauteur = static_cast<std::size_t>(LINES - HAUTEUR);
    const auto largeur = static_cast<std::size_t>(COLS);
    const std::vector<std::string_view> lignes = DernieresLignes(etat.texte, largeur, hauteur);
    std::wstring caracteres;
    for (std::size_t r = 0; r < hauteur; ++r) {
        wmove(stdscr, static_cast<int>(HAUTEUR + r), 0);
        wclrtoeol(stdscr);
        if (r < lignes.size()) {
            caracteres.clear();
            for (const char c : lignes[r]) {
                caracteres += etat.jeu->caracteres[static_cast<unsigned char>(c)];
            }
            waddnwstr(stdscr, caracteres.c_str(), static_cast<int>(caracteres.size()));
        }
    }
    wmove(stdscr, static_cast<int>(HAUTEUR + lignes.size() - 1),
          static_cast<int>(lignes.back().size()));
    etat.texteAJour = true;
}

// Tout l'écran à refaire, à la taille actuelle du terminal ; le terminal aussi
// est repeint entièrement au prochain envoi.
void ToutReposer()
{
    clearok(curscr, TRUE);
    werase(stdscr);
    etat.pose.clear();
    etat.texteAJour = false;
    etat.tropPetit = !TailleSuffisante();
    if (etat.tropPetit) {
        mvwaddstr(stdscr, 0, 0, MESSAGE_TAILLE);
    } else {
        PoserPlateau();
    }
}

// Suit la taille du terminal, qui vient de changer ou a pu changer.
void SuivreTaille()
{
    winsize taille{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &taille) == 0 && taille.ws_row > 0 &&
        taille.ws_col > 0 && (taille.ws_row != LINES || taille.ws_col != COLS)) {
        resizeterm(taille.ws_row, taille.ws_col);
    }
    ToutReposer();
}

// Les signaux notés depuis la dernière fois.
void TraiterSignaux()
{
    for (int signal = ProchainSignal(); signal != 0; signal = ProchainSignal()) {
        if (signal == SIGWINCH) {
            SuivreTaille();
        } else if (signal == SIGTSTP) {
            endwin();
            Suspendre();
            // De retour (fg) : le terminal a pu changer de taille entre-temps.
            SuivreTaille();
        } else {
            endwin();
            MourirPar(signal);
        }
    }
}

// Envoie au terminal ce qui a changé, en une écriture.
void Envoyer()
{
    if (!etat.tropPetit && !etat.texteAJour) {
        PoserTexte();
    }
    wnoutrefresh(stdscr);
    doupdate();
}

// Après un ESC que curses n'a pas reconnu : le reste de la séquence, déjà
// arrivé avec lui, est avalé.
void AvalerSequence()
{
    std::u32string apres;
    while (!SequenceComplete(apres)) {
        wint_t suivant = 0;
        const int lu = wget_wch(stdscr, &suivant);
        if (lu == ERR) {
            return;
        }
        apres += lu == KEY_CODE_YES ? U'\uFFFF' : static_cast<char32_t>(suivant);
    }
}

} // namespace

bool EcranPossible()
{
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) {
        return false;
    }
    int erreur = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &erreur) != OK) {
        return false;
    }
    const bool possible = Valide(tigetstr("cup")) && Valide(tigetstr("clear"));
    del_curterm(cur_term);
    return possible;
}

bool OuvrirEcran()
{
    // Les gestionnaires du jeu d'abord : curses ne pose alors pas les siens.
    InstallerSignaux();
    use_tioctl(TRUE);
    etat.ecran = newterm(nullptr, stdout, stdin);
    if (etat.ecran == nullptr) {
        RetirerSignaux();
        return false;
    }
    set_term(etat.ecran);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(DELAI_ECHAPPEMENT);
    // ncursesw 6.4 envoie chaque déplacement du curseur d'une écriture à part
    // tant qu'il n'a pas été suspendu une fois (endwin) puis repris : un tour
    // partirait en dizaines d'écritures. Une suspension tout de suite, avant
    // le premier dessin, l'en débarrasse.
    endwin();
    etat.jeu = &JeuDuTerminal();
    PreparerCases(CouleursVoulues());
    ToutReposer();
    return true;
}

void EcranPlateau(std::string_view image)
{
    etat.image.assign(image);
    etat.texte.clear();
    etat.derniereTouche = 0;
    etat.texteAJour = false;
    if (!etat.tropPetit) {
        PoserPlateau();
    }
}

void EcranTexte(std::string_view octets)
{
    etat.texte.append(octets);
    if (etat.texte.size() > TEXTE_MAX) {
        // Ne reste que ce qui peut encore se voir : les lignes du début partent
        // entières, le reste se coupe donc de la même façon qu'avant.
        const std::vector<std::string_view> lignes =
            DernieresLignes(etat.texte, static_cast<std::size_t>(COLS), LIGNES_GARDEES);
        const auto debut = static_cast<std::size_t>(lignes.front().data() - etat.texte.data());
        etat.texte.erase(0, debut);
        etat.derniereTouche -= std::min(etat.derniereTouche, debut);
    }
    etat.texteAJour = false;
}

int EcranLireOctet()
{
    // Une entrée qui se dit lisible sans jamais rien donner est une entrée perdue.
    constexpr int LECTURES_VIDES_MAX = 1000;
    int lecturesVides = 0;
    bool perdue = false;
    for (;;) {
        TraiterSignaux();
        Envoyer();
        wint_t code = 0;
        const int lu = wget_wch(stdscr, &code);
        if (lu == ERR) {
            if (perdue || lecturesVides > LECTURES_VIDES_MAX) {
                return -1;
            }
            pollfd attente[2] = {{STDIN_FILENO, POLLIN, 0}, {DescripteurReveil(), POLLIN, 0}};
            if (::poll(attente, 2, -1) > 0 && attente[1].revents == 0) {
                perdue = (attente[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
                ++lecturesVides;
            }
            continue;
        }
        lecturesVides = 0;
        perdue = false;
        if (lu == OK && code == 27) {
            AvalerSequence();
        }
        const int octet = OctetDeTouche(lu == KEY_CODE_YES, code);
        if (octet == TOUCHE_REDESSINER) {
            clearok(curscr, TRUE);
        } else if (octet == TOUCHE_TAILLE) {
            SuivreTaille();
        } else if (!etat.tropPetit || octet == TOUCHE_FIN) {
            // Trop petit, l'écran ne montre pas le jeu : rien ne s'y joue à
            // l'aveugle, les touches sont perdues, sauf Ctrl-D qui finit la partie.
            etat.derniereTouche = etat.texte.size();
            return octet;
        }
    }
}

std::string FermerEcran()
{
    // Sur l'écran principal, qui défile, le texte peut prendre toute la hauteur.
    const auto largeur = static_cast<std::size_t>(COLS);
    const auto hauteur = static_cast<std::size_t>(LINES);
    endwin();
    delscreen(etat.ecran);
    etat.ecran = nullptr;
    RetirerSignaux();
    return TexteEcranFinal(etat.image, etat.texte, etat.derniereTouche, largeur, hauteur);
}
