/*
 * Reads whole files in two steps: OuvrirSansAttendre opens with O_NONBLOCK so a named pipe without
 * a peer does not block, then clears that flag; LireTout then reads blocking until end of file or
 * the bound.
 */
#include "systeme/lecture.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int LireTout(int fd, std::size_t borne, std::string& contenu)
{
    contenu.clear();
    char tampon[65536];
    while (contenu.size() < borne) {
        // Each read asks only for what remains under the bound, so `contenu` never grows past
        // `borne`.
        const ssize_t n = ::read(fd, tampon, std::min(sizeof tampon, borne - contenu.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            break;
        }
        contenu.append(tampon, static_cast<std::size_t>(n));
    }
    return 0;
}

int OuvrirSansAttendre(const char* chemin, int drapeaux, unsigned mode)
{
    const int fd = ::open(chemin, drapeaux | O_NONBLOCK, static_cast<mode_t>(mode));
    if (fd >= 0) {
        const int etat = ::fcntl(fd, F_GETFL);
        if (etat == -1 || ::fcntl(fd, F_SETFL, etat & ~O_NONBLOCK) == -1) {
            const int erreur = errno;
            ::close(fd);
            errno = erreur;
            return -1;
        }
    }
    return fd;
}
