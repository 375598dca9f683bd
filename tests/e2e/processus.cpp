/*
 * Runs the built program in two ways: Glouto::Lancer forks with files on stdin, stdout and stderr
 * in a fresh temporary directory and waits for it, while SessionTerminal forks it as session
 * leader of a new pseudo-terminal and reads its output as it comes. Both arm alarm() before exec
 * so a stuck program dies by SIGALRM. Exit status is decoded the way a shell reports it, in
 * Resultat.
 */
#include "processus.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Le statut d'un fils tel qu'un shell le donnerait.
int StatutDe(int etat)
{
    if (WIFEXITED(etat)) {
        return WEXITSTATUS(etat);
    }
    if (WIFSIGNALED(etat)) {
        // As a shell does: killed by SIGKILL (9) gives 137.
        return 128 + WTERMSIG(etat);
    }
    return -1;
}

// Le signal qui a tué le fils, ou 0.
int SignalDe(int etat)
{
    return WIFSIGNALED(etat) ? WTERMSIG(etat) : 0;
}

// Un tableau argv pour execve : le nom du programme, puis `arguments`.
std::vector<char*> Argv(const std::vector<std::string>& arguments)
{
    // argv[0] is always "glouto" whatever path is run; the other pointers point into `arguments`,
    // which must outlive the exec.
    static char nom[] = "glouto";
    std::vector<char*> argv{nom};
    argv.reserve(arguments.size() + 2);
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string LireFichier(const fs::path& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

void EcrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
    fichier << octets;
    // ASSERT only leaves this function; the caller carries on.
    ASSERT_TRUE(fichier.good()) << chemin;
}

// ---------------------------------------------------------------------------
// Le programme, entrée et sorties dans des fichiers

void Glouto::SetUp()
{
    std::string modele = (fs::temp_directory_path() / "glouto-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modele.data()), nullptr) << "mkdtemp : errno " << errno;
    racine_ = modele;
    jeu_ = racine_ / "jeu";
    // The program's working directory; entree, sortie and erreur stay one level up, out of its
    // sight.
    fs::create_directory(jeu_);
}

void Glouto::TearDown()
{
    std::error_code ignore;
    fs::remove_all(racine_, ignore);
}

void Glouto::EcrireCarte(const std::string& octets)
{
    EcrireFichier(jeu_ / NOM_CARTE, octets);
}

void Glouto::EcrireCarte(const Plateau& plateau)
{
    EcrireCarte(TexteCarte(plateau));
}

void Glouto::CreerDossierCarte()
{
    fs::create_directory(jeu_ / NOM_CARTE);
}

Resultat Glouto::Lancer(const std::string& entree, const std::function<void()>& dansLeFils,
                        const std::vector<std::string>& arguments)
{
    const fs::path cheminEntree = racine_ / "entree";
    const fs::path cheminSortie = racine_ / "sortie";
    const fs::path cheminErreur = racine_ / "erreur";
    EcrireFichier(cheminEntree, entree);

    // O_CLOEXEC keeps these descriptors out of the program; only the dup2 copies on 0, 1 and 2
    // survive execv.
    const int fdEntree = ::open(cheminEntree.c_str(), O_RDONLY | O_CLOEXEC);
    const int fdSortie =
        ::open(cheminSortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int fdErreur =
        ::open(cheminErreur.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fdEntree < 0 || fdSortie < 0 || fdErreur < 0) {
        ADD_FAILURE() << "ouverture des fichiers du test : errno " << errno;
        return {};
    }

    std::vector<char*> argv = Argv(arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 126 and 127 mirror the shell's codes for a setup failure and for a program that could
        // not be run.
        if (::chdir(jeu_.c_str()) != 0 || ::dup2(fdEntree, 0) < 0 || ::dup2(fdSortie, 1) < 0 ||
            ::dup2(fdErreur, 2) < 0) {
            ::_exit(126);
        }
        // Nos textes suivent la locale : une seule pour tous les tests, que
        // `dansLeFils` peut changer. Les octets du jeu n'en dépendent pas.
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_CTYPE");
        ::setenv("LANG", "C.UTF-8", 1);
        // Called after the locale is set, so it can still override it.
        if (dansLeFils) {
            dansLeFils();
        }
        ::alarm(DELAI_MAX_SECONDES);
        ::execv(programme_.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fdEntree);
    ::close(fdSortie);
    ::close(fdErreur);
    // The descriptors are closed first either way, since the child has its own copies.
    if (pid < 0) {
        ADD_FAILURE() << "fork : errno " << errno;
        return {};
    }

    int etat = 0;
    while (::waitpid(pid, &etat, 0) < 0 && errno == EINTR) {
    }
    Resultat r;
    r.sortie = LireFichier(cheminSortie);
    r.erreur = LireFichier(cheminErreur);
    // Both decoded from the same wait status: an exit sets statut and leaves signal 0.
    r.statut = StatutDe(etat);
    r.signal = SignalDe(etat);
    return r;
}

void Glouto::VerifierPartie(const std::string& entree, const Attendu& attendu)
{
    const Resultat r = Lancer(entree);
    EXPECT_TRUE(MemesOctets(attendu.sortie, r.sortie)) << "entrée : " << Montrer(entree);
    EXPECT_TRUE(MemesOctets("", r.erreur)) << "entrée : " << Montrer(entree);
    EXPECT_EQ(r.statut, 0) << "entrée : " << Montrer(entree);
}

// ---------------------------------------------------------------------------
// Le programme dans un pseudo-terminal

SessionTerminal::SessionTerminal(const fs::path& dossier, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& env, int colonnes, int lignes)
{
    // HOME dans le dossier du test : les scores et les parties qu'il garde
    // ne vont jamais chez la personne qui lance les tests.
    std::vector<std::string> environnement{"PATH=/usr/bin:/bin", "TERM=xterm-256color",
                                           "LANG=C.UTF-8", "HOME=" + dossier.string()};
    for (const std::string& e : env) {
        // The prefix keeps its '=', so "LANG=x" replaces "LANG=..." without touching
        // "LANGUAGE=...".
        const std::string nom = e.substr(0, e.find('=') + 1);
        std::erase_if(environnement, [&nom](const std::string& v) { return v.starts_with(nom); });
        environnement.push_back(e);
    }
    std::vector<char*> envp;
    envp.reserve(environnement.size() + 1);
    for (std::string& e : environnement) {
        // envp points into `environnement`, which lives until this constructor returns, after the
        // execve.
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv = Argv(arguments);

    winsize taille{};
    taille.ws_col = static_cast<unsigned short>(colonnes);
    taille.ws_row = static_cast<unsigned short>(lignes);
    int esclave = -1;
    if (::openpty(&maitre_, &esclave, nullptr, nullptr, &taille) != 0) {
        ADD_FAILURE() << "openpty : errno " << errno;
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        if (::ioctl(esclave, TIOCSCTTY, 0) != 0 || ::dup2(esclave, 0) < 0 ||
            ::dup2(esclave, 1) < 0 || ::dup2(esclave, 2) < 0 || ::chdir(dossier.c_str()) != 0) {
            ::_exit(126);
        }
        ::close(esclave);
        ::close(maitre_);
        ::alarm(DELAI_MAX_SESSION_SECONDES);
        ::execve(GLOUTO_CHEMIN, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(esclave);
    if (pid_ < 0) {
        ADD_FAILURE() << "fork : errno " << errno;
    }
    ::fcntl(maitre_, F_SETFD, FD_CLOEXEC);
}

SessionTerminal::~SessionTerminal()
{
    // statut_ still -1 means Finir never collected the program, so it is killed and reaped here.
    if (pid_ > 0 && statut_ < 0) {
        ::kill(pid_, SIGKILL);
        int etat = 0;
        while (::waitpid(pid_, &etat, 0) < 0 && errno == EINTR) {
        }
    }
    if (maitre_ >= 0) {
        ::close(maitre_);
    }
}

void SessionTerminal::Taper(const std::string& octets)
{
    std::size_t envoye = 0;
    while (envoye < octets.size()) {
        // Writes may be partial; after each piece the output is drained so that neither side
        // blocks on a full terminal buffer.
        const ssize_t n = ::write(maitre_, octets.data() + envoye, octets.size() - envoye);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ADD_FAILURE() << "écriture vers le terminal : errno " << errno;
            return;
        }
        envoye += static_cast<std::size_t>(n);
        // Lire aussi : un programme qui écrit beaucoup ne doit pas bloquer
        // pendant qu'on lui tape beaucoup.
        Lire(0);
    }
}

void SessionTerminal::Raccrocher()
{
    if (maitre_ >= 0) {
        ::close(maitre_);
        maitre_ = -1;
    }
}

bool SessionTerminal::Lire(int millisecondes)
{
    // poll with no descriptors just sleeps, so the callers' timing stays the same.
    if (maitre_ < 0) {
        // Raccroché : plus rien à lire, seulement l'attente.
        ::poll(nullptr, 0, millisecondes);
        return false;
    }
    pollfd p{maitre_, POLLIN, 0};
    const int pret = ::poll(&p, 1, millisecondes);
    // A timeout counts as still open: there was simply nothing to read yet.
    if (pret <= 0) {
        return true;
    }
    char tampon[65536];
    const ssize_t n = ::read(maitre_, tampon, sizeof tampon);
    if (n > 0) {
        ecrit_.append(tampon, static_cast<std::size_t>(n));
        return true;
    }
    // EIO : plus personne n'a le terminal ouvert de l'autre côté.
    return n < 0 && errno == EINTR;
}

bool SessionTerminal::AttendreTexte(const std::string& texte)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ecrit_.find(texte) == std::string::npos) {
        // Gives up after 10 s or when the terminal closes, but checks once more in case that last
        // read brought the text.
        if (std::chrono::steady_clock::now() > limite || !Lire(50)) {
            return ecrit_.find(texte) != std::string::npos;
        }
    }
    return true;
}

bool SessionTerminal::Attendre(const std::function<bool()>& voulu)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!voulu()) {
        if (std::chrono::steady_clock::now() > limite || !Lire(10)) {
            return voulu();
        }
    }
    return true;
}

void SessionTerminal::Redimensionner(int colonnes, int lignes)
{
    winsize taille{};
    taille.ws_col = static_cast<unsigned short>(colonnes);
    taille.ws_row = static_cast<unsigned short>(lignes);
    if (::ioctl(maitre_, TIOCSWINSZ, &taille) != 0) {
        ADD_FAILURE() << "TIOCSWINSZ : errno " << errno;
    }
}

Resultat SessionTerminal::Finir()
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int etat = 0;
    pid_t fini = 0;
    // Reading while waiting keeps the program from blocking on a full terminal before it can exit.
    while (fini == 0 && std::chrono::steady_clock::now() < limite) {
        Lire(20);
        fini = ::waitpid(pid_, &etat, WNOHANG);
    }
    if (fini == pid_) {
        statut_ = StatutDe(etat);
        signal_ = SignalDe(etat);
        // Le reste de ce qu'il a écrit avant de finir.
        while (Lire(0)) {
            pollfd p{maitre_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) {
                break;
            }
        }
    } else {
        ADD_FAILURE() << "le programme ne s'est pas terminé";
    }
    // The program's stderr went to the same terminal, so everything is in `sortie` and `erreur`
    // stays empty.
    return {ecrit_, "", statut_, signal_};
}
