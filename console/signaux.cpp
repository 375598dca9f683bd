#include "console/signaux.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Ceux qui mettent fin au jeu d'abord : un SIGTERM arrivé avec le SIGCONT
// qui relance le jeu suspendu (kill %1) l'emporte.
constexpr std::array<int, 7> SIGNAUX = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                        SIGTSTP, SIGCONT, SIGWINCH};

// À l'arrière-plan sans pouvoir s'arrêter, le jeu regarde de temps en temps
// s'il a retrouvé le premier plan (ms).
constexpr int ATTENTE_PREMIER_PLAN = 200;

// Un drapeau par signal, levé par le gestionnaire, baissé par ProchainSignal.
std::array<volatile std::sig_atomic_t, SIGNAUX.size()> recus{};
std::array<struct sigaction, SIGNAUX.size()> anciens{};
std::array<bool, SIGNAUX.size()> pris{};
int reveil[2] = {-1, -1};

// Qui tient les signaux : l'écran (InstallerSignaux), et, pour SIGINT seul,
// Ctrl-C pris comme la fin de l'entrée (PrendreInterruption), même sans l'écran.
bool ecranPris = false;
bool interruptionDouce = false;

// L'attente du premier plan lit zéro octet sur `lecteur`, un double de
// l'entrée standard. Un signal qui arrive pendant cette attente (ou juste
// avant la lecture) met /dev/null à la place de `lecteur` : la lecture, même
// reprise après le gestionnaire, rend alors 0 aussitôt au lieu d'arrêter le
// jeu une fois de plus avec un signal à traiter.
int lecteur = -1;
int nul = -1;
volatile std::sig_atomic_t enAttente = 0;

// Le rang d'un signal pris en charge dans SIGNAUX.
constexpr std::size_t Rang(int signal)
{
    std::size_t i = 0;
    while (i + 1 < SIGNAUX.size() && SIGNAUX[i] != signal) {
        ++i;
    }
    return i;
}

// Rend au signal son effet par défaut.
void ParDefaut(int signal)
{
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    sigemptyset(&defaut.sa_mask);
    ::sigaction(signal, &defaut, nullptr);
}

// Le gestionnaire : note le signal et réveille l'attente des touches.
void NoterSignal(int signal)
{
    const int erreurSauvee = errno;
    recus[Rang(signal)] = 1;
    if (enAttente != 0) {
        ::dup2(nul, lecteur);
    }
    const char octet = 0;
    // Le tube est non bloquant : plein, il réveille déjà l'attente.
    [[maybe_unused]] const ssize_t n = ::write(reveil[1], &octet, 1);
    errno = erreurSauvee;
}

// Pose le gestionnaire du jeu sur le signal de rang `i`.
void Prendre(std::size_t i)
{
    struct sigaction action {};
    action.sa_handler = NoterSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGNAUX[i], &action, nullptr);
}

// Le tube qui réveille l'attente, créé une fois.
void CreerReveil()
{
    if (reveil[0] < 0 && ::pipe2(reveil, O_CLOEXEC | O_NONBLOCK) != 0) {
        reveil[0] = reveil[1] = -1;
    }
}

// Pose le gestionnaire du jeu sur le signal de rang `i`, s'il ne l'a pas
// déjà : ce qu'il faisait avant est gardé pour le lui rendre ; un signal reçu
// ignoré le reste.
void PrendreSiPossible(std::size_t i)
{
    if (pris[i]) {
        return;
    }
    ::sigaction(SIGNAUX[i], nullptr, &anciens[i]);
    pris[i] = anciens[i].sa_handler != SIG_IGN;
    if (pris[i]) {
        Prendre(i);
    }
}

// Rend au signal de rang `i` ce qu'il faisait avant que le jeu ne le prenne.
void Rendre(std::size_t i)
{
    if (pris[i]) {
        ::sigaction(SIGNAUX[i], &anciens[i], nullptr);
        pris[i] = false;
    }
}

// Vrai si un signal est arrivé et n'a pas encore été traité.
bool SignalEnAttente()
{
    return std::any_of(recus.begin(), recus.end(), [](std::sig_atomic_t r) { return r != 0; });
}

} // namespace

void InstallerSignaux()
{
    CreerReveil();
    if (lecteur < 0) {
        nul = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        lecteur = nul < 0 ? -1 : ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    }
    ecranPris = true;
    for (std::size_t i = 0; i < SIGNAUX.size(); ++i) {
        PrendreSiPossible(i);
    }
}

void RetirerSignaux()
{
    ecranPris = false;
    for (std::size_t i = 0; i < SIGNAUX.size(); ++i) {
        // Ctrl-C pris comme la fin de l'entrée le reste après l'écran.
        if (SIGNAUX[i] != SIGINT || !interruptionDouce) {
            Rendre(i);
        }
    }
}

void PrendreInterruption(bool oui)
{
    interruptionDouce = oui;
    if (oui) {
        CreerReveil();
        PrendreSiPossible(Rang(SIGINT));
    } else if (!ecranPris) {
        Rendre(Rang(SIGINT));
    }
}

bool InterruptionDouce()
{
    return interruptionDouce;
}

int DescripteurReveil()
{
    return reveil[0];
}

int ProchainSignal()
{
    char vidange[64];
    while (reveil[0] >= 0 && ::read(reveil[0], vidange, sizeof vidange) > 0) {
    }
    for (std::size_t i = 0; i < SIGNAUX.size(); ++i) {
        if (recus[i] != 0) {
            recus[i] = 0;
            return SIGNAUX[i];
        }
    }
    return 0;
}

bool SignalDeFin(int signal)
{
    return signal == SIGINT || signal == SIGQUIT || signal == SIGTERM || signal == SIGHUP;
}

Plan PlanDuTerminal(int fd)
{
    const pid_t groupe = ::tcgetpgrp(fd);
    if (groupe < 0) {
        // ENOTTY : un terminal qui n'est pas celui de la session du jeu (lancé
        // par setsid, par exemple), sans contrôle des tâches ; EIO : raccroché.
        return errno == ENOTTY ? Plan::PREMIER : Plan::PERDU;
    }
    return groupe == ::getpgrp() ? Plan::PREMIER : Plan::ARRIERE;
}

bool SignalPris(int signal)
{
    return SIGNAUX[Rang(signal)] == signal && pris[Rang(signal)];
}

void Suspendre()
{
    ParDefaut(SIGTSTP);
    ::raise(SIGTSTP);
    // Relancé : le gestionnaire reprend sa place.
    Prendre(Rang(SIGTSTP));
}

void SuspendreLeGroupe()
{
    ParDefaut(SIGTSTP);
    // Le jeu compris : il s'arrête avant que kill ne revienne.
    ::kill(0, SIGTSTP);
    Prendre(Rang(SIGTSTP));
}

void AttendrePremierPlan()
{
    enAttente = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!SignalEnAttente()) {
        // Zéro octet : rien n'est pris au joueur. Au premier plan, la lecture
        // rend 0 aussitôt ; à l'arrière-plan, le noyau arrête le groupe
        // (SIGTTIN), puis la lecture reprend quand il est relancé.
        char rien = 0;
        [[maybe_unused]] const ssize_t n = ::read(lecteur >= 0 ? lecteur : STDIN_FILENO, &rien, 0);
    }
    enAttente = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (lecteur >= 0) {
        // L'entrée reprend sa place si un signal y a mis /dev/null.
        ::dup2(STDIN_FILENO, lecteur);
    }
    if (!SignalEnAttente() && PlanDuTerminal(STDOUT_FILENO) == Plan::ARRIERE) {
        // Toujours à l'arrière-plan : l'arrêt était impossible (EIO). Le
        // premier plan est guetté de temps en temps, un signal réveille
        // l'attente.
        pollfd attente{reveil[0], POLLIN, 0};
        ::poll(&attente, reveil[0] >= 0 ? 1 : 0, ATTENTE_PREMIER_PLAN);
    }
}

void SansArretDuTerminal(void (*faire)())
{
    sigset_t ttou, avant;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &avant);
    faire();
    ::sigprocmask(SIG_SETMASK, &avant, nullptr);
}

void MourirPar(int signal)
{
    interruptionDouce = false;
    RetirerSignaux();
    ParDefaut(signal);
    sigset_t ensemble;
    sigemptyset(&ensemble);
    sigaddset(&ensemble, signal);
    ::sigprocmask(SIG_UNBLOCK, &ensemble, nullptr);
    ::raise(signal);
    // Un signal qui ne tue pas (impossible pour ceux d'ici) : sortie quand même.
    std::_Exit(128 + signal);
}
