// Ce que les couches partagent : les raisons d'erreur en français, les
// nombres lus partout de la même façon.
#include "systeme/erreurs.h"
#include "systeme/nombres.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Chaque raison que le jeu dit lui-même, en Windows-1252 ; une autre vient
// de strerror.
TEST(TexteErreur, RaisonsEnFrancais)
{
    const std::pair<int, std::string> cas[] = {
        {ENOENT, "fichier ou dossier absent"},
        {EACCES, "permission refus\xE9"
                 "e"},
        {EISDIR, "c'est un dossier"},
        {ENOTDIR, "un des dossiers du chemin n'en est pas un"},
        {ELOOP, "un lien symbolique, refus\xE9, ou trop de liens"},
        {ENOSPC, "disque plein"},
        {EDQUOT, "quota d\xE9pass\xE9"},
        {EROFS, "syst\xE8me de fichiers en lecture seule"},
        {EFBIG, "fichier trop grand"},
        {EBADF, std::strerror(EBADF)},
    };
    for (const auto& [erreur, texte] : cas) {
        EXPECT_EQ(TexteErreur(erreur), texte) << erreur;
    }
}

// Des chiffres seuls, des zéros devant admis, 20 au plus, au plus le maximum ;
// refusé, le nombre reste tel qu'il était.
TEST(LireNombre, ChiffresSeulsJusquAuMaximum)
{
    const struct {
        const char* texte;
        std::uint64_t maximum;
        bool lu;
        std::uint64_t nombre;
    } cas[] = {
        {"0", 0, true, 0},
        {"007", 10, true, 7},
        {"4294967295", 4294967295U, true, 4294967295U},
        {"4294967296", 4294967295U, false, 99},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 99},
        {"000000000000000000001", 10, false, 99},
        {"", 10, false, 99},
        {"+1", 10, false, 99},
        {"-1", 10, false, 99},
        {" 1", 10, false, 99},
        {"1 ", 10, false, 99},
        {"1e3", 10000, false, 99},
    };
    for (const auto& c : cas) {
        std::uint64_t nombre = 99;
        EXPECT_EQ(LireNombre(c.texte, c.maximum, nombre), c.lu) << '"' << c.texte << '"';
        EXPECT_EQ(nombre, c.nombre) << '"' << c.texte << '"';
    }
}

} // namespace
