// Les signaux pendant que curses tient le terminal. Leurs gestionnaires ne
// font que noter le signal et réveiller l'attente des touches (un octet dans
// un tube) ; c'est l'attente qui rend le terminal, suspend le jeu ou suit la
// nouvelle taille, jamais un gestionnaire.
#pragma once

// Prend en charge SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP et SIGWINCH, sauf
// ceux que le programme a reçus ignorés (lancé par nohup, par exemple). À
// appeler avant que curses ne démarre, qui laisse alors ces signaux au jeu.
void InstallerSignaux();

// Rend à chaque signal pris en charge ce qu'il faisait avant.
void RetirerSignaux();

// Le descripteur qui devient lisible quand un signal est arrivé, à surveiller
// avec l'entrée pendant l'attente d'une touche.
int DescripteurReveil();

// Le prochain signal arrivé et pas encore traité, ou 0 ; le vide du même coup
// le tube de réveil.
int ProchainSignal();

// Suspend le programme comme Ctrl-Z le fait d'habitude (le terminal doit déjà
// être rendu) ; revient quand le joueur le relance (fg).
void Suspendre();

// Termine le programme par le signal `signal`, comme il l'aurait fait sans
// gestionnaire : l'interpréteur de commandes voit 128 + son numéro.
[[noreturn]] void MourirPar(int signal);
