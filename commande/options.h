// La ligne de commande : les options reconnues et leur lecture par
// getopt_long, comme tout programme Unix (-n3, -n 3, --niveau=3, --niveau 3,
// options courtes groupées, -- qui termine les options).
//
// Une option de plus, c'est une ligne dans la table des options (options.cpp),
// un champ dans Options et un cas dans LireOptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Ce que demande la ligne de commande, telle qu'elle est écrite.
struct Options {
    bool aide = false;                 // -h, --help, --aide
    bool version = false;              // -V, --version
    bool lister = false;               // -l, --niveaux
    bool verifier = false;             // --verifier
    bool scores = false;               // -s, --scores
    std::optional<std::string> niveau; // -n N, --niveau=N : N tel qu'il est écrit
    std::vector<std::string> fichiers; // les arguments qui ne sont pas des options
    // Une partie autrement :
    std::optional<std::uint32_t> graine;    // --graine=N (0 à 4294967295), lu et vérifié
    bool demo = false;                      // --demo : le pilote joue
    bool campagne = false;                  // -c, --campagne : les niveaux livrés à la suite
    std::optional<int> vitesse;             // --vitesse=N (1 à 50 coups par seconde), avec --demo
    std::optional<std::string> enregistrer; // --enregistrer=FICHIER
    // D'autres demandes :
    std::optional<std::string> revoir; // --revoir=FICHIER : une partie enregistrée
    bool asciicast = false;            // --asciicast, avec --revoir
    bool parties = false;              // --parties : les parties enregistrées
};

// Les lignes d'usage, pour l'aide et pour les erreurs (Windows-1252, sans la
// fin de la dernière ligne).
extern const char* const LIGNE_USAGE;

// Conventions d'erreur : systeme/erreurs.h (un problème non vide).
// Lit les arguments du programme dans `options`. Rend une chaîne vide si la
// ligne de commande est correcte ; sinon, le problème en une ligne (sans fin
// de ligne, en Windows-1252) : option inconnue, argument manquant, en trop
// ou hors de ses bornes, deux niveaux ou deux demandes qui ne vont pas
// ensemble.
std::string LireOptions(int argc, char* argv[], Options& options);
