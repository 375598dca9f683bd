// Le vrai programme glouto dans un vrai terminal (tmux), joué comme un joueur
// le ferait : touches sans Entrée, flèches, touches de fonction, Ctrl-D,
// Ctrl-C, Ctrl-Z puis fg, changement de taille, couleurs, TERM=dumb, et un
// terminal en ISO-8859-1. Après chaque partie, le terminal doit être comme
// avant (stty -g) et le shell doit avoir gardé ce qu'il montrait.
#include "partie_tmux.h"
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
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// L'avis d'un choix refusé (sans compte : un seul refus).
const std::string ILLEGAL = "Choix ill\u00E9gal, recommencez";

// La colonne de Glouto sur la rangée du couloir (tout le reste y est ASCII).
std::size_t ColonneDeGlouto(const std::string& ecran)
{
    return Ligne(ecran, RANGEE_COULOIR).find(SYMBOLE_GLOUTO);
}

// Un écran de jeu : Glouto dans la colonne voulue, et ce score-là.
bool Jeu(const std::string& ecran, std::size_t colonne, int points)
{
    return ColonneDeGlouto(ecran) == colonne &&
           ecran.find("Vous avez " + std::to_string(points) + " points") != std::string::npos;
}

// Attend (10 s au plus) que la copie// Attend (10 s au plus) que la copie de ce que le terminal a
// reçu (pipe-pane) contienne `texte` : elle arrive par un autre processus, après l'écran. Rend la
// copie.
std::string AttendreCopie(const fs::path& copie, const std::string& texte)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string octets = LireFichier(copie);
    while (octets.find(texte) == std::string::npos && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        octets = LireFichier(copie);
    }
    return octets;
}

class Terminal : public PartieTmux {
protected:
    // Lance le jeu après avoir noté l'état du terminal et écrit un repère. Le
    // jeu tourne sous un bash non interactif qui note son statut et stty -g
    // juste après lui : un shell interactif remettrait lui-même ses modes et
    // cacherait un jeu qui ne les rend pas.
    void Demarrer(const std::string& repere, const std::string& prefixe = "")
    {
        tmux_->Ligne("stty -g > avant; echo " + repere + "; bash -c \"trap : INT TERM HUP QUIT; " +
                     prefixe + GLOUTO + "; echo \\$? >statut; stty -g >apres\"");
        ASSERT_TRUE(tmux_->AttendreTexte(INVITE_ECRAN)) << tmux_->DernierEcran();
    }

    // Une fois le jeu fini : son statut, et si stty -g a changé.
    void Bilan(int statut)
    {
        ASSERT_TRUE(tmux_->AttendreFinDuProgramme());
        const std::string numero = std::to_string(++bilans_);
        // Le shell a repris la main, et tmux a lu tout ce que le jeu a écrit.
        tmux_->Ligne("echo bilan-fait-$((" + numero + "))");
        ASSERT_TRUE(tmux_->AttendreTexte("\nbilan-fait-" + numero)) << tmux_->DernierEcran();
        VerifierTerminalRendu(statut);
    }

    int bilans_ = 0;
};

// Une lettre sans Entrée joue aussitôt, la flèche → va à l'est, F2 et Alt-e
// ne sont qu'un choix illégal chacun, des lettres tapées d'avance jouent
// chacune son tour ; q finit, et le dernier écran reste sur l'écran
// principal, sous ce que le shell montrait avant.
TEST_F(Terminal, TouchesImmediatesFlechesEtDernierEcran)
{
    Tmux& t = Ouvrir();
    Demarrer("AVANT-LE-JEU");
    EXPECT_TRUE(Jeu(t.DernierEcran(), COLONNE_DEPART, 0)) << t.DernierEcran();
    EXPECT_EQ(Ligne(t.DernierEcran(), 22), "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; "
                                           "[Q] - Quitter; Votre choix:");
    // Le curseur attend après l'invite.
    EXPECT_EQ(t.Format("#{cursor_x},#{cursor_y}"), "75,22");

    t.Taper("e");
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }))
        << t.DernierEcran();
    t.Touches({"Right"});
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 2, 20); }))
        << t.DernierEcran();
    t.Touches({"F2"});
    EXPECT_TRUE(t.AttendreTexte(ILLEGAL)) << t.DernierEcran();
    EXPECT_TRUE(Jeu(t.DernierEcran(), COLONNE_DEPART + 2, 20)) << t.DernierEcran();
    t.Taper("e");
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 3, 30); }))
        << t.DernierEcran();
    // Alt-e (ESC e) n'est qu'une touche, illégale : le e qu'elle porte ne joue pas.
    t.Touches({"M-e"});
    EXPECT_TRUE(t.AttendreTexte(ILLEGAL)) << t.DernierEcran();
    // Des touches tapées d'avance jouent un tour chacune.
    t.Taper("ee");
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 5, 50); }))
        << t.DernierEcran();

    t.Taper("q");
    Bilan(0);
    const std::string principal = Apres(t.Ecran(false, true), "AVANT-LE-JEU\n");
    EXPECT_TRUE(Jeu(principal, COLONNE_DEPART + 5, 50)) << principal;
    EXPECT_NE(principal.find(INVITE_ECRAN + "\n" + DEFAITE_ECRAN + "\n"), std::string::npos)
        << principal;
}

// Toutes les fins rendent le terminal tel qu'il était ; q et Ctrl-D donnent
// le verdict, un signal finit le programme sans verdict, avec son statut.
TEST_F(Terminal, ChaqueFinRendLeTerminal)
{
    struct Cas {
        const char* nom;
        std::string touche; // vide : SIGTERM envoyé au programme
        int statut;
        bool verdict;
    };
    const Cas cas[] = {
        {"q", "q", 0, true},
        {"Ctrl-D", "C-d", 0, true},
        {"Ctrl-C", "C-c", 128 + SIGINT, false},
        {"SIGTERM", "", 128 + SIGTERM, false},
    };
    Tmux& t = Ouvrir();
    int numero = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string repere = "PARTIE-" + std::to_string(++numero);
        Demarrer(repere);
        t.Taper("e");
        ASSERT_TRUE(
            t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }));
        if (c.touche.empty()) {
            ::kill(ProcessusDuJeu(), SIGTERM);
        } else {
            t.Touches({c.touche});
        }
        Bilan(c.statut);
        const std::string principal = Apres(t.Ecran(false, true), repere + "\n");
        EXPECT_EQ(principal.find(DEFAITE_ECRAN) != std::string::npos, c.verdict) << principal;
    }
}

// Ctrl-Z rend le terminal au shell ; fg remet aussitôt le jeu à l'écran.
TEST_F(Terminal, SuspensionPuisReprise)
{
    Tmux& t = Ouvrir();
    // Lancé directement : seul dans son groupe, le jeu rend toujours le
    // terminal avant que le shell ne le reprenne.
    t.Ligne(GLOUTO);
    ASSERT_TRUE(t.AttendreTexte(INVITE_ECRAN)) << t.DernierEcran();
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }));
    t.Touches({"C-z"});
    EXPECT_TRUE(t.AttendreTexte("Stopped")) << t.DernierEcran();
    EXPECT_EQ(t.Format("#{alternate_on}"), "0");
    t.Ligne("fg");
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }))
        << t.DernierEcran();
    t.Taper("q");
    t.AttendreFinDuProgramme();
}

// Trop petit, l'écran dit la taille qu'il faut, chaque ligne du message à sa
// place ; assez grand de nouveau, juste 78 × 23, le plateau revient sans
// qu'aucune touche soit tapée.
TEST_F(Terminal, ChangementDeTaille)
{
    Tmux& t = Ouvrir();
    Demarrer("AVANT-LE-JEU");
    t.Redimensionner(60, 20);
    EXPECT_TRUE(t.Attendre([](const std::string& e) {
        const std::string premiere = Ligne(e, 0);
        return premiere.find("78") != std::string::npos &&
               premiere.find("23") != std::string::npos && Ligne(e, 1) == "quitter." &&
               e.find(INVITE_ECRAN) == std::string::npos;
    })) << t.DernierEcran();
    t.Redimensionner(78, 23);
    EXPECT_TRUE(t.Attendre([](const std::string& e) {
        return Jeu(e, COLONNE_DEPART, 0) && e.find(INVITE_ECRAN) != std::string::npos;
    })) << t.DernierEcran();
    t.Taper("e");
    EXPECT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }));
    t.Taper("q");
    Bilan(0);
}

// Une avalanche de choix illégaux : le plateau reste en place, le score et le
// menu aussi ; les refus se lisent en un seul avis, avec leur compte, sur la
// ligne sous le menu (80 × 24), ou à droite du score quand il n'y en a pas
// (78 × 23), jamais coupé au milieu d'un mot. La lettre suivante joue
// normalement, et l'avis part avec le tour.
TEST_F(Terminal, AvalancheDeChoixIllegaux)
{
    const std::string menu = "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; "
                             "Votre choix:";
    struct Cas {
        int colonnes;
        int lignes;
        std::size_t illegaux;
        std::string score; // la ligne du score, avis compris
        std::string apres; // la ligne sous le menu
    };
    const Cas cas[] = {
        {80, 24, 40, "Vous avez 0 points", "Choix ill\u00E9gal (\u00D740), recommencez"},
        {78, 23, 30,
         "Vous avez 0 points" + std::string(28, ' ') + "Choix ill\u00E9gal (\u00D730), recommencez",
         ""},
        {78, 23, 1, "Vous avez 0 points" + std::string(34, ' ') + ILLEGAL, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.colonnes) + "x" + std::to_string(c.lignes));
        Tmux& t = Ouvrir({}, c.colonnes, c.lignes);
        Demarrer("AVANT-LE-JEU");
        const std::string premiereRangee = Ligne(t.DernierEcran(), 0);
        t.Taper(std::string(c.illegaux, 'x'));
        EXPECT_TRUE(t.Attendre([&](const std::string& e) {
            return Ligne(e, 0) == premiereRangee && ColonneDeGlouto(e) == COLONNE_DEPART &&
                   Ligne(e, 21) == c.score && Ligne(e, 22) == menu && Ligne(e, 23) == c.apres;
        })) << t.DernierEcran();
        EXPECT_EQ(t.Format("#{cursor_x},#{cursor_y}"), "75,22");
        t.Taper("e");
        EXPECT_TRUE(t.Attendre([&](const std::string& e) {
            return Jeu(e, COLONNE_DEPART + 1, 10) && e.find(ILLEGAL) == std::string::npos &&
                   e.find("\u00D7") == std::string::npos;
        })) << t.DernierEcran();
        t.Taper("q");
        Bilan(0);
    }
}

// Les couleurs : murs bleus, fantôme rouge, Glouto jaune gras ; avec NO_COLOR,
// aucune.
TEST_F(Terminal, CouleursEtNoColor)
{
    Tmux& t = Ouvrir();
    Demarrer("EN-COULEURS");
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }));
    const std::string couleurs = t.Ecran(true);
    EXPECT_NE(couleurs.find("\x1b[34m#"), std::string::npos) << couleurs;
    EXPECT_NE(couleurs.find("\x1b[31m\u263A"), std::string::npos) << couleurs;
    EXPECT_NE(couleurs.find("\x1b[33m" + SYMBOLE_GLOUTO), std::string::npos) << couleurs;
    EXPECT_NE(couleurs.find("\x1b[1m"), std::string::npos) << couleurs;
    t.Taper("q");
    Bilan(0);

    t.Ligne("clear");
    Demarrer("SANS-COULEUR", "NO_COLOR=1 ");
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) { return Jeu(e, COLONNE_DEPART + 1, 10); }));
    const std::string sansCouleur = t.Ecran(true);
    EXPECT_EQ(sansCouleur.find('\x1b'), std::string::npos) << sansCouleur;
    t.Taper("q");
    Bilan(0);
}

// Un terminal qui ne sait pas à la fois placer son curseur et effacer
// l'écran : TERM=dumb, ou une fiche terminfo (faite par tic) qui n'a que
// l'un des deux. Le mode ligne, pas un octet d'échappement ; les lettres se
// valident par Entrée, les textes arrivent en UTF-8.
TEST_F(Terminal, TermDumbSansEchappement)
{
    struct Cas {
        const char* nom;
        std::string fiche; // source terminfo ; vide : TERM=dumb
    };
    const std::string base = R"(cols#80, lines#24, cr=\r, nel=\r\n, ind=\n, bel=^G, )";
    const Cas cas[] = {
        {"dumb", ""},
        {"curseur sans effacement",
         "glouto-essai|curseur sans effacement, " + base + R"(cup=\E[%i%p1%d;%p2%dH,)"},
        {"effacement sans curseur",
         "glouto-essai|effacement sans curseur, " + base + R"(clear=\E[H\E[2J,)"},
    };
    Tmux& t = Ouvrir();
    int numero = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string terminal = "TERM=dumb";
        if (!c.fiche.empty()) {
            const fs::path fiches = racine_ / ("terminfo-" + std::to_string(numero));
            std::ofstream(racine_ / "fiche.ti") << c.fiche << "\n";
            const std::string tic = "tic -o '" + fiches.string() + "' '" +
                                    (racine_ / "fiche.ti").string() + "' >/dev/null 2>&1";
            if (std::system(tic.c_str()) != 0) {
                ADD_FAILURE() << "tic ne compile pas la fiche (paquet ncurses-bin)";
                continue;
            }
            terminal = "TERMINFO='" + fiches.string() + "' TERM=glouto-essai";
        }
        const std::string repere = "LIGNES-" + std::to_string(++numero);
        const fs::path copie = racine_ / ("copie-" + std::to_string(numero));
        // L'écran du cas d'avant effacé d'abord : ses textes ne comptent pas.
        t.Ligne("clear");
        ASSERT_TRUE(t.Attendre([](const std::string& e) {
            return e.find("Vous avez") == std::string::npos &&
                   e.find(INVITE_ECRAN) == std::string::npos;
        })) << t.DernierEcran();
        t.Copier(copie);
        std::string ligne = "echo " + repere + "; ";
        ligne += terminal;
        ligne += " ";
        ligne += GLOUTO;
        t.Ligne(ligne);
        ASSERT_TRUE(t.AttendreTexte(INVITE_ECRAN)) << t.DernierEcran();
        t.Taper("e");
        t.Touches({"Enter"});
        EXPECT_TRUE(t.AttendreTexte("Vous avez 10 points")) << t.DernierEcran();
        t.Taper("x");
        t.Touches({"Enter"});
        EXPECT_TRUE(t.AttendreTexte(ILLEGAL)) << t.DernierEcran();
        t.Taper("q");
        t.Touches({"Enter"});
        EXPECT_TRUE(t.AttendreFinDuProgramme());
        EXPECT_TRUE(t.AttendreTexte(DEFAITE_ECRAN));
        const std::string octets = Apres(AttendreCopie(copie, DEFAITE_ECRAN), repere + "\r\n");
        t.Copier();
        EXPECT_NE(octets.find(SYMBOLE_GLOUTO), std::string::npos) << octets;
        EXPECT_NE(octets.find(DEFAITE_ECRAN), std::string::npos) << octets;
        EXPECT_EQ(octets.find('\x1b'), std::string::npos) << octets;
    }
}

// Un terminal en ISO-8859-1 : les accents dans ce jeu de caractères, Glouto
// en '@', chaque rangée du plateau sur 78 colonnes, aucun octet UTF-8.
TEST_F(Terminal, TerminalEnIso88591)
{
    const fs::path locales = racine_ / "locales";
    fs::create_directory(locales);
    const std::string creer = "localedef -i fr_FR -f ISO-8859-1 '" +
                              (locales / "fr_FR.ISO-8859-1").string() + "' >/dev/null 2>&1";
    if (std::system(creer.c_str()) != 0) {
        GTEST_SKIP() << "localedef ne sait pas faire la locale fr_FR.ISO-8859-1 (paquet locales)";
    }
    Tmux& t = Ouvrir({"LOCPATH=" + locales.string(), "LANG=fr_FR.ISO-8859-1"});
    const fs::path copie = racine_ / "copie";
    t.Copier(copie);
    Demarrer("EN-LATIN-1");
    t.Taper("x");
    EXPECT_TRUE(t.AttendreTexte("recommencez")) << t.DernierEcran();
    t.Taper("q");
    Bilan(0);
    const std::string octets = AttendreCopie(copie, "\xC2pre d\xE9"
                                                    "faite...\r\n");
    t.Copier();
    const std::string dernier = Apres(octets, "\x1b[?1049l");
    EXPECT_NE(dernier.find(" ill\xE9gal, recommencez: \r\n\xC2pre d\xE9"
                           "faite...\r\n"),
              std::string::npos)
        << dernier;
    const std::size_t glouto = dernier.find('@');
    ASSERT_NE(glouto, std::string::npos) << dernier;
    const std::size_t debut = dernier.rfind('\n', glouto) + 1;
    EXPECT_EQ(dernier.find("\r\n", debut) - debut, 78u);
    EXPECT_EQ(octets.find('\xC3'), std::string::npos);
    EXPECT_EQ(octets.find(SYMBOLE_GLOUTO), std::string::npos);
}

} // namespace
