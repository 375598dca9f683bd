// Un programme des tests qui se sert de la couche terminal comme le feront la
// démo et les parties revues, ce que le jeu lui-même ne fait pas encore :
//   essai_console attente DELAI [douce]
//       un plateau, puis AttendreTouche(DELAI) en boucle ; chaque résultat
//       s'ajoute au fichier « journal » : « aucune MS » (le délai passé, MS
//       millisecondes après l'appel), « touche C », « fin » ; q ou la fin de
//       l'entrée arrêtent la boucle. Avec « douce », Ctrl-C est pris comme
//       la fin de l'entrée (InterruptionCommeTouche).
//   essai_console lecture [douce]
//       de même, mais les touches lues par std::cin.
//   essai_console bandeau
//       un plateau, le score et le menu, et le bandeau « Démo : une touche
//       l'arrête » (demandé avant le premier plateau) ; b l'ôte ou le remet,
//       q finit.
//   essai_console fin
//       le bandeau, puis un écran de fin (le plateau, le score, le verdict,
//       trois lignes de table, l'invite) ; une touche le ferme.
//   essai_console virtuel FICHIER COLONNES LIGNES TERMINAL
//       l'écran virtuel : deux tours (Glouto fait un pas vers l'est), les
//       octets de chacun dans FICHIER.1 et FICHIER.2 ; rien sur le terminal.
// Le plateau : des murs, un couloir de pastilles sur la rangée 10, Glouto en
// colonne 40, un fantôme en colonne 45.
#include "console/terminal.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string Plateau(int colonneGlouto)
{
    std::string plateau;
    for (int y = 0; y < 21; ++y) {
        std::string rangee(78, '#');
        if (y == 10) {
            rangee.replace(1, 76, std::string(76, '.'));
            for (int x = 40; x < colonneGlouto; ++x) {
                rangee[static_cast<std::size_t>(x)] = ' ';
            }
            rangee[static_cast<std::size_t>(colonneGlouto)] = '\x02';
            rangee[45] = '\x01';
        }
        plateau += rangee + "\n";
    }
    return plateau;
}

void Tour(int colonneGlouto, int points)
{
    AfficherPlateau(Plateau(colonneGlouto));
    std::cout << "Vous avez " << points << " points\n"
              << "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; Votre choix: "
              << std::flush;
}

void Noter(const std::string& ligne)
{
    std::ofstream("journal", std::ios::app) << ligne << std::endl;
}

// Note ce qu'a donné une attente ou une lecture ; faux quand il faut s'arrêter.
bool NoterTouche(int touche, long millisecondes)
{
    if (touche == AUCUNE_TOUCHE) {
        Noter("aucune " + std::to_string(millisecondes));
        return true;
    }
    if (touche < 0) {
        Noter("fin");
        return false;
    }
    Noter(std::string("touche ") + static_cast<char>(touche));
    return touche != 'q';
}

int Attendre(int delai, bool lecture)
{
    Tour(40, 0);
    for (;;) {
        const auto debut = std::chrono::steady_clock::now();
        int touche = 0;
        if (lecture) {
            touche = std::cin.get();
            touche = std::cin ? touche : -1;
            std::cin.clear();
        } else {
            touche = AttendreTouche(delai);
        }
        const auto duree = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - debut);
        if (!NoterTouche(touche, static_cast<long>(duree.count()))) {
            break;
        }
    }
    const bool ecrit = TerminerConsole();
    Noter("fin du programme");
    return ecrit ? 0 : 1;
}

int Bandeau()
{
    const std::string texte = "D\xE9mo : une touche l'arr\xEAte";
    AfficherBandeau(texte);
    Tour(40, 0);
    bool montre = true;
    for (int touche = std::cin.get(); std::cin && touche != 'q'; touche = std::cin.get()) {
        if (touche == 'b') {
            montre = !montre;
            AfficherBandeau(montre ? texte : "");
        }
    }
    return TerminerConsole() ? 0 : 1;
}

int Fin()
{
    AfficherBandeau("D\xE9mo : une touche l'arr\xEAte");
    AfficherPlateauDeFin(Plateau(40), 10);
    std::cout << "Vous avez 0 points\n\xC2pre d\xE9"
                 "faite...\nTable 1\nTable 2\nTable 3\n"
              << std::flush;
    AfficherInviteDeFin("Une touche pour quitter");
    std::cin.get();
    return TerminerConsole() ? 0 : 1;
}

int Virtuel(const std::string& fichier, int colonnes, int lignes, const std::string& terminal)
{
    if (!OuvrirEcranVirtuel(terminal, colonnes, lignes)) {
        Noter("pas d'écran virtuel");
        return 1;
    }
    // Sans terminal à suivre, l'écran virtuel laisse les signaux à leur effet.
    for (const int signal : {SIGINT, SIGTERM, SIGTSTP, SIGWINCH}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL) {
            Noter("signal " + std::to_string(signal) + " pris");
        }
    }
    Tour(40, 0);
    std::ofstream(fichier + ".1", std::ios::binary) << OctetsEcranVirtuel();
    // Sans clavier : une attente ne dure pas, une lecture trouve la fin de
    // l'entrée.
    NoterTouche(AttendreTouche(60000), 0);
    NoterTouche(std::cin.get(), 0);
    std::cin.clear();
    Tour(41, 10);
    std::ofstream(fichier + ".2", std::ios::binary) << OctetsEcranVirtuel();
    std::ofstream(fichier + ".3", std::ios::binary) << OctetsEcranVirtuel();
    return TerminerConsole() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    InstallerConsole();
    if (mode == "attente" && argc > 2) {
        InterruptionCommeTouche(argc > 3 && std::string(argv[3]) == "douce");
        return Attendre(std::atoi(argv[2]), false);
    }
    if (mode == "lecture") {
        InterruptionCommeTouche(argc > 2 && std::string(argv[2]) == "douce");
        return Attendre(-1, true);
    }
    if (mode == "bandeau") {
        return Bandeau();
    }
    if (mode == "fin") {
        return Fin();
    }
    if (mode == "virtuel" && argc > 5) {
        return Virtuel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    }
    std::cerr << "usage : essai_console attente|lecture|bandeau|virtuel ..." << std::endl;
    return 2;
}
