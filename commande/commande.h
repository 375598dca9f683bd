// Ce que fait le programme selon sa ligne de commande : jouer un niveau (sans
// argument, celui du répertoire courant, comme toujours), ou bien aider,
// dire sa version, lister les niveaux livrés, vérifier des niveaux, ou
// refuser une ligne de commande fautive. Le jeu lui-même n'en sait rien : il
// reçoit le nom du fichier de niveau à charger.
#pragma once

#include <string>

// Conventions d'erreur : systeme/erreurs.h (le statut de sortie, dans
// Lancement ; les problèmes, une ligne chacun sur la sortie d'erreur).
// La suite du programme : une partie sur le fichier `niveau`, ou la fin avec
// `statut` (tout ce qu'il y avait à écrire est écrit).
struct Lancement {
    bool jouer = false;
    std::string niveau;
    int statut = 0;
    bool scores = false; // lister les tables des scores (de `niveau` s'il est donné)
};

// Statuts de sortie de la ligne de commande, hors partie.
inline constexpr int STATUT_ECHEC = 1; // niveau introuvable ou illisible, niveau à revoir
inline constexpr int STATUT_USAGE = 2; // ligne de commande fautive

// Lit la ligne de commande et fait ce qu'elle demande, sauf jouer. Les textes
// vont sur std::cout et std::cerr (la console doit être installée).
Lancement PreparerLancement(int argc, char* argv[]);
