/*
 * Provides the seed of the ghosts' randomness: a clock seed, one seed per campaign level, and the
 * shell command that replays a game with the same seed, which is printed only on the full-screen
 * terminal.
 */
#include "jeu/graine.h"

#include "console/terminal.h"
#include "plateau/carte.h"

#include <ctime>
#include <iostream>
#include <string_view>

std::uint32_t GraineDeLHorloge()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

std::uint32_t GraineDuNiveau(std::uint32_t graine, std::size_t rang)
{
    // Unsigned arithmetic wraps: seed 4294967295 at rank 1 gives 0.
    return graine + static_cast<std::uint32_t>(rang);
}

std::string ArgumentDuShell(const std::string& argument)
{
    constexpr std::string_view SURS = "_-./+,:=@%";
    // An empty argument is never left bare, so it becomes ''.
    bool simple = !argument.empty();
    for (const char c : argument) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        simple = simple && (alnum || SURS.find(c) != std::string_view::npos);
    }
    if (simple) {
        return argument;
    }
    std::string cite = "'";
    for (const char c : argument) {
        // Inside apostrophes, each apostrophe closes the quote, adds an escaped one and reopens
        // it: l'un becomes 'l'\''un'.
        cite += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return cite + "'";
}

std::string LigneDeLaGraine(const Lancement& lancement, std::uint32_t graine)
{
    const std::string nombre = std::to_string(graine);
    std::string commande = "glouto --graine=" + nombre;
    if (lancement.campagne) {
        commande += " -c";
        // Level 1 is the campaign's default start, so "-n" is written only for another level.
        if (lancement.numero != 1) {
            commande += " -n " + std::to_string(lancement.numero);
        }
    } else if (lancement.numero > 0) {
        commande += " -n " + std::to_string(lancement.numero);
    } else if (lancement.niveau != NOM_FICHIER_CARTE) {
        // Un nom qui commence par « - » se donne après « -- ».
        commande += lancement.niveau.starts_with('-') ? " -- " : " ";
        commande += ArgumentDuShell(lancement.niveau);
    }
    return "Graine " + nombre + " : " + commande + "\n";
}

void DireLaGraine(const Lancement& lancement, std::uint32_t graine)
{
    // On a file or a pipe nothing is written, so the transcript stays the same.
    if (!ConsoleEnEcran()) {
        return;
    }
    ChoisirTextes(Textes::NOTRES);
    std::cout << LigneDeLaGraine(lancement, graine) << std::flush;
}
