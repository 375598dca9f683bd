/*
 * Finds and opens the score files, and manages the process's group and standard descriptors. The
 * shared file is opened only when the effective group differs from the real one, and must be
 * opened before QuitterGroupe drops that group for good. The player's own file sits under a state
 * directory taken from XDG_STATE_HOME, HOME or the account database. Its missing directories are
 * created with mode 0700 only when a game is being recorded.
 */
#include "scores/emplacement.h"

#include "systeme/erreurs.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef GLOUTO_SCORES_PARTAGES
#error "GLOUTO_SCORES_PARTAGES doit donner le dossier des scores partagés"
#endif

namespace {

// Une variable d'environnement, vide si elle n'existe pas.
std::string Variable(const char* nom)
{
    const char* valeur = std::getenv(nom);
    return valeur == nullptr ? std::string() : std::string(valeur);
}

} // namespace

bool CreerDossiersPrives(const std::string& dossier)
{
    // Starting the search at 1 skips the leading slash, so for "/a/b" the prefixes tried are "/a"
    // then "/a/b"; the final npos makes substr take the whole path.
    std::size_t fin = 1;
    for (;;) {
        fin = dossier.find('/', fin);
        const std::string partie = dossier.substr(0, fin);
        if (::mkdir(partie.c_str(), 0700) != 0) {
            // Saved before stat, which may overwrite errno; an existing entry passes only if stat
            // shows it is a directory.
            const int erreur = errno;
            struct stat etat {};
            if (erreur != EEXIST || ::stat(partie.c_str(), &etat) != 0) {
                errno = erreur;
                return false;
            }
            if (!S_ISDIR(etat.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
        }
        if (fin == std::string::npos) {
            return true;
        }
        ++fin;
    }
}

bool OccuperFluxStandard()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // An open descriptor, or any failure other than EBADF, is left alone.
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // Les descripteurs plus petits sont pris : open rend celui-ci.
        const int nul = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        // Any other result means the slot was not filled, so the descriptor just opened is
        // released and the call fails.
        if (nul != fd) {
            if (nul >= 0) {
                ::close(nul);
            }
            return false;
        }
    }
    return true;
}

FichierScores OuvrirScoresPartages()
{
    if (::getegid() == ::getgid()) {
        return {};
    }
    return OuvrirFichierScores(std::string(GLOUTO_SCORES_PARTAGES) + "/scores", true, false);
}

bool QuitterGroupe()
{
    const gid_t groupe = ::getgid();
    if (::setresgid(groupe, groupe, groupe) != 0) {
        return false;
    }
    gid_t reel = 0;
    gid_t effectif = 0;
    gid_t sauvegarde = 0;
    // Reads the three groups back, so success is reported only if all of them equal the real
    // group.
    return ::getresgid(&reel, &effectif, &sauvegarde) == 0 && reel == groupe &&
           effectif == groupe && sauvegarde == groupe;
}

std::string DossierDuJoueur()
{
    std::string base = Variable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME falls back to HOME, then to the account database entry
    // for the real uid.
    if (base.empty() || base[0] != '/') {
        std::string maison = Variable("HOME");
        if (maison.empty() || maison[0] != '/') {
            const passwd* compte = ::getpwuid(::getuid());
            maison = compte != nullptr && compte->pw_dir != nullptr ? compte->pw_dir : "";
        }
        if (maison.empty() || maison[0] != '/') {
            return {};
        }
        base = maison + "/.local/state";
    }
    // Trailing slashes are dropped, so "/x/state//" gives "/x/state/glouto".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/glouto";
}

std::string CheminScoresJoueur()
{
    const std::string dossier = DossierDuJoueur();
    return dossier.empty() ? dossier : dossier + "/scores";
}

FichierScores OuvrirScoresJoueur(bool enregistrer)
{
    const std::string chemin = CheminScoresJoueur();
    if (chemin.empty()) {
        FichierScores fichier;
        fichier.raison = "aucun dossier personnel (HOME)";
        return fichier;
    }
    if (enregistrer) {
        const std::string dossier = chemin.substr(0, chemin.rfind('/'));
        if (!CreerDossiersPrives(dossier)) {
            FichierScores fichier;
            fichier.chemin = chemin;
            // This errno is the one CreerDossiersPrives restored or set.
            fichier.raison = dossier + " : " + TexteErreur(errno);
            return fichier;
        }
    }
    return OuvrirFichierScores(chemin, enregistrer, enregistrer);
}

std::string NomDuJoueur()
{
    const passwd* compte = ::getpwuid(::getuid());
    if (compte != nullptr && compte->pw_name != nullptr && compte->pw_name[0] != '\0') {
        return compte->pw_name;
    }
    return std::to_string(::getuid());
}
