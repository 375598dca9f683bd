/*
 * Builds the levels and screen helpers for the tmux tests, and the fixture that gives each test a
 * fresh directory holding Niveau() and the tmux window opened in it. SetUp must run before Ouvrir,
 * since the window works in racine_; the /proc readers let tests watch the game process itself.
 */
#include "partie_tmux.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string NiveauCouloir()
{
    std::string niveau;
    for (int y = 0; y < 21; ++y) {
        std::string rangee(78, '#');
        if (y == RANGEE_COULOIR) {
            rangee.replace(1, 76, std::string(76, '.'));
            // Glouto starts inside the pellet corridor, so every pellet lies east or west of him.
            rangee[COLONNE_DEPART] = 'P';
        }
        if (y == 3) {
            rangee[COLONNE_DEPART] = 'F';
        }
        niveau += rangee + "\n";
    }
    return niveau;
}

std::string NiveauVictoire()
{
    std::string niveau;
    for (int y = 0; y < 21; ++y) {
        std::string rangee(78, '#');
        if (y == 10) {
            // Columns 1 to 3 become P and two pellets; the rest of the row stays wall, so two
            // steps east eat the last pellets.
            rangee.replace(1, 3, "P..");
        }
        if (y == 3) {
            rangee[40] = 'F';
        }
        niveau += rangee + "\n";
    }
    return niveau;
}

std::string Ligne(const std::string& ecran, std::size_t numero)
{
    std::size_t debut = 0;
    // Skips `numero` newlines; running out of them leaves npos, and an empty line is returned.
    for (std::size_t i = 0; i < numero && debut != std::string::npos; ++i) {
        debut = ecran.find('\n', debut);
        debut = debut == std::string::npos ? debut : debut + 1;
    }
    if (debut == std::string::npos) {
        return {};
    }
    // On the last line, find gives npos; npos - debut is larger than what remains, so substr takes
    // the rest.
    return ecran.substr(debut, ecran.find('\n', debut) - debut);
}

std::string Apres(const std::string& texte, const std::string& repere)
{
    const std::size_t i = texte.rfind(repere);
    return i == std::string::npos ? std::string() : texte.substr(i + repere.size());
}

char EtatDe(pid_t pid)
{
    const std::string stat = LireFichier("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself contain ')', so the last one is searched; the state
    // letter sits two characters after it.
    const std::size_t fin = stat.rfind(')');
    return fin == std::string::npos || fin + 2 >= stat.size() ? '?' : stat[fin + 2];
}

long LecturesDe(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string nom;
    long valeur = -1;
    // /proc/PID/io is "name: value" pairs; pairs are read until syscr: or until reading fails, as
    // when the process is gone.
    while (io >> nom >> valeur && nom != "syscr:") {
    }
    return nom == "syscr:" ? valeur : -1;
}

long TempsProcesseurDe(pid_t pid)
{
    // Après la parenthèse du nom : l'état, puis les champs 4 à 13, puis utime
    // et stime (champs 14 et 15 de proc(5)).
    const std::string stat = LireFichier("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t fin = stat.rfind(')');
    if (fin == std::string::npos) {
        return -1;
    }
    std::istringstream champs(stat.substr(fin + 2));
    std::string champ;
    // The stream starts at the state (field 3); this loop consumes fields 3 to 13, leaving utime
    // and stime next.
    for (int i = 3; i < 14 && champs >> champ; ++i) {
    }
    long utime = -1;
    long stime = -1;
    return champs >> utime >> stime ? utime + stime : -1;
}

pid_t PremierEnfant(pid_t parent)
{
    const std::string p = std::to_string(parent);
    std::ifstream enfants("/proc/" + p + "/task/" + p + "/children");
    pid_t pid = -1;
    enfants >> pid;
    return pid;
}

void PartieTmux::SetUp()
{
    if (!Tmux::Disponible()) {
        GTEST_SKIP() << "tmux n'est pas installé";
    }
    std::string modele = (fs::temp_directory_path() / "glouto-tmux-XXXXXX").string();
    // mkdtemp replaces XXXXXX in `modele` itself, so the string holds the created directory name
    // afterwards.
    ASSERT_NE(::mkdtemp(modele.data()), nullptr);
    racine_ = modele;
    std::ofstream(racine_ / "Niveau1-ANSI.map") << Niveau();
}

void PartieTmux::TearDown()
{
    // The window runs in racine_, so it is released before the directory is removed; removal
    // errors are ignored.
    tmux_.reset();
    std::error_code ignore;
    fs::remove_all(racine_, ignore);
}

void PartieTmux::VerifierTerminalRendu(int statut) const
{
    EXPECT_EQ(LireFichier(racine_ / "statut"), std::to_string(statut) + "\n");
    // The launching script wrote `stty -g` before and after the game; equal files mean the
    // terminal modes came back.
    EXPECT_EQ(LireFichier(racine_ / "apres"), LireFichier(racine_ / "avant")) << "stty -g a changé";
    EXPECT_EQ(tmux_->Format("#{alternate_on}"), "0");
}

Tmux& PartieTmux::Ouvrir(const std::vector<std::string>& env, int colonnes, int lignes)
{
    // A negative line count takes LignesParDefaut(), which a subclass may override.
    tmux_ = std::make_unique<Tmux>(racine_, colonnes, lignes < 0 ? LignesParDefaut() : lignes, env);
    return *tmux_;
}
