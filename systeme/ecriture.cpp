#include "systeme/ecriture.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

bool EcrireTout(int fd, std::string_view octets)
{
    std::size_t fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + fait, octets.size() - fait);
        if (n > 0) {
            fait += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue; // interrompu avant d'écrire : on recommence
        } else {
            return false; // refusé, ou plus rien ne passe (write rend 0)
        }
    }
    return true;
}
