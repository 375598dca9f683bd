#include "systeme/lecture.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

int LireTout(int fd, std::size_t borne, std::string& contenu)
{
    contenu.clear();
    char tampon[65536];
    while (contenu.size() < borne) {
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
