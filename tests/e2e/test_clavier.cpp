// Le clavier et la fin de partie dans un vrai terminal (tmux) : touches hors
// du commun (Ctrl-S, octets Latin-1, flèches des deux formes, séquence coupée
// par une liaison lente), touches tapées après la dernière, terminal sans
// écran alternatif, terminal trop petit, avalanche avant la fin ; les
// écritures de l'écran plein terminal (une par tour, un repeint par
// changement de taille), dans un pseudo-terminal ; et, sans terminal, des
// fantômes qui changent d'une partie à l'autre.
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string ILLEGAL = "ill\u00E9gal";

// Le niveau : une croix de pastilles, Glouto en son centre (40, 10) ; le
// fantôme emmuré dans un coin.
constexpr std::size_t COLONNE = 40;
constexpr std::size_t RANGEE = 10;

std::string NiveauCroix()
{
    std::string niveau;
    for (std::size_t y = 0; y < 21; ++y) {
        std::string rangee(78, '#');
        if (y == RANGEE) {
            rangee.replace(1, 76, std::string(76, '.'));
            rangee[COLONNE] = 'P';
        } else if (y > 0 && y < 20) {
            rangee[COLONNE] = '.';
        }
        if (y == 3) {
            rangee[5] = 'F';
        }
        niveau += rangee + "\n";
    }
    return niveau;
}

std::vector<std::string> Lignes(const std::string& ecran)
{
    std::vector<std::string> lignes(1);
    for (const char c : ecran) {
        if (c == '\n') {
            lignes.emplace_back();
        } else {
            lignes.back() += c;
        }
    }
    return lignes;
}

// Où est Glouto : {rangée, colonne en caractères}, ou {-1, -1}.
std::pair<int, int> PositionDeGlouto(const std::string& ecran)
{
    const std::vector<std::string> lignes = Lignes(ecran);
    for (std::size_t y = 0; y < lignes.size() && y < 21; ++y) {
        const std::size_t i = lignes[y].find(SYMBOLE_GLOUTO);
        if (i != std::string::npos) {
            // Tout ce qui précède Glouto sur sa rangée est ASCII.
            return {static_cast<int>(y), static_cast<int>(i)};
        }
    }
    return {-1, -1};
}

std::size_t Compter(const std::string& texte, const std::string& motif)
{
    std::size_t n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) {
        ++n;
    }
    return n;
}

class Clavier : public PartieTmux {
protected:
    std::string Niveau() const override { return NiveauCroix(); }
    // Assez haut pour que le texte sous le plateau ne défile pas.
    int LignesParDefaut() const override { return 30; }

    // Lance une partie après un repère ; attend son premier écran (l'écran
    // de la partie d'avant effacé).
    void Demarrer(const std::string& repere, const std::string& prefixe = "")
    {
        tmux_->Ligne("clear; echo " + repere + "; " + prefixe + GLOUTO);
        const std::string avant = repere_;
        ASSERT_TRUE(tmux_->Attendre([&avant](const std::string& e) {
            return e.find(INVITE_ECRAN) != std::string::npos &&
                   (avant.empty() || e.find(avant + "\n") == std::string::npos);
        })) << tmux_->DernierEcran();
        repere_ = repere;
    }

    // Des octets tels quels, d'un seul envoi.
    void Octets(const std::string& octets)
    {
        std::vector<std::string> noms = {"-H"};
        for (const char c : octets) {
            char hexa[3];
            std::snprintf(hexa, sizeof hexa, "%02x", static_cast<unsigned char>(c));
            noms.emplace_back(hexa);
        }
        tmux_->Touches(noms);
    }

    std::string repere_;
};

// Chaque touche ou suite d'octets, tapée d'un coup au premier écran : ce
// qu'elle joue (Glouto déplacé de dx, dy), et combien de choix illégaux elle
// donne ; l'invite reste à sa place, rien de ce qui est tapé ne s'écrit
// à l'écran (pas d'écho).
TEST_F(Clavier, ToucheParTouche)
{
    struct Cas {
        const char* nom;
        std::string octets;
        int dx;
        int dy;
        std::size_t illegaux;
    };
    const Cas cas[] = {
        // Ctrl-S n'arrête pas l'affichage : l'écran suit, Ctrl-Q est une touche.
        {"Ctrl-S Ctrl-Q", "\x13\x11", 0, 0, 2},
        // L'octet nul (Ctrl-Espace) est un choix illégal, pas la fin de l'entrée.
        {"NUL", std::string(1, '\0'), 0, 0, 1},
        // ESC seul : rien ne le suit, il est joué (illégal) après l'attente.
        {"ESC seul", "\x1B", 0, 0, 1},
        {"Ctrl-S puis e",
         "\x13"
         "e",
         1, 0, 0},
        // Un terminal en Latin-1 : é est un choix illégal, la lettre d'après joue.
        {"E9 65",
         "\xE9"
         "e",
         1, 0, 0},
        {"E9 80 x", "\xE9\x80x", 0, 0, 3},
        {"euro", "\xE2\x82\xAC", 0, 0, 1},
        // Les flèches, des deux formes, avec ou sans modificateur.
        {"SS3 haut", "\x1BOA", 0, -1, 0},
        {"CSI haut", "\x1B[A", 0, -1, 0},
        {"CSI gauche Ctrl", "\x1B[1;5D", -1, 0, 0},
        {"CSI droite Maj", "\x1B[1;2C", 1, 0, 0},
        {"CSI bas", "\x1B[B", 0, 1, 0},
        {"F5", "\x1B[15~", 0, 0, 1},
        // F5 de la console Linux : pas un pas vers l'est.
        {"F5 Linux", "\x1B[[E", 0, 0, 1},
        // Une séquence de 100 octets : un seul choix illégal, puis x le sien.
        {"CSI longue puis x", "\x1B[" + std::string(96, '1') + ";2~x", 0, 0, 2},
        {"Alt-e",
         "\x1B"
         "e",
         0, 0, 1},
    };
    Tmux& t = Ouvrir();
    int numero = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string repere = "CAS-" + std::to_string(++numero);
        Demarrer(repere);
        Octets(c.octets);
        const int x = static_cast<int>(COLONNE) + c.dx;
        const int y = static_cast<int>(RANGEE) + c.dy;
        const int points = c.dx != 0 || c.dy != 0 ? 10 : 0;
        const std::string score = "Vous avez " + std::to_string(points) + " points";
        EXPECT_TRUE(t.Attendre([&](const std::string& e) {
            return PositionDeGlouto(e) == std::pair{y, x} && e.find(score) != std::string::npos &&
                   Compter(e, ILLEGAL) == c.illegaux;
        })) << t.DernierEcran();
        // Sous le plateau, rien que le texte du jeu : aucun octet tapé en écho.
        std::string texte;
        for (const std::string& l : Lignes(Apres(t.DernierEcran(), score + "\n"))) {
            texte += l;
        }
        std::string attendu = "[E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; "
                              "Votre choix:";
        for (std::size_t i = 0; i < c.illegaux; ++i) {
            attendu += " Choix ill\u00E9gal, recommencez:";
        }
        std::erase(texte, ' ');
        std::erase(attendu, ' ');
        EXPECT_EQ(texte, attendu);
        t.Taper("q");
        ASSERT_TRUE(t.AttendreFinDuProgramme());
    }
}

// Un octet Latin-1 suivi de q : la partie finit.
TEST_F(Clavier, OctetLatin1PuisQ)
{
    Tmux& t = Ouvrir();
    Demarrer("LATIN-1");
    Octets("\xE9q");
    EXPECT_TRUE(t.AttendreFinDuProgramme());
    EXPECT_TRUE(t.AttendreTexte(DEFAITE_ECRAN)) << t.DernierEcran();
}

// Une flèche coupée par une liaison lente (ESC, une pause, O A) reste une
// flèche : la pause est bien plus courte que l'attente du jeu (200 ms), et
// quoi qu'il arrive, les trois octets ne donnent jamais un pas vers l'ouest.
TEST_F(Clavier, FlecheCoupee)
{
    Tmux& t = Ouvrir();
    Demarrer("COUPEE");
    Octets("\x1B");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Octets("OA");
    EXPECT_TRUE(t.Attendre([](const std::string& e) {
        return PositionDeGlouto(e) ==
               std::pair{static_cast<int>(RANGEE) - 1, static_cast<int>(COLONNE)};
    })) << t.DernierEcran();
    EXPECT_EQ(Compter(t.DernierEcran(), ILLEGAL), 0u);
    t.Taper("q");
    EXPECT_TRUE(t.AttendreFinDuProgramme());
}

// Les touches tapées après celle qui finit la partie ne vont pas au shell :
// le jeu arrêté (SIGSTOP) pendant qu'elles arrivent toutes, puis relancé, le
// programme qui le suit sur le même terminal ne lit rien.
TEST_F(Clavier, RienNeResteApresLaFin)
{
    Tmux& t = Ouvrir();
    std::ofstream(racine_ / "suite") << "'" << GLOUTO << "'\n"
                                     << "timeout 1 cat -v > reste\n"
                                     << "echo SUITE-FAITE\n";
    t.Ligne("bash suite");
    ASSERT_TRUE(t.AttendreTexte(INVITE_ECRAN)) << t.DernierEcran();
    const pid_t jeu = t.ProcessusLance();
    ASSERT_GT(jeu, 0);
    // Le processus lancé par le shell est bash ; le jeu est son fils.
    std::string pid;
    std::ifstream(fs::path("/proc") / std::to_string(jeu) / "task" / std::to_string(jeu) /
                  "children") >>
        pid;
    ASSERT_FALSE(pid.empty());
    const pid_t glouto = std::stoi(pid);
    ASSERT_EQ(::kill(glouto, SIGSTOP), 0);
    const std::string tapees = "qeeee\x1B[A\r";
    Octets(tapees);
    // Tout est arrivé dans la file d'entrée du terminal avant la reprise.
    const int tty = ::open(t.Format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(tty, 0);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int enFile = 0;
    while ((::ioctl(tty, FIONREAD, &enFile) != 0 || enFile < static_cast<int>(tapees.size())) &&
           std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(tty);
    EXPECT_EQ(enFile, static_cast<int>(tapees.size()));
    ASSERT_EQ(::kill(glouto, SIGCONT), 0);
    ASSERT_TRUE(t.AttendreTexte("SUITE-FAITE")) << t.DernierEcran();
    std::ifstream f(racine_ / "reste", std::ios::binary);
    const std::string reste{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    EXPECT_EQ(reste, "");
    EXPECT_NE(t.DernierEcran().find(DEFAITE_ECRAN), std::string::npos) << t.DernierEcran();
}

// Sans écran alternatif (TERM=linux), le dernier écran est déjà là : le
// verdict s'écrit dessous, le plateau n'est pas écrit une deuxième fois.
TEST_F(Clavier, SansEcranAlternatif)
{
    Tmux& t = Ouvrir();
    Demarrer("SANS-ALTERNATIF", "TERM=linux ");
    t.Taper("e");
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return e.find("Vous avez 10 points") != std::string::npos;
    })) << t.DernierEcran();
    t.Taper("x");
    ASSERT_TRUE(t.AttendreTexte(ILLEGAL)) << t.DernierEcran();
    t.Taper("q");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    ASSERT_TRUE(t.AttendreTexte(DEFAITE_ECRAN, true)) << t.DernierEcran();
    const std::string tout = Apres(t.Ecran(false, true), "SANS-ALTERNATIF\n");
    EXPECT_EQ(Compter(tout, SYMBOLE_GLOUTO), 1u) << tout;
    EXPECT_EQ(Compter(tout, "Vous avez"), 1u) << tout;
    EXPECT_NE(tout.find("recommencez:\n" + DEFAITE_ECRAN + "\n"), std::string::npos) << tout;
}

// Trop petit : le message dit la taille qu'il faut et comment partir, même
// à 10 × 1 ; q finit la partie.
TEST_F(Clavier, TropPetitQFinit)
{
    Tmux& t = Ouvrir();
    Demarrer("TROP-PETIT");
    t.Redimensionner(60, 20);
    EXPECT_TRUE(t.Attendre([](const std::string& e) {
        return Lignes(e)[0].find("78\u00D723") != std::string::npos &&
               e.find("Q pour") != std::string::npos;
    })) << t.DernierEcran();
    t.Redimensionner(10, 1);
    EXPECT_TRUE(t.Attendre([](const std::string& e) {
        return Lignes(e)[0].find("78\u00D723") != std::string::npos;
    })) << t.DernierEcran();
    t.Taper("x");
    t.Taper("q");
    EXPECT_TRUE(t.AttendreFinDuProgramme());
    // Le dernier écran, coupé à 10 colonnes (tmux ôte les blancs des fins de
    // ligne), a le score et le verdict.
    std::string principal;
    for (const std::string& l : Lignes(Apres(t.Ecran(false, true), "TROP-PETIT"))) {
        principal += l;
    }
    std::erase(principal, ' ');
    EXPECT_NE(principal.find("Vousavez0points"), std::string::npos) << principal;
    EXPECT_NE(principal.find("\u00C2pred\u00E9faite..."), std::string::npos) << principal;
}

// LANG=C : le jeu prend C.UTF-8, Glouto se montre (☻), pas un blanc.
TEST_F(Clavier, LocaleC)
{
    Tmux& t = Ouvrir({"LANG=C"});
    Demarrer("LOCALE-C");
    EXPECT_EQ(PositionDeGlouto(t.DernierEcran()),
              (std::pair{static_cast<int>(RANGEE), static_cast<int>(COLONNE)}))
        << t.DernierEcran();
    t.Taper("q");
    EXPECT_TRUE(t.AttendreFinDuProgramme());
}

// Une avalanche de choix illégaux au dernier tour : le dernier écran, sur
// l'écran principal, garde le plateau, le score et le verdict.
TEST_F(Clavier, AvalanchePuisFin)
{
    Tmux& t = Ouvrir({}, 80, 24);
    Demarrer("AVALANCHE");
    t.Taper(std::string(70, 'x'));
    ASSERT_TRUE(t.Attendre([](const std::string& e) {
        return e.find("Vous avez") == std::string::npos &&
               e.find("recommencez:") != std::string::npos;
    })) << t.DernierEcran();
    t.Taper("q");
    ASSERT_TRUE(t.AttendreFinDuProgramme());
    ASSERT_TRUE(t.AttendreTexte(DEFAITE_ECRAN, true));
    const std::string principal = Apres(t.Ecran(false, true), "AVALANCHE\n");
    EXPECT_EQ(Compter(principal, SYMBOLE_GLOUTO), 1u) << principal;
    EXPECT_NE(principal.find("Vous avez 0 points\n"), std::string::npos) << principal;
    EXPECT_NE(principal.find("recommencez:\n" + DEFAITE_ECRAN), std::string::npos) << principal;
}

// Les appels au système du jeu, comptés par le noyau (/proc/PID/io) : les
// écritures, les octets écrits et les lectures.
struct Compteurs {
    long ecritures = -1;
    long octets = -1;
    long lectures = -1;
};

Compteurs CompteursDe(pid_t pid)
{
    Compteurs c;
    std::ifstream io(fs::path("/proc") / std::to_string(pid) / "io");
    std::string nom;
    long valeur = 0;
    while (io >> nom >> valeur) {
        if (nom == "syscw:") {
            c.ecritures = valeur;
        } else if (nom == "wchar:") {
            c.octets = valeur;
        } else if (nom == "syscr:") {
            c.lectures = valeur;
        }
    }
    return c;
}

// Ce qu'une action (touche, changement de taille) fait écrire au jeu plein
// terminal : les appels write et les octets envoyés.
struct Envoi {
    long ecritures = 0;
    std::string octets;
};

class EcrituresPleinTerminal : public Glouto {
protected:
    // Tape un blanc, que le jeu ignore sans rien écrire, et attend qu'il soit
    // lu : le jeu ne lit le clavier qu'une fois son écran entièrement envoyé.
    // Aucune attente d'une durée fixe.
    static void Barriere(SessionTerminal& s)
    {
        const long lectures = CompteursDe(s.Processus()).lectures;
        s.Taper(" ");
        EXPECT_TRUE(s.Attendre([&] { return CompteursDe(s.Processus()).lectures > lectures; }))
            << "blanc jamais lu";
    }

    // Fait l'action, attend que l'écran qui la suit commence d'arriver, puis
    // la barrière : plus rien de l'action ne reste alors à écrire. Un signal
    // (SIGWINCH) écrit en plus un octet dans le tube qui réveille le jeu :
    // `signaux` octets et écritures qui ne vont pas au terminal.
    static Envoi Mesurer(SessionTerminal& s, const std::function<void()>& action, long signaux = 0)
    {
        const Compteurs avant = CompteursDe(s.Processus());
        const std::size_t debut = s.Ecrit().size();
        action();
        EXPECT_TRUE(s.Attendre([&] {
            return CompteursDe(s.Processus()).ecritures > avant.ecritures;
        })) << "rien d'écrit";
        Barriere(s);
        const Compteurs apres = CompteursDe(s.Processus());
        const auto octets = static_cast<std::size_t>(apres.octets - avant.octets - signaux);
        EXPECT_TRUE(s.Attendre([&] { return s.Ecrit().size() >= debut + octets; }));
        return {apres.ecritures - avant.ecritures - signaux, s.Ecrit().substr(debut, octets)};
    }
};

// Le joueur attend chaque écran : chaque déplacement part d'une seule
// écriture. Un changement de taille envoie un seul repeint complet, pas plus
// gros que celui de Ctrl-L.
TEST_F(EcrituresPleinTerminal, UneEcritureParTourUnRepeintParTaille)
{
    if (!fs::exists("/proc/self/io")) {
        GTEST_SKIP() << "le noyau ne compte pas les appels au système (/proc/PID/io)";
    }
#ifdef GLOUTO_SOUS_SANITIZERS
    // Le runtime d'AddressSanitizer fait ses propres appels write (un tube où
    // il éprouve la mémoire) : ils se mêleraient à ceux du jeu.
    GTEST_SKIP() << "sous les sanitizers, le compte des appels write n'est plus celui du jeu";
#endif
    EcrireCarte(NiveauCroix());
    SessionTerminal s(jeu_, {}, {}, 80, 24);
    ASSERT_TRUE(s.AttendreTexte("Votre choix: "));
    // Le premier écran tout entier, avant la première mesure ; un blanc
    // n'écrit rien.
    Barriere(s);
    const Compteurs repos = CompteursDe(s.Processus());
    Barriere(s);
    EXPECT_EQ(CompteursDe(s.Processus()).ecritures, repos.ecritures);

    // Pastilles mangées vers l'est, puis retour sur les cases vides (sans
    // jamais revenir sur le générateur de Glouto, qui fait obstacle).
    for (const char touche : std::string("eeeeeeooooo")) {
        const Envoi tour = Mesurer(s, [&s, touche] { s.Taper(std::string(1, touche)); });
        EXPECT_EQ(tour.ecritures, 1) << "touche " << touche;
    }

    const std::string effacer = "\x1B[H\x1B[2J";
    const Envoi ctrlL = Mesurer(s, [&s] { s.Taper("\x0C"); });
    EXPECT_EQ(Compter(ctrlL.octets, effacer), 1u);
    EXPECT_GT(ctrlL.octets.size(), std::size_t{78} * 21);
    // Plus large, puis la taille du départ.
    for (const int colonnes : {81, 80}) {
        const Envoi taille = Mesurer(
            s, [&s, colonnes] { s.Redimensionner(colonnes, 24); }, 1);
        EXPECT_EQ(Compter(taille.octets, effacer), 1u) << colonnes;
        EXPECT_LE(taille.octets.size(), ctrlL.octets.size()) << colonnes;
        EXPECT_LE(taille.ecritures, ctrlL.ecritures) << colonnes;
        EXPECT_NE(taille.octets.find("Votre choix: "), std::string::npos) << colonnes;
    }
    s.Taper("q");
    EXPECT_EQ(s.Finir().statut, 0);
}

// Deux parties lancées à des secondes différentes n'ont pas les mêmes
// fantômes : le hasard est semé à chaque partie.
class Hasard : public Glouto {};

TEST_F(Hasard, FantomesDifferentsDUnePartieALAutre)
{
    // Glouto emmuré dans sa case ; quatre fantômes courent dans une grande salle.
    std::string niveau;
    for (int y = 0; y < 21; ++y) {
        std::string rangee(78, '.');
        rangee[0] = rangee[77] = '#';
        if (y == 0 || y == 20) {
            rangee.assign(78, '#');
        }
        niveau += rangee + "\n";
    }
    niveau[2 * 79 + 2] = 'P';
    for (const std::size_t y : {1U, 2U, 3U}) {
        for (const std::size_t x : {1U, 2U, 3U}) {
            if (y != 2 || x != 2) {
                niveau[y * 79 + x] = '#';
            }
        }
    }
    niveau[10 * 79 + 40] = 'F';
    EcrireCarte(niveau);
    const std::string entree = std::string(40, 'n') + "q";
    const Resultat premiere = Lancer(entree);
    // La seconde partie commence à une autre seconde de l'horloge.
    const std::time_t seconde = std::time(nullptr);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::time(nullptr) == seconde && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Resultat seconde_partie = Lancer(entree);
    ASSERT_EQ(premiere.statut, 0);
    ASSERT_EQ(seconde_partie.statut, 0);
    EXPECT_NE(premiere.sortie, seconde_partie.sortie);
}

} // namespace
