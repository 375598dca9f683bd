// Le vrai programme glouto face au contrôle des tâches, aux plantages et au
// terminal perdu : Ctrl-Z puis fg quand un script l'a lancé sans exec, un
// lancement à l'arrière-plan sous toutes ses formes, bg, kill -STOP, kill %1
// sur un jeu suspendu ou qui attend son terminal, signaux de plantage et de
// fin, pile épuisée et exception non rattrapée, la fenêtre fermée sous le
// jeu, touches de signal sans effet, SIGTTIN ignoré, SIGHUP bloqué, un signal
// juste après la dernière touche. Dans tmux, le jeu tourne sous un bash non
// interactif qui note son statut et `stty -g` juste après lui : un shell
// interactif remettrait lui-même ses modes et cacherait un jeu qui ne les rend
// pas. Le shell de la fenêtre dit aussitôt qu'une tâche s'arrête (set -b).
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Un écran de jeu : tout le plateau, Glouto dans la colonne voulue, ce
// score-là, et rien d'autre du shell (`etranger`) resté dessus.
bool Jeu(const std::string& ecran, std::size_t colonne, int points,
         const std::string& etranger = "$ ")
{
    // Le plateau entier : sa première et sa dernière rangée sont des murs.
    const std::string mur(78, '#');
    return Ligne(ecran, 0) == mur && Ligne(ecran, 20) == mur &&
           Ligne(ecran, RANGEE_COULOIR).find(SYMBOLE_GLOUTO) == colonne &&
           ecran.find("Vous avez " + std::to_string(points) + " points") != std::string::npos &&
           ecran.find(etranger) == std::string::npos;
}

// Les pièges du script qui lance le jeu : il survit aux signaux de fin et
// note donc toujours le statut du jeu et l'état du terminal après lui.
const std::string PIEGES = "trap : INT TERM HUP QUIT";

// Attend que le shell ait dit `fois` fois qu'une tâche s'est arrêtée (depuis
// l'ouverture de la fenêtre, lignes défilées comprises).
bool AttendreArret(Tmux& t, std::size_t fois)
{
    return t.Attendre(
        [fois](const std::string& e) {
            std::size_t n = 0;
            for (std::size_t i = e.find("Stopped"); i != std::string::npos;
                 i = e.find("Stopped", i + 1)) {
                ++n;
            }
            return n >= fois;
        },
        false, true);
}

class Signaux : public PartieTmux {
protected:
    // Ouvre la fenêtre et y lance le jeu sous un script (bash -c, sans exec)
    // qui pose `pieges` puis note le statut du jeu et stty -g après lui.
    Tmux& Lancer(const std::string& pieges = PIEGES)
    {
        Ouvrir();
        arrets_ = 0;
        tmux_->Ligne("set -b; stty -g > avant; " + Script(pieges));
        EXPECT_TRUE(tmux_->Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
            << tmux_->DernierEcran();
        return *tmux_;
    }

    // Le script qui lance `programme` et note son statut et stty -g après lui.
    static std::string Script(const std::string& pieges = PIEGES,
                              const std::string& programme = GLOUTO)
    {
        return "bash -c \"ulimit -c 0; " + pieges + "; " + programme +
               "; echo \\$? >statut; stty -g >apres\"";
    }

    // Ouvre la fenêtre et y lance `commande` à l'arrière-plan ; attend que le
    // shell dise la tâche arrêtée (pour avoir voulu lire le terminal).
    Tmux& LancerEnArrierePlan(const std::string& commande)
    {
        Ouvrir();
        tmux_->Ligne("set -b; stty -g > avant; " + commande + " &");
        arrets_ = 1;
        EXPECT_TRUE(AttendreArret(*tmux_, arrets_)) << tmux_->DernierEcran();
        return *tmux_;
    }

    // Ctrl-Z ; attend que le shell dise la tâche arrêtée : ce qui est tapé
    // ensuite va au shell (tapé dans le même instant que Ctrl-Z, avant que le
    // jeu ne l'ait lu, il irait au jeu).
    void CtrlZ()
    {
        tmux_->Touches({"C-z"});
        ASSERT_TRUE(AttendreArret(*tmux_, ++arrets_)) << tmux_->DernierEcran();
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
    std::size_t arrets_ = 0; // les arrêts que le shell a déjà dits
};

// Ctrl-Z quand un script qui ne fait pas exec a lancé le jeu (sh -c 'glouto;
// …') : le script s'arrête avec le jeu, et le shell qui reprend alors le
// terminal y trouve chaque fois son écran principal et ses modes, avant
// d'écrire quoi que ce soit. Ce shell est un bash non interactif avec le
// contrôle des tâches (bash -m), qui ne remet pas ses modes lui-même : il note
// stty -g dès que la tâche s'arrête, écrit un repère, lit une ligne, puis
// fg remet le jeu à l'écran, entièrement redessiné, où les touches jouent
// sans Entrée. Six fois de suite.
TEST_F(Signaux, CtrlZPuisFgParUnScript)
{
    constexpr int FOIS = 6;
    {
        std::ofstream controle(racine_ / "controle");
        controle << "sh -c '" << GLOUTO << "; echo $? >statut; echo fin'\n";
        // Sans boucle : bash sort d'une boucle dont une tâche s'arrête.
        for (int i = 1; i <= FOIS; ++i) {
            controle << "stty -g >apres" << i << "; echo ARRET-" << i
                     << "; read ligne; echo \"lu $ligne\"; fg\n";
        }
        controle << "stty -g >apres\n";
    }
    Tmux& t = Ouvrir();
    t.Ligne("stty -g >avant; bash -m controle");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
        << t.DernierEcran();
    for (int i = 1; i <= FOIS; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE("suspension " + n);
        t.Touches({"C-z"});
        ASSERT_TRUE(t.AttendreTexte("ARRET-" + n)) << t.DernierEcran();
        EXPECT_EQ(t.Format("#{alternate_on}"), "0");
        EXPECT_EQ(LireFichier(racine_ / ("apres" + n)), LireFichier(racine_ / "avant"))
            << "stty -g a changé";
        t.Ligne("ligne-" + n);
        ASSERT_TRUE(t.Attendre([i](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + static_cast<std::size_t>(i - 1), 10 * (i - 1), "ARRET-");
        })) << t.DernierEcran();
        t.Taper("e");
        ASSERT_TRUE(t.Attendre([i](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + static_cast<std::size_t>(i), 10 * i, "ARRET-");
        })) << t.DernierEcran();
    }
    t.Taper("q");
    Bilan(0);
}

// Arrêté par SIGSTOP puis relancé, le jeu reprend ses modes : les touches
// jouent sans Entrée et ne s'affichent pas. Tout le groupe (comme kill -STOP
// %1) puis fg, ou le jeu seul (comme un débogueur) puis SIGCONT. Arrêté seul
// par SIGTSTP (kill -TSTP), il rend d'abord le terminal (écran principal),
// puis le reprend à la relance.
TEST_F(Signaux, ArretParSigstopPuisReprise)
{
    struct Cas {
        const char* nom;
        int signal;
        bool groupe;
    };
    for (const Cas c :
         {Cas{"groupe, puis fg", SIGSTOP, true}, Cas{"jeu seul, puis SIGCONT", SIGSTOP, false},
          Cas{"SIGTSTP au jeu seul, puis SIGCONT", SIGTSTP, false}}) {
        SCOPED_TRACE(c.nom);
        Tmux& t = Lancer();
        const pid_t jeu = ProcessusDuJeu();
        if (c.groupe) {
            ::kill(-::getpgid(jeu), c.signal);
            AttendreLeShell();
            t.Ligne("fg");
        } else {
            ::kill(jeu, c.signal);
            if (c.signal == SIGTSTP) {
                EXPECT_TRUE(t.Attendre([&t, jeu](const std::string&) {
                    return EtatDe(jeu) == 'T' && t.Format("#{alternate_on}") == "0";
                })) << "terminal gardé par le jeu arrêté";
            }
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

// kill %1 sur un jeu suspendu par Ctrl-Z, ou relancé à l'arrière-plan (bg)
// puis arrêté de nouveau en attendant son terminal : SIGTERM et SIGCONT le
// finissent aussitôt (143), sans qu'il touche au terminal, que le shell a
// déjà : il n'y reste pas arrêté pour avoir voulu le lire ou y écrire, et le
// shell y trouve son écran principal et ses modes. Le script, relancé à
// l'arrière-plan, ne lit pas ici les modes du shell : c'est le shell qui les
// lit, après.
TEST_F(Signaux, KillSurUnJeuSuspendu)
{
    for (const bool bg : {false, true}) {
        SCOPED_TRACE(bg ? "relancé par bg" : "suspendu");
        Tmux& t = Lancer();
        CtrlZ();
        AttendreLeShell();
        if (bg) {
            t.Ligne("bg");
            // Arrêté une deuxième fois, pour avoir voulu lire le terminal.
            ASSERT_TRUE(AttendreArret(t, ++arrets_)) << t.DernierEcran();
        }
        t.Ligne("kill %1");
        ASSERT_TRUE(t.AttendreFinDuProgramme());
        EXPECT_EQ(LireFichier(racine_ / "statut"), std::to_string(128 + SIGTERM) + "\n");
        EXPECT_EQ(t.Format("#{alternate_on}"), "0");
        t.Ligne("stty -g > apres");
        AttendreLeShell();
        EXPECT_EQ(LireFichier(racine_ / "apres"), LireFichier(racine_ / "avant"))
            << "stty -g a changé";
    }
}

// Relancé à l'arrière-plan (bg) après Ctrl-Z, le jeu y attend son terminal,
// arrêté ; fg le met à l'écran, redessiné à la taille que le terminal a prise
// pendant ce temps (trop petit, puis de nouveau assez grand).
TEST_F(Signaux, BgPuisFgRedessine)
{
    Tmux& t = Lancer();
    CtrlZ();
    AttendreLeShell();
    t.Ligne("bg");
    // Arrêté une deuxième fois, pour avoir voulu lire le terminal.
    ASSERT_TRUE(AttendreArret(t, ++arrets_)) << t.DernierEcran();
    t.Redimensionner(60, 20);
    t.Ligne("fg");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Ligne(e, 0).find("78\u00D723") != std::string::npos;
    })) << t.DernierEcran();
    t.Redimensionner(80, 24);
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Jeu(e, COLONNE_DEPART, 0, "shell-");
    })) << t.DernierEcran();
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return Jeu(e, COLONNE_DEPART + 1, 10, "shell-");
    })) << t.DernierEcran();
    t.Taper("q");
    Bilan(0);
}

// Lancé à l'arrière-plan, quelle que soit la forme de la tâche, le jeu
// s'arrête comme tout programme qui lit son terminal : avec tout son groupe,
// si bien que le shell voit la tâche arrêtée même quand un sous-shell la
// mène ; fg le met alors à l'écran, et il se joue.
TEST_F(Signaux, LanceALArrierePlanPuisFg)
{
    fs::create_directory(racine_ / "d");
    fs::copy_file(racine_ / "Niveau1-ANSI.map", racine_ / "d" / "Niveau1-ANSI.map");
    std::ofstream(racine_ / "script") << "cd d\n'" << GLOUTO << "'\necho fin\n";
    const std::string jeu = "'" + GLOUTO + "'";
    for (const std::string& forme :
         {jeu, "cd d && " + jeu, "(" + jeu + ")", std::string("sh script")}) {
        SCOPED_TRACE(forme);
        Tmux& t = LancerEnArrierePlan(forme);
        t.Ligne("fg");
        ASSERT_TRUE(t.Attendre([](const std::string& e) {
            return Jeu(e, COLONNE_DEPART, 0, "Stopped");
        })) << t.DernierEcran();
        t.Taper("e");
        ASSERT_TRUE(t.Attendre([](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + 1, 10, "Stopped");
        })) << t.DernierEcran();
        t.Taper("q");
        ASSERT_TRUE(t.AttendreFinDuProgramme());
        EXPECT_EQ(t.Format("#{alternate_on}"), "0");
    }
}

// Arrêté à l'arrière-plan avant d'avoir touché au terminal, le jeu finit par
// le signal qu'on lui envoie, comme tout programme, même arrêté : kill %1
// (SIGTERM), kill -QUIT, -INT, -HUP ; le terminal n'a pas changé. Le shell ne
// relance la tâche que pour SIGTERM et SIGHUP : fg relance le script, qui
// note alors le statut.
TEST_F(Signaux, SignalDeFinPendantLAttenteDuPremierPlan)
{
    struct Cas {
        int signal;
        const char* nom;
    };
    for (const Cas c :
         {Cas{SIGTERM, "TERM"}, Cas{SIGQUIT, "QUIT"}, Cas{SIGINT, "INT"}, Cas{SIGHUP, "HUP"}}) {
        SCOPED_TRACE(c.nom);
        std::error_code ignore;
        fs::remove(racine_ / "statut", ignore);
        Tmux& t = LancerEnArrierePlan(Script());
        t.Ligne("kill -s " + std::string(c.nom) + " %1; fg");
        ASSERT_TRUE(t.AttendreFinDuProgramme());
        VerifierTerminalRendu(128 + c.signal);
    }
}

// Lancé avec SIGTTIN ignoré, le jeu ne peut pas s'arrêter à l'arrière-plan :
// il guette le premier plan sans tourner à vide (quelques lectures par
// seconde au plus), et fg le met à l'écran.
TEST_F(Signaux, SigttinIgnoreALArrierePlan)
{
    Tmux& t = Ouvrir();
    t.Ligne("set -b; stty -g > avant; " + Script("trap '' TTIN; " + PIEGES) + " &");
    pid_t jeu = -1;
    ASSERT_TRUE(t.Attendre([this, &jeu](const std::string&) {
        jeu = ProcessusDuJeu();
        return jeu > 0;
    })) << "le jeu ne démarre pas";
    // Une fois démarré, une demi-seconde d'attente compte au plus dix lectures
    // (il en fait une tous les cinquièmes de seconde) ; à vide, des milliers.
    bool calme = false;
    for (int i = 0; i < 20 && !calme; ++i) {
        const long avant = LecturesDe(jeu);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long apres = LecturesDe(jeu);
        ASSERT_GE(avant, 0) << "/proc/PID/io illisible";
        calme = apres - avant <= 10;
    }
    EXPECT_TRUE(calme) << "le jeu tourne à vide en attendant le premier plan";
    t.Ligne("fg");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
        << t.DernierEcran();
    t.Taper("q");
    Bilan(0);
}

// Une démo prend Ctrl-C comme une touche dès son début. Reçu pendant qu'elle
// guette le premier plan sans pouvoir s'arrêter (SIGTTIN ignoré), il est
// noté sans la faire tourner à vide, et fg la finit aussitôt, statut 0.
TEST_F(Signaux, InterruptionDUneDemoALArrierePlan)
{
    Tmux& t = Ouvrir();
    t.Ligne("set -b; stty -g > avant; " + Script("trap '' TTIN; " + PIEGES, GLOUTO + " --demo") +
            " &");
    pid_t jeu = -1;
    long lectures = -1;
    // Deux lectures de plus que la première vue : la démo guette le premier
    // plan, Ctrl-C déjà pris.
    ASSERT_TRUE(t.Attendre([this, &jeu, &lectures](const std::string&) {
        jeu = jeu > 0 ? jeu : ProcessusDuJeu();
        const long n = jeu > 0 ? LecturesDe(jeu) : -1;
        if (lectures < 0) {
            lectures = n;
        }
        return n >= 0 && lectures >= 0 && n >= lectures + 2;
    })) << "la démo ne guette pas le premier plan";
    ASSERT_EQ(::kill(jeu, SIGINT), 0);
    // Une demi-seconde d'attente prend au plus un dixième de seconde de
    // processeur ; à vide, toute la demi-seconde.
    const long tic = ::sysconf(_SC_CLK_TCK);
    bool calme = false;
    for (int i = 0; i < 20 && !calme; ++i) {
        const long avant = TempsProcesseurDe(jeu);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long apres = TempsProcesseurDe(jeu);
        ASSERT_GE(avant, 0) << "/proc/PID/stat illisible";
        calme = apres - avant <= tic / 10;
    }
    EXPECT_TRUE(calme) << "Ctrl-C fait tourner la démo à vide en attendant le premier plan";
    t.Ligne("fg");
    Bilan(0);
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

// Un signal de fin qui arrive pendant que le jeu rend le terminal à la fin de
// la partie (la sortie du terminal arrêtée par tcflow : l'écriture attend)
// n'est pas perdu : le terminal une fois rendu, le jeu finit par ce signal,
// sans verdict.
TEST_F(Signaux, SignalDeFinPendantQueLeTerminalEstRendu)
{
    for (const int signal : {SIGTERM, SIGQUIT, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Tmux& t = Lancer();
        const pid_t jeu = ProcessusDuJeu();
        const int tty = ::open(t.Format("#{pane_tty}").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(tty, 0);
        ::tcflow(tty, TCOOFF);
        const long lectures = LecturesDe(jeu);
        t.Taper("q");
        // q lu, puis endormi : il attend d'écrire ce qui rend le terminal.
        EXPECT_TRUE(t.Attendre([jeu, lectures](const std::string&) {
            return LecturesDe(jeu) > lectures && EtatDe(jeu) == 'S';
        })) << "q jamais lu";
        ::kill(jeu, signal);
        ::tcflow(tty, TCOON);
        ::close(tty);
        Bilan(128 + signal);
        EXPECT_EQ(t.Ecran(false, true).find(DEFAITE_ECRAN), std::string::npos);
    }
}

// Lancé sans terminal de contrôle (setsid), sur un terminal qui n'est donc
// pas le sien pour le contrôle des tâches, le jeu se joue comme ailleurs et
// rend le terminal à la fin.
TEST_F(Signaux, SansTerminalDeControle)
{
    Tmux& t = Ouvrir();
    t.Ligne("stty -g > avant; " + Script(PIEGES, "setsid -w " + GLOUTO));
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
        << t.DernierEcran();
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }))
        << t.DernierEcran();
    t.Taper("q");
    Bilan(0);
}

// Un plantage sur un terminal sans écran alternatif (TERM=linux) : le
// curseur est mis en bas à gauche avant que le jeu ne meure : ce que le
// shell écrit ensuite (« Segmentation fault ») vient sous le menu, pas sur
// le plateau.
TEST_F(Signaux, PlantageSansEcranAlternatif)
{
    Tmux& t = Ouvrir();
    t.Ligne("stty -g > avant; " + Script(PIEGES, "TERM=linux " + GLOUTO));
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
        << t.DernierEcran();
    ::kill(ProcessusDuJeu(), SIGSEGV);
    Bilan(128 + SIGSEGV);
    const std::string tout = t.Ecran(false, true);
    const std::size_t menu = tout.find(INVITE_ECRAN + "\n");
    ASSERT_NE(menu, std::string::npos) << tout;
    const std::size_t message = tout.find("Segmentation fault");
    EXPECT_TRUE(message != std::string::npos && message > menu) << tout;
}

// La pile épuisée (une récursion sans fin) ou une exception que personne ne
// rattrape, l'écran plein terminal ouvert : le terminal rendu (le gestionnaire
// a sa propre pile), le statut du signal ; après l'exception, son message
// (celui du gestionnaire de std::terminate d'avant) sur l'écran principal.
// Le jeu ne plantant jamais ainsi de lui-même, c'est un programme des tests
// qui le fait, avec la même couche terminal. La taille change d'abord (trop
// petit, puis de nouveau assez grand) : le secours est réarmé pour elle.
TEST_F(Signaux, PileEpuiseeEtExceptionRendentLeTerminal)
{
    struct Cas {
        const char* mode;
        int statut;
        const char* message;
    };
    for (const Cas c : {Cas{"pile", 128 + SIGSEGV, ""},
                        Cas{"exception", 128 + SIGABRT, "what():  plantage voulu"}}) {
        SCOPED_TRACE(c.mode);
        Tmux& t = Ouvrir();
        t.Ligne("stty -g > avant; " + Script(PIEGES, std::string(PLANTAGE_CHEMIN) + " " + c.mode));
        ASSERT_TRUE(t.AttendreTexte(INVITE_ECRAN)) << t.DernierEcran();
        t.Redimensionner(60, 20);
        ASSERT_TRUE(t.AttendreTexte("78\u00D723")) << t.DernierEcran();
        t.Redimensionner(80, 24);
        ASSERT_TRUE(t.Attendre([](const std::string& e) {
            return e.find(INVITE_ECRAN) != std::string::npos &&
                   e.find("78\u00D723") == std::string::npos;
        })) << t.DernierEcran();
        t.Taper("x");
        Bilan(c.statut);
        EXPECT_TRUE(t.AttendreTexte(c.message)) << t.DernierEcran();
    }
}

// Une touche de signal qui ne fait rien à qui a lancé le jeu ne lui fait rien
// non plus : Ctrl-C avec SIGINT ignoré (comme par nohup), Ctrl-Z avec SIGTSTP
// ignoré, Ctrl-Z sur un terminal sans touche de suspension (stty susp
// undef) ; la partie continue.
TEST_F(Signaux, ToucheDeSignalSansEffet)
{
    struct Cas {
        const char* nom;
        std::string pieges;
        std::string apres; // ce que le script remet après le jeu
        std::vector<std::string> touches;
    };
    // Sans touche de suspension, ni Ctrl-Z ni l'octet nul (Ctrl-Espace, la
    // valeur d'une touche de contrôle absente) ne suspendent le jeu.
    const Cas cas[] = {
        {"SIGINT ignoré", "trap '' INT; trap : TERM HUP QUIT", "", {"C-c"}},
        {"SIGTSTP ignoré", "trap '' TSTP; " + PIEGES, "", {"C-z"}},
        {"stty susp undef", PIEGES + "; stty susp undef", "stty susp ^Z", {"C-z", "C-Space"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ouvrir();
        const std::string jeu =
            c.apres.empty() ? GLOUTO : GLOUTO + "; s=\\$?; " + c.apres + "; (exit \\$s)";
        tmux_->Ligne("set -b; stty -g > avant; " + Script(c.pieges, jeu));
        Tmux& t = *tmux_;
        ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART, 0); }))
            << t.DernierEcran();
        t.Touches(c.touches);
        t.Taper("e");
        EXPECT_TRUE(t.Attendre([](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + 1, 10, "Stopped");
        })) << t.DernierEcran();
        t.Taper("q");
        Bilan(0);
    }
}

// Une taille changée pendant la suspension puis aussitôt rendue : le shell
// garde ensuite toute la hauteur pour défiler (pas de zone de défilement
// laissée pour la petite taille).
TEST_F(Signaux, TailleChangeeAutourDeCtrlZ)
{
    Tmux& t = Lancer();
    CtrlZ();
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
        const Resultat r = s.Finir();
        EXPECT_EQ(r.statut, 128 + SIGHUP);
        EXPECT_EQ(r.signal, SIGHUP);
    }
}
// Lancé avec SIGHUP bloqué ou ignoré (hérité de qui l'a lancé), le jeu dont
// le terminal raccroche meurt quand même de SIGHUP, comme sans gestionnaire :
// son parent voit un processus tué par le signal, pas une sortie de statut
// 129.
TEST_F(Raccroche, TerminalFermeSigHupBloqueOuIgnore)
{
    EcrireCarte(NiveauCouloir());
    for (const bool bloque : {true, false}) {
        SCOPED_TRACE(bloque ? "bloqué" : "ignoré");
        sigset_t hup;
        sigset_t avant;
        sigemptyset(&hup);
        sigaddset(&hup, SIGHUP);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction ancienne {};
        if (bloque) {
            ::sigprocmask(SIG_BLOCK, &hup, &avant);
        } else {
            ::sigaction(SIGHUP, &ignore, &ancienne);
        }
        SessionTerminal s(jeu_, {});
        if (bloque) {
            ::sigprocmask(SIG_SETMASK, &avant, nullptr);
        } else {
            ::sigaction(SIGHUP, &ancienne, nullptr);
        }
        ASSERT_TRUE(s.AttendreTexte(INVITE_ECRAN));
        s.Raccrocher();
        const Resultat r = s.Finir();
        EXPECT_EQ(r.statut, 128 + SIGHUP);
        EXPECT_EQ(r.signal, SIGHUP);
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
