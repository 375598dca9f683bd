#include "jeu/campagne.h"

#include "commande/niveaux.h"
#include "console/terminal.h"
#include "jeu/demo.h"
#include "jeu/graine.h"
#include "jeu/meilleurs_scores.h"
#include "jeu/partie.h"
#include "jeu/parties.h"
#include "plateau/carte.h"

#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

namespace {

// Sur l'écran plein terminal, l'invite de l'écran de fin d'un niveau gagné,
// sous le nom du suivant.
constexpr const char* INVITE_SUIVANT = "Une touche pour le commencer";

// Écrit une de nos lignes entre les transcripts des niveaux.
void EcrireNotreLigne(const std::string& ligne)
{
    ChoisirTextes(Textes::NOTRES);
    std::cout << ligne << std::endl;
    ChoisirTextes(Textes::DU_JEU);
}

// Le nom d'un niveau tel que la campagne l'annonce : « Niveau 3 : Les chambres ».
std::string NomDuNiveauLivre(int numero)
{
    const std::string titre = TitreDuNiveau(numero);
    return "Niveau " + std::to_string(numero) + (titre.empty() ? "" : " : " + titre);
}

// Sur l'écran plein terminal, le niveau gagné reste sur son écran de fin le
// temps de lire le verdict : une touche, quelle qu'elle soit (Ctrl-D aussi),
// commence le suivant ; c'est celle que la partie lit avant son verdict hors
// de l'écran, si bien qu'une campagne prend partout les mêmes touches. La
// démo, elle, attend deux secondes : faux si une touche l'arrête là.
bool AllerAuSuivant(const Carte& gagnee, bool demo)
{
    if (!SurEcranDeFin(gagnee)) {
        return true;
    }
    if (demo) {
        return PauseDeDemo();
    }
    FermerEcranDeFin(gagnee, INVITE_SUIVANT);
    return true;
}

} // namespace

int JouerCampagne(FichierScores& partage, const Lancement& lancement, std::uint32_t graine,
                  bool noter, bool setgid)
{
    std::vector<NiveauLivre> niveaux = NiveauxLivres();
    std::erase_if(niveaux,
                  [&lancement](const NiveauLivre& n) { return n.numero < lancement.numero; });
    // Ce qui identifie la campagne dans les tables : les cases de tous ses
    // niveaux, lues avant de jouer ; partagée, s'ils sont tous installés.
    std::vector<std::uint64_t> empreintes;
    const bool lisibles = noter && EmpreintesDesNiveaux(niveaux, false, empreintes);
    // Installé setgid, ils sont relus comme des niveaux installés ; sinon la
    // première lecture le dit déjà.
    std::vector<std::uint64_t> installees;
    const bool livree = lisibles && (!setgid || EmpreintesDesNiveaux(niveaux, true, installees));

    std::int32_t points = 0;
    std::int32_t coups = 0;
    std::int32_t gagnes = 0;
    Issue issue = Issue::ABANDON;
    int statut = EXIT_SUCCESS;
    // Le dernier niveau joué, dont l'écran de fin se ferme après nos lignes,
    // sauf si une touche a arrêté la démo entre deux niveaux.
    Carte carte;
    bool arretee = false;
    for (std::size_t rang = 0; rang < niveaux.size(); ++rang) {
        if (rang > 0) {
            EcrireNotreLigne(NomDuNiveauLivre(niveaux[rang].numero));
            if (!AllerAuSuivant(carte, lancement.demo)) {
                issue = Issue::ABANDON;
                arretee = true;
                break;
            }
            // La touche d'avant a pu être la fin de l'entrée : sur un
            // terminal, Ctrl-D n'était qu'une touche, la suite se lit ; d'un
            // fichier ou d'un tube, la lecture retrouvera la fin aussitôt.
            std::cin.clear();
        }
        const std::uint32_t graineDuNiveau = GraineDuNiveau(graine, rang);
        std::srand(graineDuNiveau);
        carte = ChargerCarte(niveaux[rang].chemin);
        carte.glouto.points = points;
        const Grille cases = carte.grille;
        std::int32_t coupsDuNiveau = 0;
        TouchesGardees gardees;
        statut = JouerPartieDe(carte, lancement, noter, coupsDuNiveau, gardees);
        if (noter) {
            // Chaque niveau joué au clavier est gardé dans le dossier des
            // parties, avec les points reçus des niveaux d'avant : il se
            // revoit seul, avec sa graine.
            ChoisirTextes(Textes::NOTRES);
            GarderPartie(
                {.score = PartieFinie(carte.nom, EmpreinteGrille(cases), carte.glouto.points,
                                      coupsDuNiveau, IssueDeLaPartie(carte.glouto)),
                 .graine = graineDuNiveau,
                 .reportes = points,
                 .cases = cases,
                 .touches = std::move(gardees.touches)},
                gardees.complete, "", true, partage);
            ChoisirTextes(Textes::DU_JEU);
        }
        points = carte.glouto.points;
        coups += coupsDuNiveau;
        issue = IssueDeLaPartie(carte.glouto);
        if (issue != Issue::VICTOIRE) {
            break;
        }
        ++gagnes;
    }
    if (issue == Issue::VICTOIRE) {
        EcrireNotreLigne(CAMPAGNE_FINIE);
    }
    ChoisirTextes(Textes::NOTRES);
    if (lisibles && !niveaux.empty()) {
        Score campagne = PartieFinie(niveaux.front().chemin, EmpreinteCampagne(empreintes), points,
                                     coups, issue);
        campagne.campagne = true;
        campagne.niveaux = gagnes;
        NoterPartie(partage, campagne, livree);
    }
    DireLaGraine(lancement, graine);
    if (!arretee) {
        FermerEcranDeFin(carte);
    }
    return statut;
}
