#include "console/ecran.h"

#include "console/caracteres.h"
#include "console/secours.h"
#include "console/signaux.h"
#include "console/terminal.h"
#include "console/touches.h"
#include "console/zone_texte.h"
#include "plateau/carte.h"
#include "systeme/ecriture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace {

// Le plateau, puis au moins le score et la ligne du menu.
constexpr int COLONNES_MIN = LARGEUR;
constexpr int LIGNES_MIN = HAUTEUR + 2;

constexpr std::size_t LIGNE_IMAGE = LARGEUR + 1;

// Au-delà, le texte sous le plateau (une avalanche de choix illégaux) ne garde
// que sa première ligne (le score) et ses dernières lignes.
constexpr std::size_t TEXTE_MAX = std::size_t{1} << 16;
constexpr std::size_t LIGNES_GARDEES = 512;

// Délai d'attente de la suite d'une séquence d'échappement ou d'un caractère
// commencés (ms) : une liaison lente peut les couper. ESC seul n'étant qu'un
// choix illégal, attendre longtemps ne coûte rien.
constexpr int DELAI_SEQUENCE = 200;

// Paires de couleurs, sur le fond du terminal.
enum Paire : short { SANS_PAIRE, PAIRE_MUR, PAIRE_FANTOME, PAIRE_GLOUTO };

struct Etat {
    SCREEN* ecran = nullptr;
    const JeuDeCaracteres* jeu = nullptr;
    std::array<cchar_t, 256> cases{}; // l'allure de chaque octet posé sur le plateau
    std::string image;                // le dernier plateau reçu
    std::string pose;                 // le plateau tel qu'il est posé ; vide : tout à reposer
    TexteDuTour texte;                // le texte écrit depuis le dernier plateau
    Repetition repetition;            // la phrase que le jeu répète à chaque refus
    // L'écran de fin : le plateau montré autour de la rangée de Glouto, le
    // texte de la fin en entier, l'invite qui le ferme.
    bool fin = false;
    std::size_t rangeeFin = 0;
    std::string invite;
    bool texteAJour = false;
    bool tropPetit = false;
    bool aReprendre = false;   // relancé (SIGCONT) : modes et écran à refaire au premier plan
    int toucheSuspension = -1; // l'octet de Ctrl-Z (VSUSP), lu par le jeu lui-même ; -1 : aucun
    termios modesAvant{};      // les modes du terminal avant curses
    bool alternatif = true;    // le terminal a un écran alternatif (smcup)
    bool utf8 = true;          // les touches arrivent en UTF-8
    std::string entree;        // les octets reçus du clavier, pas encore joués
    std::size_t luDansEntree = 0;
    bool delaiEcoule = false; // plus rien n'est venu compléter la touche commencée
    EtatTouches touches;      // le découpage des touches, d'une lecture à l'autre
    int curseurLigne = 0;     // le curseur au dernier texte posé
    int curseurColonne = 0;
    std::string bandeau;     // le bandeau de la dernière ligne ; vide : aucun
    bool interrompu = false; // Ctrl-C, pris comme la fin de l'entrée, pas encore rendu
    // L'écran virtuel : curses écrit dans une mémoire (memfd), sans clavier.
    bool virtuel = false;
    int memoire = -1;
    FILE* sortieVirtuelle = nullptr;
    FILE* entreeVirtuelle = nullptr;
};
Etat etat;

bool Valide(const char* capacite)
{
    // tigetstr rend (char*)-1 pour un nom qui n'est pas une chaîne.
    return capacite != nullptr && reinterpret_cast<std::intptr_t>(capacite) != -1;
}

// Les lignes du terminal, telles qu'il les dit maintenant ; à défaut, celles
// que curses croit.
int LignesDuTerminal()
{
    winsize taille{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &taille) == 0 && taille.ws_row > 0) {
        return taille.ws_row;
    }
    return LINES;
}

// Les octets d'une capacité terminfo (sans ses délais), ajoutés à `octets`.
std::string* octetsVises = nullptr;
int AjouterOctet(int c)
{
    octetsVises->push_back(static_cast<char>(c));
    return c;
}
void AjouterCapacite(std::string& octets, const char* capacite)
{
    if (Valide(capacite)) {
        octetsVises = &octets;
        tputs(capacite, 1, AjouterOctet);
        octetsVises = nullptr;
    }
}

// La zone de défilement remise à toute la hauteur du terminal, `lignes`.
std::string ZoneEntiere(int lignes)
{
    std::string octets;
    const char* csr = tigetstr("csr");
    if (Valide(csr)) {
        AjouterCapacite(octets, tiparm(csr, 0, lignes - 1));
    }
    return octets;
}

// Ce qui rend l'écran d'un terminal de `lignes` lignes si le programme plante :
// attributs, zone de défilement, curseur en bas à gauche et visible, pavé
// numérique rendu, écran alternatif quitté.
std::string OctetsDeSecours(int lignes)
{
    std::string octets;
    AjouterCapacite(octets, tigetstr("sgr0"));
    octets += ZoneEntiere(lignes);
    const char* cup = tigetstr("cup");
    if (Valide(cup)) {
        AjouterCapacite(octets, tiparm(cup, lignes - 1, 0));
    }
    AjouterCapacite(octets, tigetstr("cnorm"));
    AjouterCapacite(octets, tigetstr("rmkx"));
    AjouterCapacite(octets, tigetstr("rmcup"));
    return octets;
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

// Écrit des octets du jeu à la position du curseur, convertis par la table.
void PoserOctets(std::string_view octets)
{
    std::wstring caracteres;
    caracteres.reserve(octets.size());
    for (const char c : octets) {
        caracteres += etat.jeu->caracteres[static_cast<unsigned char>(c)];
    }
    waddnwstr(stdscr, caracteres.c_str(), static_cast<int>(caracteres.size()));
}

// Le bandeau a sa propre ligne, la dernière, quand le terminal a une ligne de
// plus que le plateau et son texte, et toujours sur l'écran de fin ; sinon il
// se pose à droite du score.
bool BandeauSeul()
{
    return !etat.bandeau.empty() && (LINES > LIGNES_MIN || etat.fin);
}

// Le bandeau tel qu'il se pose, un blanc de chaque côté, coupé à sa place :
// toute la dernière ligne (qu'il remplit), ou au plus la moitié de la ligne
// du score, à sa droite.
std::string TexteDuBandeau()
{
    const auto largeur = static_cast<std::size_t>(COLS);
    const bool seul = BandeauSeul();
    const std::size_t place = std::max(seul ? largeur : largeur / 2, std::size_t{2});
    std::string texte(1, ' ');
    texte += BandeauCoupe(etat.bandeau, place - 2);
    texte.resize(seul ? place : texte.size() + 1, ' ');
    return texte;
}

// Pose `texte` (TexteDuBandeau) en vidéo inverse au bout de la ligne
// `ligne` : la dernière, ou celle du score.
void PoserBandeau(int ligne, const std::string& texte)
{
    const auto largeur = static_cast<std::size_t>(COLS);
    wattr_on(stdscr, A_REVERSE, nullptr);
    wmove(stdscr, ligne, static_cast<int>(largeur - std::min(texte.size(), largeur)));
    PoserOctets(texte);
    wattr_off(stdscr, A_REVERSE, nullptr);
}

// Pose des lignes de texte à partir de la rangée `premiere`, chacune effacée
// jusqu'au bout, puis efface les suivantes jusqu'à `fin` (exclue).
void PoserLignes(const std::vector<std::string>& lignes, int premiere, int fin)
{
    for (int r = premiere; r < fin; ++r) {
        wmove(stdscr, r, 0);
        wclrtoeol(stdscr);
        const auto i = static_cast<std::size_t>(r - premiere);
        if (i < lignes.size()) {
            PoserOctets(lignes[i]);
        }
    }
}

// Pose le texte du tour sous le plateau (voir DisposerTexte), et le curseur.
void PoserTexte()
{
    const bool seul = BandeauSeul();
    const auto hauteur = static_cast<std::size_t>(LINES - HAUTEUR - (seul ? 1 : 0));
    const std::string bandeau = etat.bandeau.empty() ? std::string() : TexteDuBandeau();
    const std::size_t reserve = seul ? 0 : bandeau.size();
    const Disposition d = DisposerTexte(etat.texte, etat.repetition, static_cast<std::size_t>(COLS),
                                        hauteur, reserve);
    PoserLignes(d.lignes, HAUTEUR, HAUTEUR + static_cast<int>(hauteur));
    if (!bandeau.empty()) {
        PoserBandeau(seul ? LINES - 1 : HAUTEUR + static_cast<int>(d.ligneDuScore), bandeau);
    }
    etat.curseurLigne = HAUTEUR + static_cast<int>(d.curseurLigne);
    etat.curseurColonne = static_cast<int>(d.curseurColonne);
    wmove(stdscr, etat.curseurLigne, etat.curseurColonne);
    etat.texteAJour = true;
}

// Pose tout l'écran de fin (voir DisposerFin) : les rangées du plateau autour
// de Glouto, le texte de la fin, l'invite et le curseur après elle.
void PoserFin()
{
    const bool seul = BandeauSeul();
    const auto hauteur = static_cast<std::size_t>(LINES - (seul ? 1 : 0));
    const DispositionFin d =
        DisposerFin(etat.texte.octets, etat.invite, static_cast<std::size_t>(COLS), hauteur,
                    HAUTEUR, std::min<std::size_t>(etat.rangeeFin, HAUTEUR - 1));
    for (std::size_t y = 0; y < d.rangees && !etat.image.empty(); ++y) {
        for (std::size_t x = 0; x < LARGEUR; ++x) {
            const auto octet =
                static_cast<unsigned char>(etat.image[(d.premiereRangee + y) * LIGNE_IMAGE + x]);
            mvwadd_wch(stdscr, static_cast<int>(y), static_cast<int>(x), &etat.cases[octet]);
        }
        wclrtoeol(stdscr);
    }
    const auto debut = static_cast<int>(d.rangees);
    PoserLignes(d.lignes, debut, static_cast<int>(hauteur));
    if (seul) {
        PoserBandeau(LINES - 1, TexteDuBandeau());
    }
    // Le plateau n'est plus à sa place : le prochain sera posé en entier.
    etat.pose.clear();
    etat.curseurLigne = debut + static_cast<int>(d.curseurLigne);
    etat.curseurColonne = static_cast<int>(d.curseurColonne);
    wmove(stdscr, etat.curseurLigne, etat.curseurColonne);
    etat.texteAJour = true;
}

// Trop petit : la taille qu'il faut et comment partir, en haut à gauche.
void PoserMessageTaille()
{
    const std::vector<std::string> lignes =
        MessageTaille(static_cast<std::size_t>(COLS), static_cast<std::size_t>(LINES));
    // Sans le signe ×, le jeu de caractères du terminal l'écrit x.
    const bool fois = etat.jeu->caracteres[0xD7] == L'\u00D7';
    for (std::size_t r = 0; r < lignes.size(); ++r) {
        std::string ligne = lignes[r];
        if (!fois) {
            std::replace(ligne.begin(), ligne.end(), '\xD7', 'x');
        }
        wmove(stdscr, static_cast<int>(r), 0);
        PoserOctets(ligne);
    }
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
        PoserMessageTaille();
    } else {
        PoserPlateau();
    }
}

// Suit la taille du terminal, qui vient de changer ou a pu changer.
void SuivreTaille()
{
    if (etat.virtuel) {
        ToutReposer();
        return;
    }
    winsize taille{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &taille) == 0 && taille.ws_row > 0 &&
        taille.ws_col > 0 && (taille.ws_row != LINES || taille.ws_col != COLS)) {
        resizeterm(taille.ws_row, taille.ws_col);
    }
    ArmerSecours(STDOUT_FILENO, etat.modesAvant, OctetsDeSecours(LINES));
    ToutReposer();
}

// Rend le terminal comme avant curses (modes, écran principal, zone de
// défilement à la taille qu'il a maintenant), s'il est au jeu et pas déjà rendu.
void RendreTerminal()
{
    if (isendwin() || PlanDuTerminal(STDOUT_FILENO) != Plan::PREMIER) {
        return;
    }
    SansArretDuTerminal([] {
        // Une zone de défilement posée pour une taille d'avant (un
        // changement de taille juste avant Ctrl-Z) ne reste pas au shell.
        // curses a déjà tout envoyé (chaque envoi part en entier) : écrits
        // directement, ces octets passent avant ceux de endwin.
        const std::string zone = ZoneEntiere(LignesDuTerminal());
        EcrireTout(STDOUT_FILENO, zone);
        endwin();
    });
}

// Fin du jeu par `signal`, sans verdict ; le terminal rendu s'il est encore là
// et au jeu.
[[noreturn]] void Mourir(int signal)
{
    DesarmerSecours();
    RendreTerminal();
    MourirPar(signal);
}

// Le terminal a raccroché (fermé, perdu) : le jeu finit comme par SIGHUP, sans
// verdict et sans rien tenter sur un terminal qui n'est plus là.
[[noreturn]] void Raccrocher()
{
    Mourir(SIGHUP);
}

// Relancé au premier plan : les modes du jeu et tout l'écran refaits à la
// taille actuelle, au prochain envoi. Le shell a pu écrire sur l'écran et
// remettre ses modes pendant l'arrêt ; curses quitte donc d'abord, puis
// reprend tout (modes, écran alternatif, zone de défilement, pavé numérique).
void Reprendre()
{
    etat.aReprendre = false;
    RendreTerminal();
    SuivreTaille();
}

// Les signaux notés depuis la dernière fois.
void TraiterSignaux()
{
    for (int signal = ProchainSignal(); signal != 0; signal = ProchainSignal()) {
        if (signal == SIGWINCH) {
            SuivreTaille();
        } else if (signal == SIGTSTP) {
            // Envoyé par kill (Ctrl-Z est lu comme une touche). Rendu
            // seulement s'il est encore au jeu : le shell a pu le reprendre
            // déjà, si le même signal a arrêté le script qui a lancé le jeu.
            RendreTerminal();
            Suspendre();
            etat.aReprendre = true;
        } else if (signal == SIGCONT) {
            etat.aReprendre = true;
        } else if (signal == SIGINT && InterruptionDouce()) {
            etat.interrompu = true;
        } else {
            Mourir(signal);
        }
    }
}

// Ctrl-Z : le terminal rendu, puis tout le groupe du jeu arrêté, comme le
// noyau l'aurait fait de la touche, mais dans cet ordre : le shell, qui
// reprend le terminal dès que le script qui a lancé le jeu s'arrête, trouve
// toujours son écran et ses modes.
void SuspendreAuClavier()
{
    RendreTerminal();
    SuspendreLeGroupe();
    etat.aReprendre = true;
}

// Attend que le terminal soit au jeu (jamais touché avant), en traitant les
// signaux qui arrivent entre-temps ; s'il est perdu, le jeu finit.
void AttendreSonTour()
{
    for (;;) {
        TraiterSignaux();
        const Plan plan = PlanDuTerminal(STDOUT_FILENO);
        if (plan == Plan::PERDU) {
            Raccrocher();
        }
        if (plan == Plan::PREMIER) {
            if (etat.aReprendre) {
                Reprendre();
            }
            return;
        }
        etat.aReprendre = true;
        AttendrePremierPlan();
    }
}

// Envoie au terminal ce qui a changé, en une écriture.
void Envoyer()
{
    if (!etat.tropPetit && !etat.texteAJour) {
        if (etat.fin) {
            PoserFin();
        } else {
            PoserTexte();
        }
    }
    if (!etat.tropPetit) {
        etat.texte.vu = RepereFinal(etat.texte);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

enum class Lecture { RIEN, OCTETS, PERDUE };

// Lit ce que le terminal a déjà reçu du clavier, sans attendre.
Lecture LireClavier()
{
    pollfd pret{STDIN_FILENO, POLLIN, 0};
    if (::poll(&pret, 1, 0) <= 0) {
        return Lecture::RIEN;
    }
    char octets[4096];
    const ssize_t n = ::read(STDIN_FILENO, octets, sizeof octets);
    if (n > 0) {
        if (etat.luDansEntree == etat.entree.size()) {
            etat.entree.clear();
            etat.luDansEntree = 0;
        }
        etat.entree.append(octets, static_cast<std::size_t>(n));
        return Lecture::OCTETS;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN) ? Lecture::RIEN : Lecture::PERDUE;
}

// Attend que le clavier ou un signal se manifeste ; `delai` en ms (-1 : sans
// fin). Faux si le délai est écoulé sans rien.
bool AttendreClavier(int delai)
{
    pollfd attente[2] = {{STDIN_FILENO, POLLIN, 0}, {DescripteurReveil(), POLLIN, 0}};
    return ::poll(attente, 2, delai) != 0;
}

// Envoie ce qui a changé à l'écran, puis attend une touche au plus `delaiMs`
// (-1 : sans fin) : EcranLireOctet et EcranAttendreTouche.
int LireTouche(int delaiMs)
{
    // Pas de clavier sur l'écran virtuel : les touches viennent d'ailleurs.
    if (etat.virtuel) {
        return delaiMs < 0 ? TOUCHE_FIN : AUCUNE_TOUCHE;
    }
    using Horloge = std::chrono::steady_clock;
    const Horloge::time_point limite = delaiMs < 0
                                           ? Horloge::time_point::max()
                                           : Horloge::now() + std::chrono::milliseconds(delaiMs);
    for (;;) {
        // Rien ne se lit ni ne s'écrit tant que le terminal n'est pas au jeu ;
        // les signaux arrivés entre deux touches sont traités aussitôt (Ctrl-C
        // au milieu d'un collage).
        AttendreSonTour();
        if (etat.interrompu) {
            // Ctrl-C pris comme la fin de l'entrée (InterruptionCommeTouche).
            etat.interrompu = false;
            etat.texte.touche = RepereFinal(etat.texte);
            return TOUCHE_FIN;
        }
        // Les touches déjà reçues se jouent d'abord, sans rien dessiner.
        const std::string_view recu = std::string_view(etat.entree).substr(etat.luDansEntree);
        if (!recu.empty() && static_cast<unsigned char>(recu.front()) == etat.toucheSuspension) {
            // Ce qui est arrivé avec Ctrl-Z, derrière lui, n'est pas joué à la
            // reprise : tapé pour le shell, il est perdu comme ce que le noyau
            // jette de l'entrée quand il arrête le jeu.
            etat.luDansEntree = etat.entree.size();
            SuspendreAuClavier();
            continue;
        }
        if (!recu.empty()) {
            const Touche touche = DecouperTouche(etat.touches, recu, etat.utf8, etat.delaiEcoule);
            if (touche.longueur > 0) {
                etat.luDansEntree += touche.longueur;
                etat.delaiEcoule = false;
                if (touche.octet == TOUCHE_AUCUNE) {
                    continue;
                }
                if (touche.octet == TOUCHE_REDESSINER) {
                    clearok(curscr, TRUE);
                    continue;
                }
                // Trop petit, l'écran ne montre pas le jeu : rien ne s'y joue à
                // l'aveugle, les touches sont perdues, sauf celles qui finissent
                // la partie (Q et Ctrl-D).
                if (etat.tropPetit && touche.octet != TOUCHE_FIN && touche.octet != 'q' &&
                    touche.octet != 'Q') {
                    continue;
                }
                etat.texte.touche = RepereFinal(etat.texte);
                return touche.octet;
            }
        }
        const Lecture lecture = LireClavier();
        if (lecture == Lecture::OCTETS) {
            continue;
        }
        if (lecture == Lecture::PERDUE) {
            // Le terminal a raccroché (EIO, fin de fichier en mode brut).
            Raccrocher();
        }
        // Plus rien à jouer : l'écran montre enfin où en est la partie, puis
        // attend la suite d'une touche commencée, ou la touche suivante.
        Envoyer();
        const bool commencee = !recu.empty() || etat.touches.resteDeSequence;
        int attente = commencee ? DELAI_SEQUENCE : -1;
        // L'attente finit au délai de l'appelant, pas à celui d'une touche
        // commencée : celle-ci attend encore sa suite à l'appel suivant.
        bool delaiDeLAppelant = false;
        if (delaiMs >= 0) {
            const auto reste =
                std::chrono::ceil<std::chrono::milliseconds>(limite - Horloge::now()).count();
            if (reste <= 0) {
                return AUCUNE_TOUCHE;
            }
            if (attente < 0 || reste < attente) {
                attente = static_cast<int>(reste);
                delaiDeLAppelant = true;
            }
        }
        if (!AttendreClavier(attente) && !delaiDeLAppelant) {
            etat.delaiEcoule = true;
            // La fin d'une séquence trop longue ne viendra plus : ce qui
            // arrivera est une autre touche.
            etat.touches.resteDeSequence = false;
        }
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
    // La locale d'abord (LC_CTYPE) : ncursesw la lit au démarrage pour savoir
    // écrire les caractères hors de l'ASCII.
    etat.jeu = &JeuDuTerminal();
    etat.utf8 = etat.jeu->utf8;
    // Lancé à l'arrière-plan (glouto &) : curses ne démarre qu'au premier
    // plan. Jusque-là le terminal n'a rien à rendre, et les signaux gardent
    // leur effet par défaut, comme pour tout programme : kill %1 le
    // termine, même arrêté.
    while (PlanDuTerminal(STDOUT_FILENO) == Plan::ARRIERE) {
        AttendrePremierPlan();
        // Seul Ctrl-C peut être pris si tôt (une démo le prend comme une
        // touche) : noté pour la première lecture, il n'est plus en attente
        // et ne fait pas tourner cette boucle à vide.
        if (ProchainSignal() == SIGINT) {
            etat.interrompu = true;
        }
    }
    if (::tcgetattr(STDOUT_FILENO, &etat.modesAvant) != 0) {
        return false;
    }
    // Les gestionnaires du jeu ensuite : curses ne pose alors pas les siens.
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
    // Le dessin n'est jamais interrompu par les touches qui arrivent : il n'a
    // lieu que quand il n'y en a plus à jouer.
    typeahead(-1);
    // Ctrl-S et Ctrl-Q sont des touches comme les autres, pas l'arrêt et la
    // reprise de l'affichage : le contrôle de flux est coupé pendant le jeu
    // (mode du programme, que curses remet à chaque reprise). Ctrl-Z (la
    // touche de suspension du terminal, s'il en a une) arrive aussi au jeu
    // comme un octet, s'il prend SIGTSTP et que ce terminal est le sien : il
    // rend le terminal avant d'arrêter son groupe (SuspendreAuClavier). Les
    // touches de signal marchent toujours pendant le jeu (cbreak met ISIG).
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        if (SignalPris(SIGTSTP) && modes.c_cc[VSUSP] != _POSIX_VDISABLE &&
            ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
            etat.toucheSuspension = modes.c_cc[VSUSP];
            modes.c_cc[VSUSP] = _POSIX_VDISABLE;
        }
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
        def_prog_mode();
    }
    etat.alternatif = Valide(tigetstr("smcup"));
    // ncursesw 6.4 envoie chaque déplacement du curseur d'une écriture à part
    // tant qu'il n'a pas été suspendu une fois (endwin) puis repris : un tour
    // partirait en dizaines d'écritures. Une suspension tout de suite, avant
    // le premier dessin, l'en débarrasse.
    endwin();
    PreparerCases(CouleursVoulues());
    ArmerSecours(STDOUT_FILENO, etat.modesAvant, OctetsDeSecours(LINES));
    ToutReposer();
    return true;
}

void EcranPlateau(std::string_view image)
{
    etat.image.assign(image);
    // Ce que le jeu a écrit depuis la dernière touche et qui n'a pas été
    // montré (une ligne d'erreur) n'a pas encore été vu : il reste au-dessus
    // du score du nouveau tour. Les touches peuvent venir d'ailleurs que du
    // clavier (une démo) : ce qui a été montré a été vu.
    CommencerTour(etat.texte);
    etat.texteAJour = false;
    if (etat.fin) {
        // Après un écran de fin (la partie suivante), tout est à refaire.
        etat.fin = false;
        etat.invite.clear();
        werase(stdscr);
    }
    if (!etat.tropPetit) {
        PoserPlateau();
    }
}

void EcranTexte(std::string_view octets)
{
    AjouterTexte(etat.texte, octets, etat.repetition);
    if (etat.texte.octets.size() > TEXTE_MAX) {
        // Ne reste que ce qui peut encore se voir et le score : les lignes
        // coupées partent entières, le reste se coupe donc comme avant.
        RaccourcirTexte(etat.texte, static_cast<std::size_t>(COLS), LIGNES_GARDEES);
    }
    etat.texteAJour = false;
}

int EcranLireOctet()
{
    return LireTouche(-1);
}

int EcranAttendreTouche(int delaiMs)
{
    return LireTouche(delaiMs);
}

std::string FermerEcran()
{
    // L'écran virtuel n'a pas de terminal : rien à rendre ni à réécrire.
    if (etat.virtuel) {
        FermerEcranEnMemoire();
        return {};
    }
    // Un signal arrivé après la dernière touche n'est pas perdu : celui qui met
    // fin au jeu l'emporte sur le verdict. Un terminal perdu n'en aura pas.
    TraiterSignaux();
    if (PlanDuTerminal(STDOUT_FILENO) == Plan::PERDU) {
        Raccrocher();
    }
    const auto largeur = static_cast<std::size_t>(COLS);
    // Le dernier écran garde au moins la hauteur que le jeu demande, pour que
    // le score et le verdict y soient même quand le terminal est minuscule.
    const auto hauteur = static_cast<std::size_t>(std::max(LINES, LIGNES_MIN));
    // Sans écran alternatif, le dernier écran du jeu reste là où il est : il
    // est mis à jour de ce que la dernière touche a joué, et seul ce qui la
    // suit (le verdict) s'écrit dessous.
    // L'écran de fin, lui, ne montre pas tout le plateau ni le dernier écran
    // tel qu'il sera : sans écran alternatif, il est effacé, puis le dernier
    // écran s'écrit en entier.
    const bool auJeu = PlanDuTerminal(STDOUT_FILENO) == Plan::PREMIER;
    const bool resteAffiche = !etat.alternatif && !etat.tropPetit && auJeu && !etat.fin;
    const bool effacer = !etat.alternatif && !etat.tropPetit && auJeu && etat.fin;
    // La suite de refus qui finit le texte s'y écrit en une phrase.
    EcrireRepetitions(etat.texte, etat.repetition);
    const std::string& texte = etat.texte.octets;
    const std::size_t derniereTouche = std::min(etat.texte.touche.position, texte.size());
    std::string retour;
    if (resteAffiche) {
        // Le bandeau n'entre pas dans le dernier écran.
        etat.bandeau.clear();
        retour = TexteApresTouche(texte, derniereTouche);
        etat.texte.octets.resize(derniereTouche);
        etat.texteAJour = false;
        Envoyer();
    }
    DesarmerSecours();
    RendreTerminal();
    const auto ecrire = [](int c) { return std::putchar(c); };
    if (resteAffiche) {
        // endwin laisse le curseur en bas à gauche : il revient à la fin du texte.
        tputs(tiparm(tigetstr("cup"), etat.curseurLigne, etat.curseurColonne), 1, ecrire);
        std::fflush(stdout);
    }
    if (effacer) {
        tputs(tigetstr("clear"), 1, ecrire);
        std::fflush(stdout);
    }
    delscreen(etat.ecran);
    etat.ecran = nullptr;
    RetirerSignaux();
    // Ceux arrivés pendant que le terminal était rendu, avant que leur effet
    // par défaut ne revienne.
    for (int signal = ProchainSignal(); signal != 0; signal = ProchainSignal()) {
        if (SignalDeFin(signal) && (signal != SIGINT || !InterruptionDouce())) {
            MourirPar(signal);
        }
    }
    etat.entree.clear();
    etat.luDansEntree = 0;
    // Ce que le joueur a tapé et que le jeu n'a pas lu ne va pas au shell.
    if (PlanDuTerminal(STDIN_FILENO) == Plan::PREMIER) {
        SansArretDuTerminal([] { ::tcflush(STDIN_FILENO, TCIFLUSH); });
    }
    if (resteAffiche) {
        return retour;
    }
    return TexteEcranFinal(etat.image, texte, derniereTouche, largeur, hauteur);
}

void EcranBandeau(std::string_view texte)
{
    if (etat.bandeau != texte) {
        etat.bandeau.assign(texte);
        etat.texteAJour = false;
    }
}

void EcranPhraseRepetee(std::string_view avant, std::string_view apres, std::string_view fin)
{
    // Le signe du compte : l'écran n'est peut-être pas encore ouvert, le jeu de
    // caractères du terminal est déjà celui qu'il prendra.
    const bool fois = JeuDuTerminal().caracteres[0xD7] == L'\u00D7';
    etat.repetition = FaireRepetition(avant, apres, fin, fois ? '\xD7' : 'x');
}

void EcranPlateauDeFin(std::string_view image, int rangee)
{
    EcranPlateau(image);
    etat.fin = true;
    etat.rangeeFin = static_cast<std::size_t>(std::max(rangee, 0));
    etat.invite.clear();
    etat.texteAJour = false;
}

void EcranInviteDeFin(std::string_view texte)
{
    etat.invite.assign(texte);
    etat.texteAJour = false;
}

bool EcranEnMemoire()
{
    return etat.virtuel;
}

bool OuvrirEcranEnMemoire(const std::string& terminal, int colonnes, int lignes)
{
    if (etat.ecran != nullptr && !etat.virtuel) {
        return false;
    }
    FermerEcranEnMemoire();
    if (colonnes <= 0 || lignes <= 0) {
        return false;
    }
    etat.jeu = &JeuDuTerminal();
    etat.utf8 = etat.jeu->utf8;
    // curses écrit tout par write(2) sur le descripteur de sa sortie, sans
    // passer par le tampon du FILE* : une mémoire qui a un descripteur
    // (memfd) reçoit tout, sans jamais bloquer comme un tube plein.
    const int memoire = ::memfd_create("glouto-ecran-virtuel", MFD_CLOEXEC);
    FILE* sortie = memoire < 0 ? nullptr : ::fdopen(memoire, "w");
    FILE* entree = std::fopen("/dev/null", "re");
    // newterm pose les gestionnaires de curses sur ceux de ces signaux qui
    // ont leur effet par défaut, et delscreen ne les ôte pas : l'écran
    // virtuel n'a pas de terminal à suivre, les signaux gardent leur effet.
    constexpr std::array<int, 4> SIGNAUX_DE_CURSES = {SIGINT, SIGTERM, SIGTSTP, SIGWINCH};
    std::array<struct sigaction, SIGNAUX_DE_CURSES.size()> avant{};
    for (std::size_t i = 0; i < SIGNAUX_DE_CURSES.size(); ++i) {
        ::sigaction(SIGNAUX_DE_CURSES[i], nullptr, &avant[i]);
    }
    SCREEN* ecran = sortie != nullptr && entree != nullptr
                        ? newterm(terminal.c_str(), sortie, entree)
                        : nullptr;
    for (std::size_t i = 0; i < SIGNAUX_DE_CURSES.size(); ++i) {
        ::sigaction(SIGNAUX_DE_CURSES[i], &avant[i], nullptr);
    }
    if (ecran != nullptr) {
        set_term(ecran);
    }
    if (ecran == nullptr || !Valide(tigetstr("cup")) || !Valide(tigetstr("clear"))) {
        if (ecran != nullptr) {
            endwin();
            delscreen(ecran);
        }
        if (sortie != nullptr) {
            std::fclose(sortie);
        } else if (memoire >= 0) {
            ::close(memoire);
        }
        if (entree != nullptr) {
            std::fclose(entree);
        }
        return false;
    }
    resizeterm(lignes, colonnes);
    nonl();
    etat.ecran = ecran;
    etat.virtuel = true;
    etat.memoire = memoire;
    etat.sortieVirtuelle = sortie;
    etat.entreeVirtuelle = entree;
    etat.alternatif = Valide(tigetstr("smcup"));
    etat.image.clear();
    etat.texte = {};
    etat.fin = false;
    etat.invite.clear();
    PreparerCases(CouleursVoulues());
    ToutReposer();
    return true;
}

std::string OctetsEcranEnMemoire()
{
    if (!etat.virtuel) {
        return {};
    }
    Envoyer();
    std::fflush(etat.sortieVirtuelle);
    std::string octets;
    char bloc[4096];
    for (off_t lu = 0;;) {
        const ssize_t n = ::pread(etat.memoire, bloc, sizeof bloc, lu);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        octets.append(bloc, static_cast<std::size_t>(n));
        lu += n;
    }
    // Tout est pris : la mémoire repart de zéro (curses écrit à la position
    // du descripteur).
    if (::ftruncate(etat.memoire, 0) == 0) {
        ::lseek(etat.memoire, 0, SEEK_SET);
    }
    return octets;
}

void FermerEcranEnMemoire()
{
    if (!etat.virtuel) {
        return;
    }
    endwin();
    delscreen(etat.ecran);
    etat.ecran = nullptr;
    std::fclose(etat.sortieVirtuelle);
    std::fclose(etat.entreeVirtuelle);
    etat.sortieVirtuelle = nullptr;
    etat.entreeVirtuelle = nullptr;
    etat.memoire = -1;
    etat.virtuel = false;
}
