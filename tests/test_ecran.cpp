// L'écran plein terminal, ses parties sans terminal : ce que donne chaque
// touche (celles que terminfo décrit comprises), et le texte sous le plateau
// (lignes visibles, dernier écran).
#include "console/touches.h"
#include "console/zone_texte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <curses.h>
#include <term.h>

namespace {

// Chaque suite d'octets reçue du clavier : la première touche, sa longueur et
// ce qu'elle donne au jeu ; longueur nulle : la suite est attendue.
TEST(Touches, DecoupageDesOctetsRecus)
{
    constexpr int I = OCTET_ILLEGAL;
    struct Cas { // NOLINT(clang-analyzer-optin.performance.Padding) : l'ordre de la table
        std::string octets;
        bool utf8;
        bool fin;
        std::size_t longueur;
        int octet;
    };
    const Cas cas[] = {
        // Les caractères ASCII restent eux-mêmes : le jeu en décide.
        {"e", true, false, 1, 'e'},
        {"Nq", true, false, 1, 'N'},
        {" ", true, false, 1, ' '},
        {"\r", true, false, 1, '\r'},
        {"\x13", true, false, 1, 0x13}, // Ctrl-S : une touche, pas un arrêt
        {"\x11", true, false, 1, 0x11}, // Ctrl-Q
        {"\x7F", true, false, 1, 0x7F},
        {"\x04", true, false, 1, TOUCHE_FIN},
        {"\x0C", true, false, 1, TOUCHE_REDESSINER},
        // Les flèches, en mode application (SS3) et en mode normal (CSI), avec
        // ou sans modificateurs.
        {"\x1BOA", true, false, 3, 'N'},
        {"\x1BOB", true, false, 3, 'S'},
        {"\x1BOC", true, false, 3, 'E'},
        {"\x1BOD", true, false, 3, 'O'},
        {"\x1B[A", true, false, 3, 'N'},
        {"\x1B[B", true, false, 3, 'S'},
        {"\x1B[C", true, false, 3, 'E'},
        {"\x1B[De", true, false, 3, 'O'},
        {"\x1B[1;5A", true, false, 6, 'N'},
        {"\x1B[1;2D", true, false, 6, 'O'},
        {"\x1BOM", true, false, 3, '\n'},
        // Les autres séquences : une seule touche, illégale.
        {"\x1BOQ", true, false, 3, I},
        {"\x1B[15~e", true, false, 5, I},
        {"\x1B[H", true, false, 3, I},
        {"\x1B"
         "e",
         true, false, 2, I},                 // Alt-e : le e ne joue pas
        {"\x1B\xC3\xA9", true, false, 3, I}, // Alt-é
        {"\x1B[1\x1B[A", true, false, 3, I}, // coupée par un ESC
        {"\x1B[" + std::string(40, '1'), true, false, SEQUENCE_MAX, I},
        {"\x1B[1 A", true, false, 5, I},   // un intermédiaire : pas une flèche
        {"\x1B[[Ae", true, false, 4, I},   // F1 de la console Linux
        {"\x1B[[Ee", true, false, 4, I},   // F5 : pas un pas vers l'est
        {"\x1B[[\x1B", true, false, 3, I}, // coupée par un ESC
        {"\x1B[2$e", true, false, 4, I},   // Maj-Inser de rxvt : le e joue
        {"\x1B\te", true, false, 2, I},    // Maj-Tab de la console Linux
        {"\x1B\x04", true, false, 1, 27},  // ESC puis Ctrl-D : deux touches
        // Commencées : la suite est attendue, puis, sans elle, ce qui est là.
        {"\x1B", true, false, 0, 0},
        {"\x1B", true, true, 1, 27},
        {"\x1BO", true, false, 0, 0},
        {"\x1BO", true, true, 2, I},
        {"\x1B[1;5", true, false, 0, 0},
        {"\x1B[1;5", true, true, 5, I},
        {"\x1B[[", true, false, 0, 0},
        {"\x1B[[", true, true, 3, I},
        {"\x1B\x1B[A", true, false, 1, 27},
        // Hors de l'ASCII : un caractère entier est une touche illégale.
        {"\xC3\xA9q", true, false, 2, I},
        {"\xE2\x82\xAC", true, false, 3, I}, // €
        {"\xF0\x9F\x98\x80", true, false, 4, I},
        {"\xE2\x82", true, false, 0, 0},
        {"\xE2\x82", true, true, 1, I},
        // Un octet qui n'est pas d'un caractère UTF-8 valide : une touche à lui
        // seul, la suivante est lue normalement (un terminal en Latin-1).
        {"\xE9"
         "e",
         true, false, 1, I},
        {"\xE9q", true, false, 1, I},
        {"\x80", true, false, 1, I},
        {"\xC0\x80", true, false, 1, I},     // forme trop longue
        {"\xED\xA0\x80", true, false, 1, I}, // moitié de paire UTF-16
        {"\xF4\x90\x80\x80", true, false, 1, I},
        {"\xFF", true, false, 1, I},
        // Dans un jeu de caractères d'un octet, chaque octet est une touche.
        {"\xE9"
         "e",
         false, false, 1, I},
        {"\xC3\xA9", false, false, 1, I},
        {"\x1B\xE9", false, false, 2, I},
    };
    for (const Cas& c : cas) {
        EtatTouches etat;
        const Touche t = DecouperTouche(etat, c.octets, c.utf8, c.fin);
        EXPECT_EQ(t.longueur, c.longueur) << testing::PrintToString(c.octets) << " " << c.utf8;
        if (c.longueur > 0) {
            EXPECT_EQ(t.octet, c.octet) << testing::PrintToString(c.octets) << " " << c.utf8;
        }
    }
}

// Ce que le jeu reçoit d'octets qui arrivent par morceaux de `morceau`
// octets, lus comme le fait l'écran : les touches entières de ce qui est
// reçu, puis, quand plus rien n'arrive (le délai), ce qui reste tel quel.
// `garde` : le plus d'octets reçus gardés en attendant leur suite.
std::vector<int> Recu(std::string_view octets, bool utf8, std::size_t morceau = 1 << 20,
                      std::size_t* garde = nullptr)
{
    std::vector<int> touches;
    EtatTouches etat;
    std::string attente;
    const auto jouer = [&](bool fin) {
        while (!attente.empty()) {
            const Touche t = DecouperTouche(etat, attente, utf8, fin);
            if (t.longueur == 0) {
                return;
            }
            if (t.octet != TOUCHE_AUCUNE) {
                touches.push_back(t.octet);
            }
            attente.erase(0, t.longueur);
        }
    };
    for (std::size_t i = 0; i < octets.size(); i += morceau) {
        attente.append(octets.substr(i, morceau));
        jouer(false);
        if (garde != nullptr) {
            *garde = std::max(*garde, attente.size());
        }
    }
    jouer(true);
    etat.resteDeSequence = false;
    return touches;
}

// Chaque touche spéciale que décrit terminfo pour les terminaux courants (F1
// à F12, Inser, Suppr, Début, Fin, Page préc. et suiv., Maj-Tab, et ces
// touches d'édition avec Maj) est un seul choix illégal, jamais un
// déplacement, et la touche qui la suit est lue telle quelle. Les octets
// viennent de terminfo lui-même (tigetstr).
TEST(Touches, ToucheSpecialeDeChaqueTerminal)
{
    constexpr int I = OCTET_ILLEGAL;
    const char* const terminaux[] = {"xterm-256color", "linux",        "screen-256color",
                                     "tmux-256color",  "rxvt-unicode", "vt220",
                                     "putty"};
    const char* const capacites[] = {"kf1",   "kf2",  "kf3",  "kf4",  "kf5",  "kf6",   "kf7",
                                     "kf8",   "kf9",  "kf10", "kf11", "kf12", "kich1", "kdch1",
                                     "khome", "kend", "kpp",  "knp",  "kcbt", "kIC",   "kDC",
                                     "kHOM",  "kEND", "kPRV", "kNXT"};
    for (const char* terminal : terminaux) {
        int erreur = 0;
        if (setupterm(terminal, STDOUT_FILENO, &erreur) != OK) {
            ADD_FAILURE() << "pas de description terminfo pour " << terminal
                          << " (paquet Debian ncurses-term)";
            continue;
        }
        int decrites = 0;
        for (const char* capacite : capacites) {
            const char* octets = tigetstr(capacite);
            // tigetstr rend (char*)-1 pour un nom qui n'est pas une chaîne.
            if (octets == nullptr || reinterpret_cast<std::intptr_t>(octets) == -1 ||
                *octets == 0) {
                continue;
            }
            ++decrites;
            const std::string touche = octets;
            for (const bool utf8 : {true, false}) {
                EXPECT_EQ(Recu(touche, utf8), std::vector<int>{I})
                    << terminal << " " << capacite << " " << testing::PrintToString(touche);
                EXPECT_EQ(Recu(touche + "e", utf8), (std::vector<int>{I, 'e'}))
                    << terminal << " " << capacite << " " << testing::PrintToString(touche);
                EXPECT_EQ(Recu(touche + "e", utf8, 1), (std::vector<int>{I, 'e'}))
                    << terminal << " " << capacite << " octet par octet";
            }
        }
        // Chacun décrit au moins F1 à F4, F6 à F12, Inser, Suppr, Page
        // préc. et suiv.
        EXPECT_GE(decrites, 15) << terminal;
        del_curterm(cur_term);
    }
}

// Une séquence CSI de n'importe quelle longueur est un seul choix illégal,
// finie par son octet final, par un octet qui n'en est pas, ou par la fin de
// ce qui arrive ; le jeu n'en garde jamais plus de SEQUENCE_MAX octets.
TEST(Touches, SequenceDeToutesLongueurs)
{
    constexpr int I = OCTET_ILLEGAL;
    for (const std::size_t n : {1, 29, 30, 31, 32, 100, 100000}) {
        const std::string corps = "\x1B[" + std::string(n, '1') + ";2";
        struct Cas {
            std::string octets;
            std::vector<int> touches;
        };
        const Cas cas[] = {
            {corps + "~e", {I, 'e'}},
            {corps + " ~e", {I, 'e'}},          // un intermédiaire
            {corps + "\x1B[Ce", {I, 'E', 'e'}}, // coupée par une flèche
            {corps + "\xE9q", {I, I, 'q'}},     // coupée par un octet Latin-1
            {corps, {I}},                       // rien ne la finit
        };
        for (const Cas& c : cas) {
            for (const std::size_t morceau : {std::size_t{1}, std::size_t{7}, c.octets.size()}) {
                std::size_t garde = 0;
                EXPECT_EQ(Recu(c.octets, true, morceau, &garde), c.touches)
                    << n << " " << testing::PrintToString(c.octets.substr(n)) << " " << morceau;
                EXPECT_LE(garde, std::max(SEQUENCE_MAX, morceau)) << n << " " << morceau;
            }
        }
    }
}

// Les bords de l'UTF-8 : un caractère dont le premier octet est 0xC2 (°, «)
// est un seul choix illégal ; une forme trop longue sur quatre octets (0xF0
// suivi de 0x80 à 0x8F) n'est pas un caractère : chacun de ses octets est un
// choix illégal, comme tout octet invalide.
TEST(Touches, BordsDeLUtf8)
{
    constexpr int I = OCTET_ILLEGAL;
    struct Cas {
        std::string octets;
        std::vector<int> touches;
    };
    const Cas cas[] = {
        {"\xC2\xB0"
         "e",
         {I, 'e'}},
        {"\xC2\xABq", {I, 'q'}},
        {"\xC2\x80", {I}}, // le premier caractère de deux octets
        {"\xC1\xBF", {I, I}},
        {"\xF0\x80\x80\x80"
         "e",
         {I, I, I, I, 'e'}},
        {"\xF0\x8F\xBF\xBF", {I, I, I, I}},
        {"\xF0\x90\x80\x80"
         "e",
         {I, 'e'}},                // U+10000, le premier caractère de quatre octets
        {"\xF4\x8F\xBF\xBF", {I}}, // U+10FFFF, le dernier
    };
    for (const Cas& c : cas) {
        for (const std::size_t morceau : {std::size_t{1}, c.octets.size()}) {
            EXPECT_EQ(Recu(c.octets, true, morceau), c.touches)
                << testing::PrintToString(c.octets) << " " << morceau;
        }
    }
}

std::vector<std::string> Lignes(std::string_view texte, std::size_t largeur, std::size_t hauteur)
{
    std::vector<std::string> lignes;
    for (const std::string_view l : DernieresLignes(texte, largeur, hauteur)) {
        lignes.emplace_back(l);
    }
    return lignes;
}

// Le texte coupé à la largeur ; la dernière ligne est celle du curseur.
TEST(ZoneTexte, DernieresLignes)
{
    struct Cas {
        std::string texte;
        std::size_t hauteur;
        std::vector<std::string> lignes;
    };
    const Cas cas[] = {
        {"", 3, {""}},
        {"abc", 3, {"abc"}},
        {"abc\n", 3, {"abc", ""}},
        {"abcdefgh", 3, {"abcde", "fgh"}},
        // Une ligne pleine : le curseur passe à la suivante, sans ligne vide
        // quand un saut de ligne la suit.
        {"abcde", 3, {"abcde", ""}},
        {"abcde\nf", 3, {"abcde", "f"}},
        {"abcdefghij", 3, {"abcde", "fghij", ""}},
        {"a\n\nb", 3, {"a", "", "b"}},
        // Seules les dernières tiennent sous le plateau.
        {"1\n2\n3\n4\n5", 3, {"3", "4", "5"}},
        {"abcdefghijklm", 2, {"fghij", "klm"}},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Lignes(c.texte, 5, c.hauteur), c.lignes) << c.texte;
    }
}

// Le dernier écran : le plateau, le texte, et le verdict sur une ligne à lui
// (la touche qui a fini la partie fait office d'Entrée).
TEST(ZoneTexte, DernierEcran)
{
    const std::string plateau = "##\n##\n";
    const std::string invite = "Score\nMenu: ";
    struct Cas {
        std::string texte;
        std::size_t derniereTouche;
        std::size_t hauteur;
        std::string ecran;
    };
    const Cas cas[] = {
        // q tapé à l'invite, puis le verdict.
        {invite + "Perdu\n", invite.size(), 10, plateau + "Score\nMenu: \nPerdu\n"},
        // Ctrl-D : le jeu passe lui-même à la ligne avant le verdict.
        {invite + "\nPerdu\n", invite.size(), 10, plateau + "Score\nMenu: \nPerdu\n"},
        // Des choix illégaux avant : ils restent à la suite de l'invite.
        {invite + "Non: Non: Perdu\n", invite.size() + 10, 10,
         plateau + "Score\nMenu: Non: Non: \nPerdu\n"},
        // Une ligne vide après le verdict reste.
        {invite + "Perdu\n\n", invite.size(), 10, plateau + "Score\nMenu: \nPerdu\n\n"},
        // Un texte sans fin de ligne finit tout de même sa ligne.
        {"Menu: ", 6, 10, plateau + "Menu: \n"},
        // Une avalanche : la première ligne (le score), puis les dernières
        // seulement ; la ligne vide du curseur compte.
        {"a\nb\nc\nd: Fin\n", 9, 4, plateau + "a\nd: \nFin\n"},
        {"a\nb\nc\nd: Fin\n", 9, 6, plateau + "a\nb\nc\nd: \nFin\n"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TexteEcranFinal(plateau, c.texte, c.derniereTouche, 80, c.hauteur), c.ecran)
            << c.texte;
    }
    // Un score d'une colonne de moins que le terminal tient sur une ligne, un
    // score plus large sur deux : le reste garde autant de lignes.
    EXPECT_EQ(TexteEcranFinal(plateau, "abcd\nb\nc\nd: Fin\n", 12, 5, 4),
              plateau + "abcd\nd: \nFin\n");
    EXPECT_EQ(TexteEcranFinal(plateau, "abcdef\nb\nc\nd: Fin\n", 14, 5, 4),
              plateau + "abcde\nf\nFin\n");
    // Coupé aux blancs, jamais au milieu d'un mot.
    EXPECT_EQ(TexteEcranFinal(plateau, "S\nab cd ef: Fin\n", 12, 6, 10),
              plateau + "S\nab cd\nef: \nFin\n");
    // Une première ligne de plus de 256 octets n'est pas un score : seules les
    // dernières lignes restent.
    const std::string longue = std::string(1, 'x').append(299, 'a');
    EXPECT_EQ(TexteEcranFinal(plateau, longue + "\nb: Fin\n", 304, 100, 4),
              plateau + std::string(100, 'a') + "\nb: \nFin\n");
}

// La dernière touche au tout début du texte : aucune ligne à finir, et
// l'octet qui précède le texte en mémoire (ici un 'x', dans le même tampon)
// n'est jamais lu.
TEST(ZoneTexte, ToucheAuDebutDuTexte)
{
    const std::string tampon = "xPerdu\n";
    const std::string_view texte = std::string_view(tampon).substr(1);
    EXPECT_EQ(TexteApresTouche(texte, 0), "Perdu\n");
    EXPECT_EQ(TexteEcranFinal("##\n", texte, 0, 80, 10), "##\nPerdu\n");
}

// Les dernières lignes, prises à rebours, sont celles du découpage fait du
// début, ligne à ligne : sur tous les textes de 9 octets faits de a et de
// sauts de ligne, et leurs débuts.
TEST(ZoneTexte, DernieresLignesCommeDuDebut)
{
    const auto duDebut = [](std::string_view texte, std::size_t largeur) {
        std::vector<std::string> lignes;
        std::size_t debut = 0;
        for (std::size_t i = 0; i < texte.size(); ++i) {
            if (texte[i] == '\n') {
                lignes.emplace_back(texte.substr(debut, i - debut));
                debut = i + 1;
            } else if (i - debut == largeur) {
                lignes.emplace_back(texte.substr(debut, largeur));
                debut = i;
            }
        }
        lignes.emplace_back(texte.substr(debut));
        if (lignes.back().size() == largeur) {
            lignes.emplace_back();
        }
        return lignes;
    };
    for (unsigned motif = 0; motif < (1U << 9); ++motif) {
        std::string texte;
        for (unsigned b = 0; b < 9; ++b) {
            texte += (motif >> b & 1U) != 0 ? '\n' : 'a';
        }
        for (std::size_t longueur = 0; longueur <= texte.size(); ++longueur) {
            const std::string_view t = std::string_view(texte).substr(0, longueur);
            const std::vector<std::string> toutes = duDebut(t, 2);
            const auto garde = std::min<std::ptrdiff_t>(3, std::ssize(toutes));
            EXPECT_EQ(Lignes(t, 2, 3), std::vector<std::string>(toutes.end() - garde, toutes.end()))
                << testing::PrintToString(std::string(t));
        }
    }
}

// Un texte devenu trop long perd son milieu : le score reste, et les lignes
// gardées se découpent comme avant.
TEST(ZoneTexte, CoupeDuTexte)
{
    const std::string texte = "Score\n" + std::string(23, 'x');
    const Coupe coupe = CoupeDuTexte(texte, 5, 2);
    EXPECT_EQ(coupe.debut, 6u);
    EXPECT_EQ(coupe.fin, 6u + 15u);
    std::string reste = texte;
    reste.erase(coupe.debut, coupe.fin - coupe.debut);
    EXPECT_EQ(Lignes(reste, 5, 3), (std::vector<std::string>{"Score", "xxxxx", "xxx"}));
    // Sans saut de ligne, rien n'est une première ligne à garder.
    EXPECT_EQ(CoupeDuTexte(std::string(12, 'x'), 5, 1).debut, 0u);
}

// La phrase des refus et son avis, comme le jeu les déclare.
Repetition Refus()
{
    return FaireRepetition("Non", ", encore", ": ", 'x');
}

// Le texte d'un tour écrit par morceaux ; `|` marque une touche lue (le
// repère de la touche), `^` un envoi à l'écran (le repère du vu).
TexteDuTour Ecrire(const std::vector<std::string>& morceaux)
{
    TexteDuTour texte;
    for (const std::string& m : morceaux) {
        if (m == "|") {
            texte.touche = RepereFinal(texte);
        } else if (m == "^") {
            texte.vu = RepereFinal(texte);
        } else {
            AjouterTexte(texte, m, Refus());
        }
    }
    return texte;
}

// La phrase répétée n'entre pas dans le texte : elle se compte, si longue
// que soit la suite, et s'y écrit en une phrase sur sa ligne (coupée là où
// une touche tombe dedans) dès que vient autre chose ; un nouveau plateau
// oublie ce qui a été vu ou précédait la dernière touche.
TEST(ZoneTexte, PhraseRepetee)
{
    struct Cas {
        const char* nom;
        std::vector<std::string> morceaux;
        std::string octets;
        std::size_t repetitions;
        std::string apresTour; // les octets après CommencerTour
        std::size_t repetitionsApresTour;
    };
    const Cas cas[] = {
        // Le refus écrit après la dernière touche n'a pas été vu : il reste.
        {"une suite", {"S\nM: ", "|", "Non, encore: ", "|", "Non, encore: "}, "S\nM: ", 2, "", 1},
        {"une suite lue",
         {"S\nM: ", "|", "Non, encore: ", "Non, encore: ", "|"},
         "S\nM: ",
         2,
         "",
         0},
        {"suite puis verdict",
         {"S\nM: ", "|", "Non, encore: ", "|", "Non, encore: ", "|", "Fin\n"},
         "S\nM: \nNon (x2), encore: Fin\n",
         0,
         "Fin\n",
         0},
        {"une seule, puis Ctrl-D",
         {"M: ", "|", "Non, encore: ", "|", "\nFin\n"},
         "M: \nNon, encore: \nFin\n",
         0,
         "\nFin\n",
         0},
        // Un refus écrit après la dernière touche : la suite se coupe là.
        {"refus après la touche",
         {"M: ", "|", "Non, encore: ", "|", "Non, encore: ", "Erreur\n"},
         "M: \nNon, encore: \nNon, encore: Erreur\n",
         0,
         "\nNon, encore: Erreur\n",
         0},
        // Vue mais pas lue (une démo) : la suite vue part avec le tour.
        {"vue", {"M: ", "Non, encore: ", "Non, encore: ", "^", "Non, encore: "}, "M: ", 3, "", 1},
        // Plusieurs phrases d'un seul morceau, et du texte autour.
        {"un seul morceau",
         {"a Non, encore: Non, encore: b"},
         "a \nNon (x2), encore: b",
         0,
         "a \nNon (x2), encore: b",
         0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TexteDuTour texte = Ecrire(c.morceaux);
        EXPECT_EQ(texte.octets, c.octets);
        EXPECT_EQ(texte.repetitions, c.repetitions);
        CommencerTour(texte);
        EXPECT_EQ(texte.octets, c.apresTour);
        EXPECT_EQ(texte.repetitions, c.repetitionsApresTour);
    }
    // Cent mille refus : un compte, pas des mégaoctets de texte.
    TexteDuTour avalanche = Ecrire({"S\nM: "});
    for (int i = 0; i < 100000; ++i) {
        AjouterTexte(avalanche, "Non, encore: ", Refus());
    }
    EXPECT_EQ(avalanche.octets, "S\nM: ");
    EXPECT_EQ(avalanche.repetitions, 100000u);
    EXPECT_EQ(AvisDeRepetition(Refus(), 100000, false), "Non (x100000), encore");
    EXPECT_EQ(AvisDeRepetition(FaireRepetition("Non", ", encore", ": ", '\xD7'), 3, true),
              "Non (\xD7"
              "3)");
}

// Ce que montrent les lignes sous le plateau : le score et le menu toujours ;
// l'avis des refus sur sa ligne s'il y a la place, sinon à droite du score
// (en entier, sinon court, sinon pas du tout), la réserve du bandeau gardée ;
// une ligne trop longue coupée à un blanc, jamais au milieu d'un mot.
TEST(ZoneTexte, DispositionDuTour)
{
    const std::string tour = "Vous avez 0 points\nMenu: ";
    struct Cas {
        const char* nom;
        std::string texte;
        std::size_t repetitions;
        std::size_t largeur;
        std::size_t hauteur;
        std::size_t reserve;
        std::vector<std::string> lignes;
        std::size_t curseurLigne;
        std::size_t curseurColonne;
    };
    const Cas cas[] = {
        {"sans refus", tour, 0, 40, 3, 0, {"Vous avez 0 points", "Menu: "}, 1, 6},
        {"avis sur sa ligne",
         tour,
         3,
         40,
         3,
         0,
         {"Vous avez 0 points", "Menu: ", "Non (x3), encore"},
         1,
         6},
        {"avis à droite du score",
         tour,
         3,
         40,
         2,
         0,
         {"Vous avez 0 points" + std::string(6, ' ') + "Non (x3), encore", "Menu: "},
         1,
         6},
        {"avis court, le bandeau à droite",
         tour,
         3,
         40,
         2,
         12,
         {"Vous avez 0 points" + std::string(2, ' ') + "Non (x3)", "Menu: "},
         1,
         6},
        {"pas de place", tour, 3, 40, 2, 20, {"Vous avez 0 points", "Menu: "}, 1, 6},
        // Une ligne d'erreur au-dessus du score : elle part la première.
        {"erreur au-dessus",
         "Erreur\n" + tour,
         0,
         40,
         2,
         0,
         {"Vous avez 0 points", "Menu: "},
         1,
         6},
        // Coupée au dernier blanc qui tient ; le curseur après le blanc final.
        {"coupée aux blancs",
         "Vous avez 0 points\n[E] Est; [N] Nord; Votre choix: ",
         0,
         20,
         4,
         0,
         {"Vous avez 0 points", "[E] Est; [N] Nord;", "Votre choix: "},
         2,
         13},
        {"un mot trop long",
         "S\nabcdefghijkl mn",
         0,
         5,
         4,
         0,
         {"abcde", "fghij", "kl", "mn"},
         3,
         2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TexteDuTour texte;
        texte.octets = c.texte;
        texte.repetitions = c.repetitions;
        const Disposition d = DisposerTexte(texte, Refus(), c.largeur, c.hauteur, c.reserve);
        EXPECT_EQ(d.lignes, c.lignes);
        EXPECT_EQ(d.curseurLigne, c.curseurLigne);
        EXPECT_EQ(d.curseurColonne, c.curseurColonne);
    }
}

// L'écran de fin : tout le plateau quand tout tient ; sinon les rangées
// autour de Glouto (jamais moins de RANGEES_FIN_MIN), Glouto près d'un bord
// compris ; encore moins de place, le texte perd ses dernières lignes, jamais
// l'invite, qui garde le curseur.
TEST(ZoneTexte, DispositionDeLaFin)
{
    const std::string texte = "Score\nVerdict\nTable 1\nTable 2\n";
    struct Cas {
        std::size_t hauteur;
        std::size_t rangee;
        std::size_t premiere;
        std::size_t rangees;
        std::vector<std::string> lignes;
    };
    const std::vector<std::string> tout = {"Score", "Verdict", "Table 1", "Table 2", "Fermer"};
    const Cas cas[] = {
        {26, 10, 0, 21, tout},
        {30, 10, 0, 21, tout},
        {24, 10, 1, 19, tout},
        {24, 0, 0, 19, tout},
        {24, 20, 2, 19, tout},
        {9, 10, 8, 5, {"Score", "Verdict", "Table 1", "Fermer"}},
        {7, 20, 16, 5, {"Score", "Fermer"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.hauteur) + " lignes, rangée " + std::to_string(c.rangee));
        const DispositionFin d = DisposerFin(texte, "Fermer", 80, c.hauteur, 21, c.rangee);
        EXPECT_EQ(d.premiereRangee, c.premiere);
        EXPECT_EQ(d.rangees, c.rangees);
        EXPECT_EQ(d.lignes, c.lignes);
        EXPECT_EQ(d.curseurLigne, c.lignes.size() - 1);
        EXPECT_EQ(d.curseurColonne, 6u);
    }
}

// Trop petit : le message le plus complet qui tient, jamais sans la taille.
TEST(ZoneTexte, MessageTaille)
{
    const std::string taille = "78\xD7"
                               "23";
    struct Cas {
        std::size_t largeur;
        std::size_t hauteur;
        std::vector<std::string> lignes;
    };
    const Cas cas[] = {
        {80, 1, {"Terminal trop petit : il faut " + taille + " au moins. Q pour quitter."}},
        {40, 2, {"Terminal trop petit : il faut " + taille + " au", "moins. Q pour quitter."}},
        {30, 1, {"Il faut " + taille + ". Q pour quitter."}},
        {20, 2, {"Il faut " + taille + ". Q", "pour quitter."}},
        {15, 1, {taille + ", Q quitte"}},
        {10, 1, {taille}},
        {6, 5, {taille + ",", "Q", "quitte"}},
        {3, 1, {"78\xD7"}},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(MessageTaille(c.largeur, c.hauteur), c.lignes) << c.largeur << "x" << c.hauteur;
    }
}

// Le bandeau trop long pour sa place (à droite du score à 78 × 23) perd ses
// dernières commandes entières, jamais un bout de mot.
TEST(ZoneTexte, BandeauCoupe)
{
    const std::string bandeau = "Revue x1 | Espace : pause | + - : vitesse | Q : fin";
    const std::pair<std::size_t, std::string> cas[] = {
        {51, bandeau},
        {80, bandeau},
        {50, "Revue x1 | Espace : pause | + - : vitesse"},
        {37, "Revue x1 | Espace : pause"},
        {25, "Revue x1 | Espace : pause"},
        {24, "Revue x1"},
        {10, "Revue x1"},
        {7, "Revue"},
        {4, "Revu"},
    };
    for (const auto& [largeur, attendu] : cas) {
        EXPECT_EQ(BandeauCoupe(bandeau, largeur), attendu) << largeur;
    }
}

} // namespace
