// Glouto : le point d'entrée.
#include "commande/commande.h"
#include "commande/niveaux.h"
#include "console/terminal.h"
#include "jeu/campagne.h"
#include "jeu/demo.h"
#include "jeu/enregistrement.h"
#include "jeu/graine.h"
#include "jeu/meilleurs_scores.h"
#include "jeu/partie.h"
#include "jeu/parties.h"
#include "jeu/revoir.h"
#include "scores/emplacement.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>
#include <utility>

int main(int argc, char* argv[])
{
    // Les descripteurs 0, 1 et 2 pris avant toute ouverture : le fichier des
    // scores partagé ne peut pas devenir la sortie standard ou d'erreur.
    if (!OccuperFluxStandard()) {
        return EXIT_FAILURE;
    }
    // Installé setgid, le jeu ouvre le fichier des scores partagé avec son
    // groupe, puis le quitte pour de bon, avant de rien lire d'autre.
    const bool setgid = ::getegid() != ::getgid();
    FichierScores partage = OuvrirScoresPartages();
    if (!QuitterGroupe()) {
        std::cerr << "Impossible de quitter le groupe du jeu" << std::endl;
        return EXIT_FAILURE;
    }
    // Seule la partie d'une personne au clavier est enregistrée.
    const bool enregistrer = ::isatty(STDIN_FILENO) == 1;

    InstallerConsole();
    // La ligne de commande d'abord : elle peut suffire (aide, version, liste,
    // vérification, scores, erreur) ; sinon elle dit quel niveau jouer. Ses
    // textes sont les nôtres, dans le jeu de caractères de la locale ; ceux
    // de la partie, du chargement du niveau au verdict, sont ceux du jeu.
    ChoisirTextes(Textes::NOTRES);
    const Lancement lancement = PreparerLancement(argc, argv);
    int statut = lancement.statut;
    if (lancement.scores) {
        statut =
            ListerScores(partage, lancement.niveau.empty() ? nullptr : lancement.niveau.c_str());
    }
    if (lancement.parties) {
        statut = ListerParties();
    }
    if (!lancement.revoir.empty()) {
        statut = RevoirPartie(lancement.revoir, lancement.asciicast);
    }
    if (lancement.jouer) {
        const std::uint32_t graine = lancement.graine.value_or(GraineDeLHorloge());
        // Une démo n'est jamais enregistrée.
        const bool noter = enregistrer && !lancement.demo;
        ChoisirTextes(Textes::DU_JEU);
        if (lancement.campagne) {
            statut = JouerCampagne(partage, lancement, graine, noter, setgid);
        } else {
            std::srand(graine);
            Carte carte = ChargerCarte(lancement.niveau);
            // La grille avant la partie, qui la change : un niveau livré (ses
            // cases sont celles d'un niveau installé) est enregistré sous le nom
            // de son fichier, et lui seul entre dans la table partagée.
            const Grille cases = carte.grille;
            const std::uint64_t empreinte = EmpreinteGrille(carte.grille);
            // Une partie au clavier est gardée dans le dossier des parties ; une
            // autre, seulement dans le fichier que --enregistrer demande.
            const bool garder = noter || !lancement.enregistrer.empty();
            const std::string livre =
                garder ? NiveauLivreIdentique(carte.grille, NiveauxLivres(), setgid) : "";
            std::int32_t coups = 0;
            TouchesGardees gardees;
            statut = JouerPartieDe(carte, lancement, garder, coups, gardees);
            ChoisirTextes(Textes::NOTRES);
            if (garder) {
                const Score partie =
                    PartieFinie(livre.empty() ? carte.nom : livre, empreinte, carte.glouto.points,
                                coups, IssueDeLaPartie(carte.glouto));
                if (noter) {
                    NoterPartie(partage, partie, !livre.empty());
                }
                GarderPartie({.score = partie,
                              .graine = graine,
                              .cases = cases,
                              .touches = std::move(gardees.touches)},
                             gardees.complete, lancement.enregistrer, noter, partage);
            }
            DireLaGraine(lancement, graine);
            // Nos lignes sous le verdict s'écrivent ici, avant que l'écran de fin
            // d'une partie gagnée ou perdue ne se ferme sur une touche.
            FermerEcranDeFin(carte);
        }
    }
    // Une sortie standard qui refuse les écritures (fermée, disque plein,
    // lecteur parti) arrête la partie : personne n'a rien vu, ce n'est pas un
    // succès. Le verdict lui-même doit être parti.
    if (!TerminerConsole()) {
        std::cerr << "Impossible d'\xE9"
                     "crire sur la sortie standard"
                  << std::endl;
        return EXIT_FAILURE;
    }
    return statut;
}
