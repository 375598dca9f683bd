// Ce que fait le programme selon sa ligne de commande : jouer un niveau (sans
// argument, celui du répertoire courant, comme toujours), ou bien aider,
// dire sa version, lister les niveaux livrés, vérifier des niveaux, ou
// refuser une ligne de commande fautive. Le jeu lui-même n'en sait rien : il
// reçoit le nom du fichier de niveau à charger.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Le rythme d'une démo dans un terminal, sans --vitesse : coups par seconde.
inline constexpr int VITESSE_DEMO = 8;

// Conventions d'erreur : systeme/erreurs.h (le statut de sortie, dans
// Lancement ; les problèmes, une ligne chacun sur la sortie d'erreur).
// La suite du programme : une partie sur le fichier `niveau`, ou la fin avec
// `statut` (tout ce qu'il y avait à écrire est écrit).
// Chaque champ a sa valeur par défaut : un lancement s'écrit avec les seuls
// champs qui comptent (Lancement{.jouer = true, .niveau = chemin}).
struct Lancement {
    bool jouer = false;
    std::string niveau{};
    int statut = 0;
    bool scores = false; // lister les tables des scores (de `niveau` s'il est donné)
    // Une partie autrement jouée (avec `jouer`) :
    std::optional<std::uint32_t> graine{}; // le hasard des fantômes ; sinon l'horloge
    bool demo = false;                     // le pilote joue, au rythme de `vitesse`
    int vitesse = VITESSE_DEMO;            // coups par seconde de la démo, dans un terminal
    bool campagne = false;                 // les niveaux livrés à la suite, depuis `numero`
    int numero = 0;                        // le numéro du niveau livré `niveau`, 0 sinon
    std::string enregistrer{};             // le fichier où enregistrer la partie, ou vide
    // D'autres demandes :
    std::string revoir{};   // revoir la partie enregistrée dans ce fichier
    bool asciicast = false; // … écrite en asciicast sur la sortie standard
    bool parties = false;   // lister les parties enregistrées
};

// Statuts de sortie de la ligne de commande, hors partie.
inline constexpr int STATUT_ECHEC = 1; // niveau introuvable ou illisible, niveau à revoir
inline constexpr int STATUT_USAGE = 2; // ligne de commande fautive

// Lit la ligne de commande et fait ce qu'elle demande, sauf jouer. Les textes
// vont sur std::cout et std::cerr (la console doit être installée).
Lancement PreparerLancement(int argc, char* argv[]);
