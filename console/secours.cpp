#include "console/secours.h"

#include "console/signaux.h"
#include "systeme/ecriture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {

constexpr std::array<int, 5> PLANTAGES = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Les octets qui rendent l'écran : deux zones, l'une lue par le gestionnaire
// pendant que l'autre se prépare (une nouvelle taille arrive n'importe quand).
constexpr std::size_t OCTETS_MAX = 256;
struct Octets {
    std::array<char, OCTETS_MAX> octets{};
    std::size_t taille = 0;
};
std::array<Octets, 2> zones{};
volatile std::sig_atomic_t zoneLue = 0;

// Vrai entre ArmerSecours et DesarmerSecours, et tant que rien n'a été rendu.
volatile std::sig_atomic_t arme = 0;
int terminal = -1;
termios modesAvant{};

std::array<struct sigaction, PLANTAGES.size()> anciens{};
std::terminate_handler ancienTerminate = nullptr;
bool installe = false;

// La pile du gestionnaire : la pile du programme peut être celle qui a débordé.
constexpr std::size_t TAILLE_PILE = std::size_t{64} * 1024;
alignas(16) std::array<char, TAILLE_PILE> pile{};
stack_t anciennePile{};

// Rend le terminal, une fois au plus, s'il est au premier plan. Rien que des
// appels permis dans un gestionnaire de signal ; SIGTTOU y est bloqué.
void RendreTerminal()
{
    if (arme == 0) {
        return;
    }
    arme = 0;
    const auto lue = static_cast<std::size_t>(zoneLue);
    // Ce qu'ArmerSecours a écrit avant de publier la zone est bien là.
    std::atomic_signal_fence(std::memory_order_acquire);
    const int erreurSauvee = errno;
    const pid_t groupe = ::tcgetpgrp(terminal);
    if (groupe == ::getpgrp() || (groupe < 0 && errno == ENOTTY)) {
        const Octets& zone = zones[lue];
        EcrireTout(terminal, {zone.octets.data(), zone.taille});
        // Sans attendre que la sortie s'écoule : un terminal arrêté (Ctrl-S)
        // bloquerait le programme ici pour toujours.
        ::tcsetattr(terminal, TCSANOW, &modesAvant);
    }
    errno = erreurSauvee;
}

// Le gestionnaire des plantages : le terminal rendu, le même signal avec son
// effet par défaut, délivré dès la sortie du gestionnaire.
void Secourir(int signal)
{
    RendreTerminal();
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    sigemptyset(&defaut.sa_mask);
    ::sigaction(signal, &defaut, nullptr);
    ::raise(signal);
}

// std::terminate : le terminal rendu d'abord, pour que le message de l'exception
// s'écrive sur l'écran principal ; puis ce que faisait std::terminate.
[[noreturn]] void TerminerSecours()
{
    SansArretDuTerminal(RendreTerminal);
    if (ancienTerminate != nullptr) {
        ancienTerminate();
    }
    std::abort();
}

} // namespace

void ArmerSecours(int fd, const termios& modes, std::string_view octets)
{
    const std::size_t prochaine = zoneLue == 0 ? 1 : 0;
    Octets& zone = zones[prochaine];
    zone.taille = std::min(octets.size(), zone.octets.size());
    std::memcpy(zone.octets.data(), octets.data(), zone.taille);
    // Les octets et leur taille sont en place avant que la zone ne soit
    // publiée : le compilateur ne peut pas remettre leur écriture après, là
    // où un gestionnaire qui interromprait le programme lirait une zone à
    // moitié écrite.
    std::atomic_signal_fence(std::memory_order_release);
    zoneLue = static_cast<std::sig_atomic_t>(prochaine);
    if (installe) {
        return;
    }
    terminal = fd;
    modesAvant = modes;
    stack_t pileSecours{};
    pileSecours.ss_sp = pile.data();
    pileSecours.ss_size = pile.size();
    ::sigaltstack(&pileSecours, &anciennePile);
    struct sigaction action {};
    action.sa_handler = Secourir;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = SA_ONSTACK;
    for (std::size_t i = 0; i < PLANTAGES.size(); ++i) {
        ::sigaction(PLANTAGES[i], &action, &anciens[i]);
    }
    ancienTerminate = std::set_terminate(TerminerSecours);
    installe = true;
    // De même pour le terminal et ses modes, avant que le secours ne s'arme.
    std::atomic_signal_fence(std::memory_order_release);
    arme = 1;
}

void DesarmerSecours()
{
    arme = 0;
    if (!installe) {
        return;
    }
    for (std::size_t i = 0; i < PLANTAGES.size(); ++i) {
        ::sigaction(PLANTAGES[i], &anciens[i], nullptr);
    }
    std::set_terminate(ancienTerminate);
    if ((anciennePile.ss_flags & SS_DISABLE) == 0) {
        ::sigaltstack(&anciennePile, nullptr);
    } else {
        stack_t sansPile{};
        sansPile.ss_flags = SS_DISABLE;
        ::sigaltstack(&sansPile, nullptr);
    }
    installe = false;
}
