// Un programme des tests qui plante exprès pendant que l'écran plein terminal
// de la couche terminal est ouvert, ce que le jeu ne fait jamais de lui-même :
//   plantage pile       la pile épuisée par une récursion sans fin ;
//   plantage exception  une exception que personne ne rattrape.
// Il montre un plateau et « Votre choix: », puis plante à la première touche.
// Les tests vérifient que le terminal est rendu malgré tout (secours.*).
#include "console/terminal.h"

#include <climits>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// Chaque appel garde un bloc sur la pile et le passe au suivant : aucun ne
// peut être défait ni changé en boucle, la pile déborde bien avant la fin.
int Descendre(unsigned long profondeur, const volatile char* precedent)
{
    volatile char bloc[1024];
    bloc[0] = precedent[0];
    if (profondeur == 0) {
        return bloc[0];
    }
    return Descendre(profondeur - 1, bloc) + bloc[0];
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape) : l'exception qui sort de main est le plantage voulu.
int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    InstallerConsole();
    std::string plateau;
    for (int rangee = 0; rangee < 21; ++rangee) {
        plateau += std::string(78, '#') + "\n";
    }
    AfficherPlateau(plateau);
    std::cout << "Plantage voulu : " << mode << "\nVotre choix: " << std::flush;
    char touche = 0;
    std::cin.get(touche);
    if (mode == "pile") {
        volatile char depart = touche;
        return Descendre(ULONG_MAX, &depart);
    }
    if (mode == "exception") {
        throw std::runtime_error("plantage voulu");
    }
    return TerminerConsole() ? 0 : 1;
}
