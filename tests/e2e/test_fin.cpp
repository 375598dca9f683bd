// La fin d'une partie dans un vrai terminal (tmux) : le coup qui gagne ou qui
// perd montre aussitôt le plateau tel qu'il est, le score, le verdict et la
// table du niveau, déjà enregistrée ; la touche suivante, quelle qu'elle
// soit, ferme cet écran de fin, et le dernier écran (sans l'invite) reste sur
// l'écran principal. Pendant l'attente, taille, Ctrl-Z puis fg ; lancé comme
// par l'entrée du menu (la fenêtre se ferme avec le jeu), sans écran
// alternatif, en mode ligne (rien ne change).
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string VICTOIRE_ECRAN = "F\u00E9licitations pour cette belle victoire!";
const std::string FANTOME = "\u263A";
const std::string UNE_TOUCHE = "Une touche pour quitter";
const std::string MENU = "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; "
                         "Votre choix:";

// La défaite : un couloir de pastilles sur la rangée 10, Glouto à l'ouest
// (1, 10), le générateur des fantômes à l'est (76, 10), qui n'ouvre que sur
// le couloir. Glouto va vers l'est, un pas et dix points par touche, et
// rencontre le premier fantôme qui en sort, à un tour qui dépend du hasard ;
// une pastille emmurée rend la victoire impossible.
std::string NiveauDefaite()
{
    std::string niveau;
    for (int y = 0; y < 21; ++y) {
        std::string rangee(78, '#');
        if (y == 10) {
            rangee.replace(1, 76, "P" + std::string(74, '.') + "F");
        }
        if (y == 3) {
            rangee[5] = '.';
        }
        niveau += rangee + "\n";
    }
    return niveau;
}

// La ligne de l'écran qui montre la rangée 10 (celle de Glouto) : l'écran de
// fin peut ne pas montrer tout le plateau.
std::string RangeeDeGlouto(const std::string& ecran)
{
    std::size_t debut = 0;
    while (debut < ecran.size()) {
        const std::size_t fin = std::min(ecran.find('\n', debut), ecran.size());
        if (ecran.compare(debut, 2, "#P") == 0) {
            return ecran.substr(debut, fin - debut);
        }
        debut = fin + 1;
    }
    return {};
}

// Le caractère (UTF-8) de la colonne `colonne` d'une ligne.
std::string CaractereEn(const std::string& ligne, std::size_t colonne)
{
    std::size_t i = 0;
    for (std::size_t c = 0; c < colonne && i < ligne.size(); ++c) {
        do {
            ++i;
        } while (i < ligne.size() && (static_cast<unsigned char>(ligne[i]) & 0xC0) == 0x80);
    }
    std::size_t fin = i + 1;
    while (fin < ligne.size() && (static_cast<unsigned char>(ligne[fin]) & 0xC0) == 0x80) {
        ++fin;
    }
    return i < ligne.size() ? ligne.substr(i, fin - i) : "";
}

class Fin : public PartieTmux {
protected:
    std::string Niveau() const override { return niveau_; }

    // Lance le jeu sous un script qui note son statut et stty -g après lui ;
    // attend son premier écran.
    void Demarrer(const std::string& repere, const std::string& prefixe = "")
    {
        tmux_->Ligne("clear; stty -g > avant; echo " + repere +
                     "; bash -c \"trap : INT TERM HUP QUIT; " + prefixe + GLOUTO +
                     "; echo \\$? >statut; stty -g >apres\"");
        ASSERT_TRUE(tmux_->AttendreTexte(MENU)) << tmux_->DernierEcran();
    }

    void Bilan(int statut)
    {
        ASSERT_TRUE(tmux_->AttendreFinDuProgramme());
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LireFichier(racine_ / "apres").empty() &&
               std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        VerifierTerminalRendu(statut);
        std::error_code ignore;
        fs::remove(racine_ / "apres", ignore);
    }

    // Gagne en deux pas ; attend l'écran de fin, qui vient sans autre touche.
    void Gagner()
    {
        tmux_->Taper("e");
        ASSERT_TRUE(tmux_->AttendreTexte("Vous avez 10 points")) << tmux_->DernierEcran();
        tmux_->Taper("e");
        ASSERT_TRUE(tmux_->AttendreTexte(UNE_TOUCHE)) << tmux_->DernierEcran();
    }

    // L'écran de fin d'une victoire : la rangée de Glouto sans ses pastilles,
    // le score, le verdict, la table du niveau, l'invite et le curseur après
    // elle.
    static bool EcranDeVictoire(const std::string& e)
    {
        const std::size_t table =
            e.find("Vous avez 20 points\n" + VICTOIRE_ECRAN + "\nMeilleurs scores\n");
        return RangeeDeGlouto(e) == "#P \u263B" + std::string(74, '#') &&
               table != std::string::npos && e.find("\n> ", table) != std::string::npos &&
               e.find(UNE_TOUCHE) != std::string::npos && e.find(MENU) == std::string::npos;
    }

    std::string niveau_ = NiveauVictoire();
};

// La victoire : l'écran de fin aussitôt, la partie déjà enregistrée ; chaque
// touche le ferme (Ctrl-D, Entrée, une flèche comprises), une seule : le
// dernier écran, sur l'écran principal, a le plateau entier, le score, le
// verdict et la table, mais pas l'invite.
TEST_F(Fin, VictoireAussitotPuisUneTouche)
{
    Tmux& t = Ouvrir();
    const fs::path scores = racine_ / ".local" / "state" / "glouto" / "scores";
    int numero = 0;
    for (const char* touche : {"x", "C-d", "Enter", "Right", "q"}) {
        SCOPED_TRACE(touche);
        const std::string repere = "PARTIE-" + std::to_string(++numero);
        Demarrer(repere);
        const std::string avant = LireFichier(scores);
        Gagner();
        ASSERT_TRUE(t.Attendre(EcranDeVictoire)) << t.DernierEcran();
        EXPECT_EQ(t.Format("#{cursor_x}"), std::to_string(UNE_TOUCHE.size()));
        const std::string pendant = LireFichier(scores);
        EXPECT_EQ(std::count(pendant.begin(), pendant.end(), '\n'),
                  std::count(avant.begin(), avant.end(), '\n') + 1)
            << "la partie n'est pas encore enregistrée";
        t.Touches({touche});
        Bilan(0);
        const std::string principal = Apres(t.Ecran(false, true), repere + "\n");
        EXPECT_EQ(Ligne(principal, 0), std::string(78, '#')) << principal;
        EXPECT_EQ(Ligne(principal, 10), "#P \u263B" + std::string(74, '#')) << principal;
        EXPECT_EQ(Ligne(principal, 21), "Vous avez 20 points") << principal;
        EXPECT_EQ(Ligne(principal, 22), VICTOIRE_ECRAN) << principal;
        EXPECT_EQ(Ligne(principal, 23), "Meilleurs scores") << principal;
        EXPECT_EQ(principal.find(UNE_TOUCHE), std::string::npos) << principal;
        EXPECT_EQ(principal.find(MENU), std::string::npos) << principal;
    }
}

// Pendant l'attente de l'écran de fin : trop petit puis 78 × 23 (le verdict
// reste, le plateau montre les rangées autour de Glouto), Ctrl-Z puis fg ;
// les touches perdues pendant que le terminal est trop petit ne le ferment
// pas, la suivante le ferme.
TEST_F(Fin, EcranDeFinSuitLeTerminal)
{
    Tmux& t = Ouvrir();
    t.Ligne(GLOUTO);
    ASSERT_TRUE(t.AttendreTexte(MENU)) << t.DernierEcran();
    Gagner();
    t.Redimensionner(60, 20);
    ASSERT_TRUE(t.AttendreTexte("78\u00D723")) << t.DernierEcran();
    // Une touche pendant que l'écran est trop petit : lue, puis perdue (le jeu
    // l'a lue et attend de nouveau avant que la taille ne change).
    const pid_t jeu = t.ProcessusLance();
    const long lectures = LecturesDe(jeu);
    t.Taper("x");
    ASSERT_TRUE(t.Attendre([jeu, lectures](const std::string&) {
        return LecturesDe(jeu) > lectures && EtatDe(jeu) == 'S';
    })) << "x jamais lu";
    t.Redimensionner(78, 23);
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return EcranDeVictoire(e) && Ligne(e, 22) == UNE_TOUCHE;
    })) << t.DernierEcran();
    t.Touches({"C-z"});
    ASSERT_TRUE(t.AttendreTexte("Stopped")) << t.DernierEcran();
    t.Ligne("fg");
    ASSERT_TRUE(t.Attendre(EcranDeVictoire)) << t.DernierEcran();
    t.Taper("x");
    EXPECT_TRUE(t.AttendreFinDuProgramme());
}

// La défaite : le coup qui rencontre un fantôme montre aussitôt le fantôme
// sur la case de Glouto (Glouto n'est plus sur le plateau), le score, le
// verdict et la table ; la touche suivante finit la partie.
TEST_F(Fin, DefaiteAussitotLeFantomeSurGlouto)
{
    niveau_ = NiveauDefaite();
    std::ofstream(racine_ / "Niveau1-ANSI.map") << niveau_;
    Tmux& t = Ouvrir();
    Demarrer("DEFAITE");
    int pas = 0;
    bool pris = false;
    while (!pris && pas < 74) {
        ++pas;
        t.Taper("e");
        const std::string score = "Vous avez " + std::to_string(10 * pas) + " points";
        ASSERT_TRUE(t.Attendre([&score](const std::string& e) {
            return e.find(score) != std::string::npos;
        })) << t.DernierEcran();
        pris = t.DernierEcran().find(DEFAITE_ECRAN) != std::string::npos;
        if (!pris) {
            EXPECT_NE(t.DernierEcran().find(MENU), std::string::npos) << t.DernierEcran();
        }
    }
    ASSERT_TRUE(pris) << "jamais pris en " << pas << " pas";
    ASSERT_TRUE(t.AttendreTexte(UNE_TOUCHE)) << t.DernierEcran();
    const std::string ecran = t.DernierEcran();
    EXPECT_EQ(CaractereEn(RangeeDeGlouto(ecran), static_cast<std::size_t>(pas) + 1), FANTOME)
        << ecran;
    EXPECT_EQ(ecran.find(SYMBOLE_GLOUTO), std::string::npos) << ecran;
    EXPECT_NE(ecran.find(DEFAITE_ECRAN + "\nMeilleurs scores\n> 1."), std::string::npos) << ecran;
    t.Taper("e");
    Bilan(0);
    const std::string principal = Apres(t.Ecran(false, true), "DEFAITE\n");
    EXPECT_NE(principal.find(DEFAITE_ECRAN + "\nMeilleurs scores\n"), std::string::npos)
        << principal;
    EXPECT_EQ(principal.find(UNE_TOUCHE), std::string::npos) << principal;
}

// Lancé comme par l'entrée du menu (le terminal ne vit que le temps du jeu :
// exec), le joueur voit la fin : la fenêtre reste tant qu'une touche ne l'a
// pas fermée.
TEST_F(Fin, LanceCommeParLeMenu)
{
    Tmux& t = Ouvrir();
    t.Ligne("exec " + GLOUTO);
    ASSERT_TRUE(t.AttendreTexte(MENU)) << t.DernierEcran();
    Gagner();
    ASSERT_TRUE(t.Attendre(EcranDeVictoire)) << t.DernierEcran();
    t.Taper("x");
    // La fenêtre fermée avec le jeu, le serveur de tmux s'arrête.
    EXPECT_TRUE(t.Attendre([&t](const std::string&) { return t.Format("#{pane_pid}").empty(); }));
}

// Sans écran alternatif (TERM=linux), l'écran de fin fermé laisse le dernier
// écran entier, sans l'invite ; en mode ligne (TERM=dumb), rien ne change :
// le menu une fois de plus, puis le verdict au choix suivant.
TEST_F(Fin, SansEcranAlternatifEtEnModeLigne)
{
    Tmux& t = Ouvrir();
    Demarrer("SANS-ALTERNATIF", "TERM=linux ");
    Gagner();
    ASSERT_TRUE(t.Attendre(EcranDeVictoire)) << t.DernierEcran();
    t.Taper("x");
    Bilan(0);
    const std::string visible = t.Ecran();
    EXPECT_EQ(visible.find(UNE_TOUCHE), std::string::npos) << visible;
    EXPECT_NE(visible.find("#P \u263B" + std::string(74, '#') + "\n"), std::string::npos)
        << visible;
    EXPECT_NE(visible.find(VICTOIRE_ECRAN + "\nMeilleurs scores\n"), std::string::npos) << visible;

    Demarrer("EN-LIGNES", "TERM=dumb ");
    t.Taper("e");
    t.Touches({"Enter"});
    ASSERT_TRUE(t.AttendreTexte("Vous avez 10 points")) << t.DernierEcran();
    t.Taper("e");
    t.Touches({"Enter"});
    ASSERT_TRUE(t.AttendreTexte("Vous avez 20 points\n" + MENU)) << t.DernierEcran();
    EXPECT_EQ(t.DernierEcran().find(VICTOIRE_ECRAN), std::string::npos) << t.DernierEcran();
    t.Taper("n");
    t.Touches({"Enter"});
    ASSERT_TRUE(t.AttendreTexte(VICTOIRE_ECRAN)) << t.DernierEcran();
    Bilan(0);
}

} // namespace
