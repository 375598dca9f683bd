// Fuzzing de la lecture du fichier des scores : des octets quelconques à la
// place du fichier, lus par LireScores comme le jeu les lit. Chaque partie lue
// doit tenir dans les bornes d'une ligne valide et se réécrire en une ligne
// qui se relit à l'identique ; puis une partie est enregistrée dans ce fichier
// (avec une petite borne de compaction, pour que la réécriture serve aussi) :
// elle doit s'y relire, sans rien perdre de la table de son niveau.
#include "commun.h"
#include "scores/format.h"
#include "scores/magasin.h"
#include "scores/score.h"

#include <algorithm>
#include <fcntl.h>

namespace {

// Un fichier de scores neuf pour chaque entrée.
FichierScores FichierDe(std::string_view octets)
{
    static const std::string chemin = "/tmp/fuzz_scores." + std::to_string(::getpid());
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXIGER(fd >= 0);
    EXIGER(::write(fd, octets.data(), octets.size()) == static_cast<ssize_t>(octets.size()));
    ::close(fd);
    return OuvrirFichierScores(chemin, true, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
    const std::vector<Score> lus = LireScores(octets);
    for (const Score& s : lus) {
        EXIGER(s.points > 0 &&
               s.points <= (s.campagne ? PointsCampagneMax(s.niveaux) : POINTS_MAX));
        EXIGER(s.niveaux >= 0 && s.niveaux <= NIVEAUX_CAMPAGNE_MAX &&
               (s.campagne || s.niveaux == 0));
        EXIGER(s.coups >= 0 && s.coups <= COUPS_MAX);
        EXIGER(s.dateMs >= 0 && s.dateMs <= DATE_MAX_MS && s.numero >= 0);
        EXIGER(!s.joueur.empty() && s.joueur.size() <= JOUEUR_MAX);
        EXIGER(!s.niveau.empty() && s.niveau.size() <= NIVEAU_MAX);
        const std::string ligne = LigneDeScore(s);
        Score relu;
        EXIGER(LireLigneDeScore(std::string_view(ligne).substr(0, ligne.size() - 1), relu));
        EXIGER(relu == s);
    }

    Score partie;
    partie.joueur = "fuzz";
    partie.niveau = "fuzz.map";
    // La table d'un niveau déjà lu, s'il y en a : pas celle d'une campagne,
    // dont les points peuvent dépasser ceux d'un plateau.
    const auto niveau =
        std::find_if(lus.begin(), lus.end(), [](const Score& s) { return !s.campagne; });
    partie.empreinte = niveau == lus.end() ? 1 : niveau->empreinte;
    partie.points = POINTS_MAX;
    partie.dateMs = DATE_MAX_MS;
    FichierScores fichier = FichierDe(octets);
    EXIGER(fichier.fd >= 0);
    std::vector<Score> scores;
    // Un fichier plus grand que ce qu'un ajout admet peut rester trop grand
    // si sa compaction ne tient pas dans ce qui est lu.
    if (!EnregistrerScore(fichier, partie, scores, {4096})) {
        EXIGER(octets.size() + LIGNE_MAX + 1 > TAILLE_AJOUT_MAX);
        FermerFichierScores(fichier);
        return 0;
    }
    std::vector<Score> relus;
    EXIGER(LireFichierScores(fichier, relus));
    FermerFichierScores(fichier);
    // Ce qui se relit garde la table du niveau, la nouvelle partie en tête ;
    // celles des autres niveaux peuvent partir si le fichier a été réécrit.
    const std::vector<Score> attendue = TableDuNiveau(scores, partie.empreinte);
    EXIGER(!attendue.empty() && attendue.front() == partie);
    if (octets.size() <= TAILLE_LECTURE_MAX) {
        EXIGER(TableDuNiveau(relus, partie.empreinte) == attendue);
    }
    return 0;
}
