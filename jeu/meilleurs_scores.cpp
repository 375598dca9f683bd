#include "jeu/meilleurs_scores.h"

#include "console/caracteres.h"
#include "scores/affichage.h"
#include "scores/emplacement.h"
#include "systeme/ecriture.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <unistd.h>

Score PartieFinie(const std::string& niveau, std::uint64_t empreinte, std::int32_t points,
                  std::int32_t coups, bool gagne)
{
    Score partie;
    partie.joueur = NomDuJoueur();
    partie.niveau = NomDuNiveau(niveau);
    partie.empreinte = empreinte;
    partie.points = points;
    partie.coups = coups;
    partie.gagne = gagne;
    partie.date = static_cast<std::int64_t>(std::time(nullptr));
    partie.numero = static_cast<std::int32_t>(::getpid());
    return partie;
}

void NoterPartie(FichierScores& partage, const Score& partie)
{
    if (partie.points <= 0) {
        return;
    }
    FichierScores joueur;
    FichierScores& fichier = partage.fd >= 0 ? partage : (joueur = OuvrirScoresJoueur(true));
    std::vector<Score> scores;
    const bool enregistre = EnregistrerScore(fichier, partie, scores);
    const std::string texte = enregistre
                                  ? TexteTable(TableDuNiveau(scores, partie.empreinte), &partie)
                                  : TexteNonEnregistre(fichier.raison);
    FermerFichierScores(joueur);
    if (::isatty(STDOUT_FILENO) == 1) {
        std::cout << texte << std::flush;
    } else if (!enregistre) {
        std::cerr << texte << std::flush;
    }
}

int ListerScores(FichierScores& partage, const char* niveau)
{
    FichierScores joueur;
    FichierScores& fichier = partage.fd >= 0 ? partage : (joueur = OuvrirScoresJoueur(false));
    std::vector<Score> scores;
    // Un fichier qui n'existe pas encore n'a simplement aucune partie.
    if (fichier.erreur != ENOENT && !LireFichierScores(fichier, scores)) {
        std::cerr << "Scores illisibles : " << fichier.raison << std::endl;
        FermerFichierScores(joueur);
        return EXIT_FAILURE;
    }
    FermerFichierScores(joueur);
    if (niveau != nullptr) {
        const Carte carte = LireCarte(niveau);
        if (!carte.valide) {
            return EXIT_FAILURE;
        }
        std::erase_if(scores, [&carte](const Score& s) {
            return s.empreinte != EmpreinteGrille(carte.grille);
        });
    }
    if (!EcrireTout(STDOUT_FILENO, VersLocale(TexteDesTables(MeilleuresParties(scores))))) {
        std::cerr << "Impossible d'\xE9"
                     "crire sur la sortie standard"
                  << std::endl;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
