// Écrire sur un descripteur sans rien perdre : le seul endroit du jeu qui
// boucle sur write(2).
#pragma once

#include <string_view>

// Écrit tous les octets sur le descripteur, même en plusieurs fois (écriture
// partielle, signal) ; faux si le système refuse ou n'écrit plus rien. N'appelle
// que write(2) : sûre dans un gestionnaire de signal.
bool EcrireTout(int fd, std::string_view octets);
