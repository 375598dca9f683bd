// Glouto : le point d'entrée.
#include "commande/commande.h"
#include "console/partie.h"
#include "console/terminal.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

int main(int argc, char* argv[])
{
    InstallerConsole();
    // La ligne de commande d'abord : elle peut suffire (aide, version, liste,
    // vérification, erreur) ; sinon elle dit quel niveau jouer.
    const Lancement lancement = PreparerLancement(argc, argv);
    int statut = lancement.statut;
    if (lancement.jouer) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        Carte carte = ChargerCarte(lancement.niveau);
        statut = JouerPartie(carte);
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
