// La couche terminal telle que la démo et les parties revues s'en servent,
// par le programme des tests essai_console, dans un vrai terminal (tmux) :
// l'attente d'une touche avec un délai (et ce qui arrive pendant : taille,
// Ctrl-L, Ctrl-Z puis fg), Ctrl-C pris comme la fin de l'entrée, le bandeau
// de la dernière ligne, l'écran virtuel et ce qu'un terminal fait de ses
// octets.
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef ESSAI_CHEMIN
#error "ESSAI_CHEMIN doit donner le chemin du programme essai_console"
#endif

namespace {

namespace fs = std::filesystem;

const std::string ESSAI = ESSAI_CHEMIN;
const std::string MENU = "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; "
                         "Votre choix:";
const std::string FANTOME = "\u263A";
const std::string BANDEAU = "D\u00E9mo : une touche l'arr\u00EAte";

// La rangée 10 du plateau d'essai_console : le couloir, Glouto en
// `colonne`, le fantôme en 45.
std::string RangeeDuCouloir(std::size_t colonne)
{
    std::string rangee = "#";
    for (std::size_t x = 1; x < 77; ++x) {
        if (x == colonne) {
            rangee += SYMBOLE_GLOUTO;
        } else if (x == 45) {
            rangee += FANTOME;
        } else {
            rangee += x >= 40 && x < colonne ? " " : ".";
        }
    }
    return rangee + "#";
}

// Le plateau d'essai_console à l'écran, Glouto en `colonne`.
bool Plateau(const std::string& ecran, std::size_t colonne)
{
    return Ligne(ecran, 0) == std::string(78, '#') && Ligne(ecran, 20) == std::string(78, '#') &&
           Ligne(ecran, 10) == RangeeDuCouloir(colonne);
}

std::vector<std::string> Lignes(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);) {
        lignes.push_back(ligne);
    }
    return lignes;
}

class Console : public PartieTmux {
protected:
    // Lance essai_console sous un script qui note son statut et stty -g après
    // lui (voir VerifierTerminalRendu) ; attend son plateau.
    void Lancer(const std::string& arguments, const std::string& prefixe = "")
    {
        tmux_->Ligne("stty -g > avant; bash -c \"trap : INT TERM HUP QUIT; " + prefixe + ESSAI +
                     " " + arguments + "; echo \\$? >statut; stty -g >apres\"");
    }

    // Les lignes du journal d'essai_console.
    std::vector<std::string> Journal() const { return Lignes(LireFichier(racine_ / "journal")); }

    // Attend (10 s au plus) que le journal réponde à `voulu`.
    bool AttendreJournal(const std::function<bool(const std::vector<std::string>&)>& voulu) const
    {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!voulu(Journal())) {
            if (std::chrono::steady_clock::now() > limite) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Attend que le journal ait `ligne`.
    bool AttendreLigne(const std::string& ligne) const
    {
        return AttendreJournal([&ligne](const std::vector<std::string>& j) {
            return std::find(j.begin(), j.end(), ligne) != j.end();
        });
    }

    // Le programme fini : son statut et le terminal rendu.
    void Bilan(int statut)
    {
        ASSERT_TRUE(tmux_->AttendreFinDuProgramme());
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LireFichier(racine_ / "apres").empty() &&
               std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        VerifierTerminalRendu(statut);
    }
};

// Sans touche, AttendreTouche rend AUCUNE_TOUCHE une fois le délai passé,
// jamais avant, encore et encore ; une touche tapée pendant l'attente est
// rendue, et la suivante aussi.
TEST_F(Console, AttendreToucheRendAucuneToucheAuDelai)
{
    Tmux& t = Ouvrir();
    Lancer("attente 300");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Plateau(e, 40); }))
        << t.DernierEcran();
    ASSERT_TRUE(AttendreJournal([](const std::vector<std::string>& j) { return j.size() >= 3; }));
    t.Taper("x");
    ASSERT_TRUE(AttendreLigne("touche x"));
    t.Taper("q");
    Bilan(0);
    const std::vector<std::string> journal = Journal();
    for (const std::string& ligne : journal) {
        if (ligne.starts_with("aucune ")) {
            EXPECT_GE(std::stol(ligne.substr(7)), 300) << "rendue avant le délai";
        }
    }
    ASSERT_GE(journal.size(), 5u);
    EXPECT_EQ(journal[0].substr(0, 7), "aucune ");
    EXPECT_EQ(journal[journal.size() - 2], "touche q");
    EXPECT_EQ(journal.back(), "fin du programme");
}

// Pendant une longue attente, l'écran suit le terminal comme pendant la
// lecture d'une touche : trop petit puis de nouveau assez grand, Ctrl-L,
// Ctrl-Z puis fg ; l'attente continue (rien n'est rendu au programme), et la
// touche tapée ensuite est rendue.
TEST_F(Console, AttenteSuitTailleCtrlLEtSuspension)
{
    Tmux& t = Ouvrir();
    const fs::path copie = racine_ / "copie";
    t.Copier(copie);
    // Lancé directement : seul dans son groupe, Ctrl-Z l'arrête.
    t.Ligne(ESSAI + " attente 600000");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Plateau(e, 40); }))
        << t.DernierEcran();
    t.Redimensionner(60, 20);
    ASSERT_TRUE(t.AttendreTexte("78\u00D723")) << t.DernierEcran();
    t.Redimensionner(80, 24);
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Plateau(e, 40) && e.find(MENU) != std::string::npos;
    })) << t.DernierEcran();

    // Ctrl-L : l'écran effacé et repeint une fois de plus.
    const auto effacements = [&copie] {
        const std::string octets = LireFichier(copie);
        std::size_t n = 0;
        for (std::size_t i = octets.find("\x1b[H\x1b[J"); i != std::string::npos;
             i = octets.find("\x1b[H\x1b[J", i + 1)) {
            ++n;
        }
        return n;
    };
    const std::size_t avant = effacements();
    t.Touches({"C-l"});
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (effacements() == avant && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(effacements(), avant) << "Ctrl-L n'a rien repeint";

    t.Touches({"C-z"});
    ASSERT_TRUE(t.AttendreTexte("Stopped")) << t.DernierEcran();
    EXPECT_EQ(t.Format("#{alternate_on}"), "0");
    t.Ligne("fg");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Plateau(e, 40); }))
        << t.DernierEcran();
    EXPECT_TRUE(Journal().empty()) << "l'attente a rendu quelque chose : " << Journal().front();
    t.Taper("e");
    EXPECT_TRUE(AttendreLigne("touche e"));
    t.Taper("q");
    EXPECT_TRUE(t.AttendreFinDuProgramme());
    t.Copier();
}

// Avec InterruptionCommeTouche, Ctrl-C finit l'attente ou la lecture comme la
// fin de l'entrée, et le programme va à sa fin normale (statut 0, terminal
// rendu) : sur l'écran plein terminal et en mode ligne (TERM=dumb). Sans
// elle, Ctrl-C le tue (130), sans qu'il aille à sa fin.
TEST_F(Console, CtrlCCommeFinDeLEntree)
{
    struct Cas {
        const char* nom;
        std::string arguments;
        std::string prefixe;
        int statut;
        bool ecran; // une touche d'abord : l'attente continue après elle
    };
    const Cas cas[] = {
        {"attente", "attente -1 douce", "", 0, true},
        {"attente avec délai", "attente 600000 douce", "", 0, true},
        {"lecture", "lecture douce", "", 0, true},
        {"lecture en mode ligne", "lecture douce", "TERM=dumb ", 0, false},
        {"sans InterruptionCommeTouche", "attente -1", "", 128 + SIGINT, true},
    };
    Tmux& t = Ouvrir();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::error_code ignore;
        for (const char* fichier : {"journal", "statut", "apres"}) {
            fs::remove(racine_ / fichier, ignore);
        }
        // L'écran du cas d'avant effacé d'abord : son menu ne compte pas.
        t.Ligne("clear");
        ASSERT_TRUE(
            t.Attendre([](const std::string& e) { return e.find(MENU) == std::string::npos; }));
        Lancer(c.arguments, c.prefixe);
        // Le menu se montre quand l'attente commence.
        ASSERT_TRUE(t.AttendreTexte(MENU)) << t.DernierEcran();
        std::vector<std::string> attendu;
        if (c.ecran) {
            t.Taper("x");
            ASSERT_TRUE(AttendreLigne("touche x"));
            attendu.emplace_back("touche x");
        }
        t.Touches({"C-c"});
        Bilan(c.statut);
        if (c.statut == 0) {
            attendu.insert(attendu.end(), {"fin", "fin du programme"});
        }
        EXPECT_EQ(Journal(), attendu);
    }
}

// Le bandeau : sur la dernière ligne, en vidéo inverse, hors du texte du jeu
// (le score et le menu gardent leur place) ; demandé avant le premier
// plateau, il se montre dès le premier écran ; ôté puis remis ; à 78 × 23, à
// droite du score, le menu intact ; jamais dans le dernier écran réécrit
// sur l'écran principal.
TEST_F(Console, BandeauSurLaDerniereLigne)
{
    Tmux& t = Ouvrir();
    t.Ligne("echo AVANT-LE-BANDEAU");
    Lancer("bandeau");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Plateau(e, 40) && Ligne(e, 23).find(BANDEAU) != std::string::npos;
    })) << t.DernierEcran();
    EXPECT_EQ(Ligne(t.DernierEcran(), 21), "Vous avez 0 points");
    EXPECT_EQ(Ligne(t.DernierEcran(), 22), MENU);
    EXPECT_EQ(t.Format("#{cursor_x},#{cursor_y}"), "75,22");
    EXPECT_NE(Ligne(t.Ecran(true), 23).find("\x1b[7m"), std::string::npos) << t.Ecran(true);

    t.Taper("b");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Ligne(e, 23).empty(); }))
        << t.DernierEcran();
    t.Taper("b");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Ligne(e, 23).find(BANDEAU) != std::string::npos;
    })) << t.DernierEcran();

    t.Redimensionner(78, 23);
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Ligne(e, 21).starts_with("Vous avez 0 points") &&
               Ligne(e, 21).find(BANDEAU) != std::string::npos && Ligne(e, 22) == MENU;
    })) << t.DernierEcran();

    t.Taper("q");
    Bilan(0);
    const std::string principal = Apres(t.Ecran(false, true), "AVANT-LE-BANDEAU\n");
    EXPECT_NE(principal.find(MENU), std::string::npos) << principal;
    EXPECT_EQ(principal.find("une touche"), std::string::npos) << principal;
}

// L'écran de fin d'une démo : le bandeau sur la dernière ligne, l'invite
// juste au-dessus, le texte de la fin au-dessus d'elle, le plateau autour de
// la rangée de Glouto ; ni l'invite ni le bandeau dans le dernier écran.
TEST_F(Console, BandeauEtEcranDeFin)
{
    Tmux& t = Ouvrir();
    t.Ligne("echo AVANT-LA-FIN");
    Lancer("fin");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Ligne(e, 23).find(BANDEAU) != std::string::npos &&
               Ligne(e, 22) == "Une touche pour quitter" && Ligne(e, 21) == "Table 3" &&
               Ligne(e, 17) == "Vous avez 0 points" && Ligne(e, 8) == RangeeDuCouloir(40);
    })) << t.DernierEcran();
    EXPECT_EQ(t.Format("#{cursor_x},#{cursor_y}"), "23,22");
    t.Taper("x");
    Bilan(0);
    const std::string principal = Apres(t.Ecran(false, true), "AVANT-LA-FIN\n");
    // Le plateau entier : ses rangées 9, 10 et 20.
    const std::string mur(78, '#');
    EXPECT_NE(principal.find(mur + "\n" + RangeeDuCouloir(40) + "\n"), std::string::npos)
        << principal;
    EXPECT_NE(principal.find(mur + "\nVous avez 0 points"), std::string::npos) << principal;
    EXPECT_NE(principal.find("Vous avez 0 points\n\u00C2pre d\u00E9faite...\nTable 1\nTable "
                             "2\nTable 3\n"),
              std::string::npos)
        << principal;
    EXPECT_EQ(principal.find("une touche"), std::string::npos) << principal;
    EXPECT_EQ(principal.find("Une touche"), std::string::npos) << principal;
}

// L'écran virtuel : rien ne va au terminal du programme ; ses octets, que le
// terminal (tmux, qui comprend ceux d'un xterm) affiche, donnent le même écran
// que l'écran plein terminal : le plateau en couleurs, le score, le menu ;
// ceux du tour suivant ne disent que ce qui a changé, et rien quand rien n'a
// changé. Sans clavier, une attente finit aussitôt, une lecture trouve la fin
// de l'entrée.
TEST_F(Console, EcranVirtuelEtSesOctets)
{
    Tmux& t = Ouvrir();
    const fs::path copie = racine_ / "copie";
    t.Ligne("echo AVANT-L-ECRAN-VIRTUEL");
    ASSERT_TRUE(t.AttendreTexte("AVANT-L-ECRAN-VIRTUEL\n$"));
    t.Copier(copie);
    t.Ligne(ESSAI + " virtuel octets 80 24 xterm-256color; echo statut-$?");
    ASSERT_TRUE(t.AttendreTexte("statut-0")) << t.DernierEcran();
    t.Copier();
    // Le terminal n'a reçu que l'écho de la commande et ce que le shell écrit.
    const std::string recu = LireFichier(copie);
    EXPECT_EQ(recu.find(SYMBOLE_GLOUTO), std::string::npos) << Montrer(recu);
    EXPECT_EQ(recu.find("\x1b[?1049h"), std::string::npos) << Montrer(recu);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"aucune 0", "fin"}));

    const std::string premier = LireFichier(racine_ / "octets.1");
    const std::string second = LireFichier(racine_ / "octets.2");
    EXPECT_NE(premier.find(SYMBOLE_GLOUTO), std::string::npos);
    EXPECT_NE(premier.find("\x1b[34m"), std::string::npos) << "murs sans couleur";
    EXPECT_FALSE(second.empty());
    EXPECT_LT(second.size() * 8, premier.size()) << "tout l'écran renvoyé : " << Montrer(second);
    EXPECT_EQ(second.find("\x1b[H\x1b[2J"), std::string::npos) << Montrer(second);
    EXPECT_EQ(LireFichier(racine_ / "octets.3"), "");

    // Ce qu'un terminal en fait : les octets affichés par cat, lus par read
    // pour que le shell n'écrive rien par-dessus.
    t.Ligne("clear; cat octets.1; read fini");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Plateau(e, 40) && Ligne(e, 21) == "Vous avez 0 points" && Ligne(e, 22) == MENU;
    })) << t.DernierEcran();
    EXPECT_EQ(t.Format("#{cursor_x},#{cursor_y}"), "75,22");
    EXPECT_NE(t.Ecran(true).find("\x1b[31m" + FANTOME), std::string::npos) << t.Ecran(true);
    t.Touches({"Enter"});
    t.Ligne("clear; cat octets.1 octets.2; read fini");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Plateau(e, 41) && Ligne(e, 21) == "Vous avez 10 points" && Ligne(e, 22) == MENU;
    })) << t.DernierEcran();
    t.Touches({"Enter"});
}

} // namespace
