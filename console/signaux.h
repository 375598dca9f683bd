// Les signaux pendant que curses tient le terminal. Leurs gestionnaires ne
// font que noter le signal et réveiller l'attente des touches (un octet dans
// un tube) ou celle du premier plan (voir AttendrePremierPlan) ; c'est
// l'attente qui rend le terminal, suspend le jeu ou suit la nouvelle taille,
// jamais un gestionnaire.
//
// Le contrôle des tâches : le terminal n'est touché (modes, écriture, lecture)
// que lorsque le jeu est dans le groupe de premier plan de son terminal.
// Lancé par un script qui ne fait pas exec, le jeu partage le groupe de ce
// script : le shell reprend le terminal dès que le script s'arrête, sans
// attendre le jeu. C'est pourquoi le jeu lit lui-même la touche Ctrl-Z
// (console/ecran.cpp) et n'arrête son groupe qu'une fois le terminal rendu ;
// un SIGTSTP envoyé par kill à tout le groupe arrive au script en même temps
// qu'au jeu, et le shell peut alors reprendre le terminal le premier.
#pragma once

// Prend en charge SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT et
// SIGWINCH, sauf ceux que le programme a reçus ignorés (lancé par nohup, par
// exemple). À appeler avant que curses ne démarre, qui laisse alors ces
// signaux au jeu.
void InstallerSignaux();

// Rend à chaque signal pris en charge ce qu'il faisait avant (sauf SIGINT
// tant que PrendreInterruption le garde).
void RetirerSignaux();

// Ctrl-C comme la fin de l'entrée (InterruptionCommeTouche, console/terminal.h) :
// tant que `oui`, SIGINT est pris en charge même sans l'écran (en mode ligne),
// noté et réveillant l'attente comme les autres ; qui attend une touche en
// fait la fin de l'entrée au lieu de mourir. Reçu ignoré, il le reste.
void PrendreInterruption(bool oui);
bool InterruptionDouce();

// Le descripteur qui devient lisible quand un signal est arrivé, à surveiller
// avec l'entrée pendant l'attente d'une touche.
int DescripteurReveil();

// Le prochain signal arrivé et pas encore traité, ou 0 ; le vide du même coup
// le tube de réveil. Les signaux qui mettent fin au jeu passent avant les
// autres.
int ProchainSignal();

// Vrai pour les signaux qui mettent fin au jeu (Ctrl-C, Ctrl-\, SIGTERM,
// SIGHUP).
bool SignalDeFin(int signal);

// Où en est le jeu avec le terminal `fd`.
enum class Plan {
    PREMIER, // il peut le toucher (ou le terminal ne contrôle aucune session du jeu)
    ARRIERE, // un autre groupe l'a : rien n'y est lu ni écrit
    PERDU,   // raccroché, fermé de l'autre côté
};
Plan PlanDuTerminal(int fd);

// Vrai si le jeu a pris en charge `signal` (il ne l'a pas reçu ignoré).
bool SignalPris(int signal);

// Suspend le programme seul, comme SIGTSTP le fait d'habitude (le terminal
// doit déjà être rendu) ; revient quand il est relancé (fg, SIGCONT).
void Suspendre();

// Suspend tout le groupe du jeu, comme le noyau le fait quand Ctrl-Z est
// tapé (le terminal doit déjà être rendu) : un script qui a lancé le jeu
// sans exec s'arrête avec lui, et le shell ne voit la tâche arrêtée qu'une
// fois le terminal rendu. Revient quand le jeu est relancé.
void SuspendreLeGroupe();

// À l'arrière-plan : attend le premier plan sans toucher au terminal. Le jeu
// y lit zéro octet : le noyau, qui vérifie le premier plan au même instant,
// arrête tout le groupe du jeu (« Stopped (tty input) »), comme pour tout
// programme qui lit son terminal, si bien que le shell voit la tâche
// arrêtée et que fg la relance, même quand un sous-shell la mène. Revient
// quand le jeu est relancé, ou dès qu'un signal pris en charge arrive (il
// reste à traiter) ; quand l'arrêt est impossible (groupe orphelin, SIGTTIN
// ignoré ou bloqué), après une courte attente. Utilisable avant
// InstallerSignaux : les signaux ont alors leur effet par défaut, sauf
// SIGINT après PrendreInterruption, qui reste à traiter (ProchainSignal).
void AttendrePremierPlan();

// Appelle `faire` avec SIGTTOU bloqué : le terminal rendu ou repris ne l'est
// jamais à moitié parce que le shell a repris la main entre-temps.
void SansArretDuTerminal(void (*faire)());

// Termine le programme par le signal `signal`, comme il l'aurait fait sans
// gestionnaire : l'interpréteur de commandes voit 128 + son numéro.
[[noreturn]] void MourirPar(int signal);
