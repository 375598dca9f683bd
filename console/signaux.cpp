#include "console/signaux.h"

#include <array>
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

} // namespace

void InstallerSignaux()
{
    if (reveil[0] < 0 && ::pipe2(reveil, O_CLOEXEC | O_NONBLOCK) != 0) {
        reveil[0] = reveil[1] = -1;
    }
    for (std::size_t i = 0; i < SIGNAUX.size(); ++i) {
        ::sigaction(SIGNAUX[i], nullptr, &anciens[i]);
        pris[i] = anciens[i].sa_handler != SIG_IGN;
        if (pris[i]) {
            Prendre(i);
        }
    }
}

void RetirerSignaux()
{
    for (std::size_t i = 0; i < SIGNAUX.size(); ++i) {
        if (pris[i]) {
            ::sigaction(SIGNAUX[i], &anciens[i], nullptr);
            pris[i] = false;
        }
    }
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

void Suspendre()
{
    ParDefaut(SIGTSTP);
    ::raise(SIGTSTP);
    // Relancé : le gestionnaire reprend sa place.
    Prendre(Rang(SIGTSTP));
}

void AttendrePremierPlan()
{
    struct sigaction ttin {};
    ::sigaction(SIGTTIN, nullptr, &ttin);
    if (ttin.sa_handler == SIG_DFL) {
        ::raise(SIGTTIN);
    }
    if (PlanDuTerminal(STDOUT_FILENO) == Plan::ARRIERE) {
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
