#include "systeme/erreurs.h"

#include <cerrno>
#include <cstring>

std::string TexteErreur(int erreur)
{
    switch (erreur) {
    case ENOENT:
        return "fichier ou dossier absent";
    case EACCES:
        return "permission refus\xE9"
               "e";
    case EISDIR:
        return "c'est un dossier";
    case ENOTDIR:
        return "un des dossiers du chemin n'en est pas un";
    case ELOOP:
        // Les fichiers des scores et des parties s'ouvrent sans suivre de
        // lien (O_NOFOLLOW) : un lien y est refusé par ELOOP.
        return "un lien symbolique, refus\xE9, ou trop de liens";
    case ENOSPC:
        return "disque plein";
    case EDQUOT:
        return "quota d\xE9pass\xE9";
    case EROFS:
        return "syst\xE8me de fichiers en lecture seule";
    case EFBIG:
        return "fichier trop grand";
    default:
        return std::strerror(erreur);
    }
}
