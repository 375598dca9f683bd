// Les signaux pendant que curses tient le terminal. Leurs gestionnaires ne
// font que noter le signal et réveiller l'attente des touches (un octet dans
// un tube) ; c'est l'attente qui rend le terminal, suspend le jeu ou suit la
// nouvelle taille, jamais un gestionnaire.
//
// Le contrôle des tâches : le terminal n'est touché (modes, écriture, lecture)
// que lorsque le jeu est dans le groupe de premier plan de son terminal.
// Lancé par un script qui ne fait pas exec, le jeu partage le groupe de ce
// script : le shell peut reprendre le terminal avant que le jeu ne l'ait rendu.
#pragma once

// Prend en charge SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT et
// SIGWINCH, sauf ceux que le programme a reçus ignorés (lancé par nohup, par
// exemple). À appeler avant que curses ne démarre, qui laisse alors ces
// signaux au jeu.
void InstallerSignaux();

// Rend à chaque signal pris en charge ce qu'il faisait avant.
void RetirerSignaux();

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

// Suspend le programme comme Ctrl-Z le fait d'habitude (le terminal doit déjà
// être rendu) ; revient quand le joueur le relance (fg).
void Suspendre();

// À l'arrière-plan : s'arrête comme tout programme qui voudrait lire son
// terminal (« Stopped (tty input) »), sans y toucher ; revient quand il est
// relancé, ou après une courte attente si l'arrêt est impossible (groupe
// orphelin, SIGTTIN ignoré), ou dès qu'un signal arrive. Le signal reste à
// traiter.
void AttendrePremierPlan();

// Appelle `faire` avec SIGTTOU bloqué : le terminal rendu ou repris ne l'est
// jamais à moitié parce que le shell a repris la main entre-temps.
void SansArretDuTerminal(void (*faire)());

// Termine le programme par le signal `signal`, comme il l'aurait fait sans
// gestionnaire : l'interpréteur de commandes voit 128 + son numéro.
[[noreturn]] void MourirPar(int signal);
