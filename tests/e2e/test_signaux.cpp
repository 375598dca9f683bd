// Le vrai programme glouto face au contrôle des tâches, aux plantages et au
// terminal perdu : Ctrl-Z puis fg quand un script l'a lancé sans exec,
// kill -STOP, kill %1 sur un jeu suspendu, signaux de plantage et de fin, la
// fenêtre fermée sous le jeu, SIGINT ignoré, un signal juste après la
// dernière touche. Dans tmux, le jeu tourne sous un bash non interactif qui
// note son statut et `stty -g` juste après lui : un shell interactif remettrait
// lui-même ses modes et cacherait un jeu qui ne les rend pas.
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Un écran de jeu : Glouto dans la colonne voulue, ce score-là, et rien
// d'autre du shell (`etranger`) resté dessus.
bool Jeu(const std::string& ecran, std::size_t colonne, int points,
         const std::string& etranger = "$ ")
{
    return Ligne(ecran, RANGEE_COULOIR).find(SYMBOLE_GLOUTO) == colonne &&
           ecran.find("Vous avez " + std::to_string(points) + " points") != std::string::npos &&
           ecran.find(etranger) == std::string::npos;
}

// Les pièges du script qui lance le jeu : il survit aux signaux de fin et
// note donc toujours le statut du jeu et l'état du terminal après lui.
const std::string PIEGES = "trap : INT TERM HUP QUIT";

class Signaux : public PartieTmux {
protected:
    // Ouvre la fenêtre et y lance le jeu sous un script (bash -c, sans exec)
    // qui pose `pieges` puis note le statut du jeu et stty -g après lui.
    Tmux& Lancer(const std::string& pieges = PIEGES)
    {
        Ouvrir();
        tmux_->Ligne("stty -g > avant; bash -c \"ulimit -c 0; " + pieges + "; " + GLOUTO +
                     "; echo \\$? >statut; stty -g >apres\"");
        EXPECT_TRUE(tmux_->Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
            << tmux_->DernierEcran();
        return *tmux_;
    }

    // Le shell a repris le terminal : une commande s'y tape, sans que le jeu
    // la lise, et s'y exécute.
    void AttendreLeShell()
    {
        const std::string n = std::to_string(++commandes_);
        tmux_->Ligne("echo shell-$((1000+" + n + "))");
        ASSERT_TRUE(tmux_->AttendreTexte("shell-" + std::to_string(1000 + commandes_)))
            << tmux_->DernierEcran();
    }

    // Le script fini : le statut du jeu, le terminal rendu tel qu'il était
    // (modes, écran principal).
    void Bilan(int statut)
    {
        ASSERT_TRUE(tmux_->AttendreFinDuProgramme());
        VerifierTerminalRendu(statut);
    }

    int commandes_ = 0;
};

// Lancé par un script qui ne fait pas exec, le jeu partage son groupe : à
// Ctrl-Z, le script s'arrête aussitôt et le shell peut reprendre le terminal
// avant le jeu. Chaque fois, fg remet le jeu à l'écran, entièrement redessiné,
// et les touches jouent sans Entrée.
TEST_F(Signaux, CtrlZPuisFgParUnScript)
{
    Tmux& t = Lancer();
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE("suspension " + std::to_string(i));
        t.Touches({"C-z"});
        AttendreLeShell();
        t.Ligne("fg");
        t.Taper("e");
        ASSERT_TRUE(t.Attendre([i](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + static_cast<std::size_t>(i), 10 * i, "shell-");
        })) << t.DernierEcran();
    }
    t.Taper("q");
    Bilan(0);
}

// Arrêté par SIGSTOP puis relancé, le jeu reprend ses modes : les touches
// jouent sans Entrée et ne s'affichent pas. Tout le groupe (comme kill -STOP
// %1) puis fg, ou le jeu seul (comme un débogueur) puis SIGCONT.
TEST_F(Signaux, ArretParSigstopPuisReprise)
{
    struct Cas {
        const char* nom;
        bool groupe;
    };
    for (const Cas c : {Cas{"groupe, puis fg", true}, Cas{"jeu seul, puis SIGCONT", false}}) {
        SCOPED_TRACE(c.nom);
        Tmux& t = Lancer();
        const pid_t jeu = ProcessusDuJeu();
        if (c.groupe) {
            ::kill(-::getpgid(jeu), SIGSTOP);
            AttendreLeShell();
            t.Ligne("fg");
        } else {
            ::kill(jeu, SIGSTOP);
            ::kill(jeu, SIGCONT);
        }
        t.Taper("e");
        EXPECT_TRUE(t.Attendre([](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + 1, 10, "shell-");
        })) << t.DernierEcran();
        EXPECT_EQ(Ligne(t.DernierEcran(), 22).find(INVITE_ECRAN + " e"), std::string::npos);
        t.Taper("q");
        Bilan(0);
    }
}

// kill %1 sur un jeu suspendu : SIGTERM (puis SIGCONT) le finit aussitôt
// (143), sans qu'il touche au terminal, que le shell a déjà : il n'y reste
// pas arrêté pour avoir voulu y écrire, et le shell y trouve ses modes.
// L'écran alternatif peut rester si le shell a repris le terminal avant que
// le jeu ne le rende. Le script, relancé à l'arrière-plan, ne lit pas ici les
// modes du shell : c'est le shell qui les lit, après.
TEST_F(Signaux, KillSurUnJeuSuspendu)
{
    Tmux& t = Lancer();
    t.Touches({"C-z"});
    AttendreLeShell();
    t.Ligne("kill %1");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    EXPECT_EQ(LireFichier(racine_ / "statut"), std::to_string(128 + SIGTERM) + "\n");
    t.Ligne("stty -g > apres");
    AttendreLeShell();
    EXPECT_EQ(LireFichier(racine_ / "apres"), LireFichier(racine_ / "avant")) << "stty -g a changé";
}

// Un plantage ou un signal de fin envoyé au jeu : le terminal rendu (modes,
// écran principal), le statut de ce signal, aucun verdict.
TEST_F(Signaux, PlantagesEtSignauxDeFinRendentLeTerminal)
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        Tmux& t = Lancer();
        t.Taper("e");
        ASSERT_TRUE(
            t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }));
        ::kill(ProcessusDuJeu(), signal);
        Bilan(128 + signal);
        EXPECT_EQ(t.Ecran(false, true).find(DEFAITE_ECRAN), std::string::npos);
    }
}

// Lancé avec SIGINT ignoré (comme par nohup), Ctrl-C ne le finit pas.
TEST_F(Signaux, SigintIgnoreResteIgnore)
{
    Tmux& t = Lancer("trap '' INT; trap : TERM HUP QUIT");
    t.Touches({"C-c"});
    t.Taper("e");
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }))
        << t.DernierEcran();
    t.Taper("q");
    Bilan(0);
}

// Une taille changée pendant la suspension puis aussitôt rendue : le shell
// garde ensuite toute la hauteur pour défiler (pas de zone de défilement
// laissée pour la petite taille).
TEST_F(Signaux, TailleChangeeAutourDeCtrlZ)
{
    Tmux& t = Lancer();
    t.Touches({"C-z"});
    AttendreLeShell();
    t.Redimensionner(80, 10);
    t.Ligne("fg");
    t.Redimensionner(80, 24);
    // Trop petit, le jeu perd les touches : elles attendent le plateau
    // redessiné à la nouvelle taille, le curseur après l'invite.
    ASSERT_TRUE(t.Attendre([&t](const std::string& e) {
        return Jeu(e, COLONNE_DEPART, 0, "shell-") &&
               t.Format("#{cursor_x},#{cursor_y}") == "75,22";
    })) << t.DernierEcran();
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Jeu(e, COLONNE_DEPART + 1, 10, "shell-");
    })) << t.DernierEcran();
    t.Taper("q");
    Bilan(0);
    t.Ligne("seq 101 140");
    EXPECT_TRUE(t.Attendre([](const std::string& e) {
        return Ligne(e, 0) == "118" && Ligne(e, 22) == "140" && Ligne(e, 23) == "$";
    })) << t.DernierEcran();
}

// La fenêtre fermée sous le jeu : il finit comme par SIGHUP (129), sans
// tenter de verdict sur un terminal qui n'est plus là (ce qui donnait 1). Le
// shell de la fenêtre reçoit SIGHUP le premier : le jeu peut trouver son
// terminal fermé avant le sien.
TEST_F(Signaux, FenetreFermeeSousLeJeu)
{
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("fermeture " + std::to_string(i));
        std::error_code ignore;
        fs::remove(racine_ / "statut", ignore);
        Tmux& t = Lancer();
        t.FermerLaFenetre();
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LireFichier(racine_ / "statut").empty() &&
               std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(LireFichier(racine_ / "statut"), std::to_string(128 + SIGHUP) + "\n");
    }
}

class Raccroche : public Glouto {};

// Le pseudo-terminal fermé de l'autre côté sous le jeu, qui en est le
// processus de tête : 129 aussi.
TEST_F(Raccroche, TerminalFermeSousLeJeu)
{
    EcrireCarte(NiveauCouloir());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("fermeture " + std::to_string(i + 1));
        SessionTerminal s(jeu_, {});
        ASSERT_TRUE(s.AttendreTexte(INVITE_ECRAN));
        s.Raccrocher();
        EXPECT_EQ(s.Finir().statut, 128 + SIGHUP);
    }
}
// Un signal de fin qui arrive juste après la dernière touche n'est pas perdu :
// le jeu, arrêté (SIGSTOP) à un moment pris au hasard après la touche q puis
// touché par SIGTERM, finit par ce signal. Seuls comptent les essais où il
// vivait encore quand il a été arrêté.
TEST_F(Raccroche, SignalJusteApresLaDerniereTouche)
{
    EcrireCarte(NiveauCouloir());
    int arretes = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("essai " + std::to_string(i + 1));
        SessionTerminal s(jeu_, {});
        ASSERT_TRUE(s.AttendreTexte(INVITE_ECRAN));
        s.Taper("q");
        // Un moment différent à chaque essai : de 0 à 1 ms après la touche.
        const auto jusque = std::chrono::steady_clock::now() + std::chrono::microseconds(50 * i);
        while (std::chrono::steady_clock::now() < jusque) {
        }
        ::kill(s.Processus(), SIGSTOP);
        siginfo_t info{};
        ASSERT_EQ(
            ::waitid(P_PID, static_cast<id_t>(s.Processus()), &info, WEXITED | WSTOPPED | WNOWAIT),
            0);
        if (info.si_code != CLD_STOPPED) {
            continue;
        }
        ++arretes;
        ::kill(s.Processus(), SIGTERM);
        ::kill(s.Processus(), SIGCONT);
        EXPECT_EQ(s.Finir().statut, 128 + SIGTERM);
    }
    EXPECT_GT(arretes, 0);
}

} // namespace
