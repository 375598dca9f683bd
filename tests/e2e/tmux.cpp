/*
 * Runs a private tmux server so end-to-end tests can type into a real terminal and read back what
 * it shows. The constructor writes a tmux config and an inputrc into the given folder, then starts
 * a detached session running an interactive bash with a cleared environment. Every later method
 * goes through Commande, which adds the server's socket name and runs tmux without a shell via
 * Executer. Attendre and its variants poll pane captures every 20 ms for up to 10 seconds and keep
 * the last one in dernier_. The destructor kills the whole server.
 */
#include "tmux.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Lance `arguments` (sans shell) et rend sa sortie standard.
std::string Executer(const std::vector<std::string>& arguments)
{
    // If the pipe cannot be made, the empty string is returned, which looks the same as a command
    // that printed nothing.
    int tube[2];
    if (::pipe(tube) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    // In the child, stdout becomes the write end, and both original ends are closed so that only
    // the child holds the writer.
    if (pid == 0) {
        ::dup2(tube[1], 1);
        ::close(tube[0]);
        ::close(tube[1]);
        // execvp needs a null-terminated array of char pointers, built here from the strings in
        // arguments.
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(tube[1]);
    std::string sortie;
    char morceau[4096];
    // The parent closed its write end first; otherwise this read loop would never see end-of-file.
    for (ssize_t n; (n = ::read(tube[0], morceau, sizeof morceau)) > 0;) {
        sortie.append(morceau, static_cast<std::size_t>(n));
    }
    ::close(tube[0]);
    // The child is reaped, but its exit status is not used; callers only get its output.
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    return sortie;
}

} // namespace

bool Tmux::Disponible()
{
    // std::system gives 0 only when the shell ran tmux -V and it exited successfully.
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

// The pid and a clock tick count go into the socket name, so each instance gets its own server.
Tmux::Tmux(const std::filesystem::path& dossier, int colonnes, int lignes,
           const std::vector<std::string>& env)
    : serveur_("glouto-essai-" + std::to_string(::getpid()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))
{
    // Sans barre d'état : la fenêtre a toutes ses lignes. Readline sans collage
    // encadré : le shell n'écrit aucune séquence d'échappement à lui.
    const std::filesystem::path config = dossier / ".tmux.conf";
    // With the status bar off, the pane gets every requested row.
    std::ofstream(config) << "set -g status off\nset -g history-limit 5000\n";
    const std::filesystem::path inputrc = dossier / ".inputrc";
    std::ofstream(inputrc) << "set enable-bracketed-paste off\n";

    // env -i clears the environment, so PATH is passed on explicitly, with /usr/bin:/bin when it
    // is unset.
    const char* chemin = std::getenv("PATH");
    std::vector<std::string> arguments = {"tmux",
                                          "-L",
                                          serveur_,
                                          "-f",
                                          config,
                                          "-u",
                                          "new-session",
                                          "-d",
                                          "-x",
                                          std::to_string(colonnes),
                                          "-y",
                                          std::to_string(lignes),
                                          "-c",
                                          dossier.string(),
                                          "--",
                                          "env",
                                          "-i",
                                          std::string("PATH=") +
                                              (chemin != nullptr ? chemin : "/usr/bin:/bin"),
                                          "HOME=" + dossier.string(),
                                          "TERM=tmux-256color",
                                          "LANG=C.UTF-8",
                                          "PS1=$ ",
                                          "INPUTRC=" + inputrc.string(),
                                          "HISTFILE=/dev/null"};
    // Extra entries come after the defaults, and env applies them in order, so a second LANG
    // replaces LANG=C.UTF-8.
    arguments.insert(arguments.end(), env.begin(), env.end());
    arguments.insert(arguments.end(), {"bash", "--norc", "--noprofile", "-i"});
    Executer(arguments);
    // Waits for the "$ " prompt set by PS1; the result is ignored.
    AttendreTexte("$");
}

Tmux::~Tmux()
{
    Commande({"kill-server"});
}

std::string Tmux::Commande(std::vector<std::string> arguments) const
{
    arguments.insert(arguments.begin(), {"tmux", "-L", serveur_});
    return Executer(arguments);
}

void Tmux::Touches(const std::vector<std::string>& noms)
{
    std::vector<std::string> arguments = {"send-keys"};
    arguments.insert(arguments.end(), noms.begin(), noms.end());
    Commande(arguments);
}

void Tmux::Taper(const std::string& texte)
{
    // With -l the text is sent literally, so "Enter" here would be five letters, not the Return
    // key.
    Commande({"send-keys", "-l", texte});
}

void Tmux::Ligne(const std::string& commande)
{
    Taper(commande);
    Touches({"Enter"});
}

std::string Tmux::Ecran(bool couleurs, bool historique) const
{
    // -e keeps colour escape sequences in the capture; -S - starts from the top of the scrollback.
    std::vector<std::string> arguments = {"capture-pane", "-p"};
    if (couleurs) {
        arguments.emplace_back("-e");
    }
    if (historique) {
        arguments.insert(arguments.end(), {"-S", "-"});
    }
    return Commande(arguments);
}

bool Tmux::Attendre(const std::function<bool(const std::string&)>& voulu, bool couleurs,
                    bool historique)
{
    // Each capture is tested before the deadline is checked, so a capture taken just past the
    // limit can still succeed.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        dernier_ = Ecran(couleurs, historique);
        if (voulu(dernier_)) {
            return true;
        }
        if (std::chrono::steady_clock::now() > limite) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Tmux::AttendreTexte(const std::string& texte, bool historique)
{
    return Attendre([&texte](const std::string& e) { return e.find(texte) != std::string::npos; },
                    false, historique);
}

std::string Tmux::Format(const std::string& format) const
{
    std::string valeur = Commande({"display-message", "-p", format});
    // display-message ends its output with a newline, which is removed so that results such as
    // "75,22" compare exactly.
    while (!valeur.empty() && valeur.back() == '\n') {
        valeur.pop_back();
    }
    return valeur;
}

void Tmux::Redimensionner(int colonnes, int lignes)
{
    Commande({"resize-window", "-x", std::to_string(colonnes), "-y", std::to_string(lignes)});
}

void Tmux::FermerLaFenetre()
{
    Commande({"kill-window"});
}

void Tmux::Copier(const std::filesystem::path& fichier)
{
    // An empty path runs pipe-pane with no command, which stops the copy; -o opens a new pipe only
    // if none is open.
    if (fichier.empty()) {
        Commande({"pipe-pane"});
    } else {
        Commande({"pipe-pane", "-o", "cat >> '" + fichier.string() + "'"});
    }
}

bool Tmux::AttendreFinDuProgramme() const
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // ProcessusLance gives -1 when the shell has no child, so the wait ends as soon as the program
    // has exited.
    while (ProcessusLance() > 0) {
        if (std::chrono::steady_clock::now() > limite) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t Tmux::ProcessusLance() const
{
    const std::string shell = Format("#{pane_pid}");
    // The children file lists the child pids of the shell's main thread; only the first one is
    // read.
    std::ifstream enfants("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = -1;
    // If nothing can be read, pid keeps its value of -1.
    enfants >> pid;
    return pid;
}
