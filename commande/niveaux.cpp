#include "commande/niveaux.h"

#include "systeme/erreurs.h"
#include "systeme/nombres.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#ifndef GLOUTO_NIVEAUX_INSTALLES
#error "GLOUTO_NIVEAUX_INSTALLES doit donner le dossier des niveaux installés, relatif au programme"
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DEBUT_NOM = "Niveau";
constexpr std::string_view FIN_NOM = "-ANSI.map";

// Le numéro N d'un nom NiveauN-ANSI.map ; 0 pour tout autre nom.
int NumeroDuNom(std::string_view nom)
{
    if (!nom.starts_with(DEBUT_NOM) || !nom.ends_with(FIN_NOM)) {
        return 0;
    }
    nom.remove_prefix(DEBUT_NOM.size());
    nom.remove_suffix(FIN_NOM.size());
    return LireNumeroDeNiveau(nom);
}

// Le dossier du programme en cours, d'après /proc/self/exe ; vide si le
// système ne le dit pas.
fs::path DossierDuProgramme()
{
    std::error_code erreur;
    const fs::path programme = fs::read_symlink("/proc/self/exe", erreur);
    if (erreur) {
        return {};
    }
    return programme.parent_path();
}

// Les noms des niveaux livrés, dans l'ordre de leurs numéros (le premier est
// le niveau 1) : ils suivent les fichiers de niveaux/ quand ceux-ci changent
// de numéro.
constexpr std::array<std::string_view, 8> NOMS_DES_NIVEAUX{
    "Les \xEElots",
    "Le ch\xE2teau",
    "Les chambres",
    "Le jardin",
    "Le d\xE9"
    "dale",
    "Les galeries",
    "Les m\xE9"
    "andres",
    "La spirale",
};

} // namespace

std::string TitreDuNiveau(int numero)
{
    if (numero < 1 || static_cast<std::size_t>(numero) > NOMS_DES_NIVEAUX.size()) {
        return {};
    }
    return std::string(NOMS_DES_NIVEAUX[static_cast<std::size_t>(numero) - 1]);
}

int LireNumeroDeNiveau(std::string_view texte)
{
    // Des zéros devant, autant qu'on veut : « -n 007 » est le niveau 7.
    const std::size_t zeros = std::min(texte.find_first_not_of('0'), texte.size());
    texte.remove_prefix(zeros);
    std::uint64_t numero = 0;
    return LireNombre(texte, 999'999, numero) ? static_cast<int>(numero) : 0;
}

std::vector<NiveauLivre> NiveauxDuDossier(const std::string& dossier)
{
    std::vector<NiveauLivre> niveaux;
    std::error_code erreur;
    for (fs::directory_iterator it(dossier, erreur), fin; !erreur && it != fin;
         it.increment(erreur)) {
        const int numero = NumeroDuNom(it->path().filename().native());
        if (numero > 0 && !it->is_directory(erreur)) {
            niveaux.push_back(NiveauLivre{.numero = numero, .chemin = it->path().string()});
        }
    }
    // Deux fichiers du même numéro (Niveau3 et Niveau03) : le nom le plus
    // court, sans zéro devant, l'emporte ; l'ordre ne dépend pas du dossier.
    std::sort(niveaux.begin(), niveaux.end(), [](const NiveauLivre& a, const NiveauLivre& b) {
        return std::tuple(a.numero, a.chemin.size(), a.chemin) <
               std::tuple(b.numero, b.chemin.size(), b.chemin);
    });
    const auto doublons =
        std::unique(niveaux.begin(), niveaux.end(), [](const NiveauLivre& a, const NiveauLivre& b) {
            return a.numero == b.numero;
        });
    niveaux.erase(doublons, niveaux.end());
    return niveaux;
}

std::vector<NiveauLivre> NiveauxLivres()
{
    const fs::path ici = DossierDuProgramme();
    if (ici.empty()) {
        return {};
    }
    for (const fs::path& dossier : {ici / "niveaux", ici / GLOUTO_NIVEAUX_INSTALLES}) {
        std::vector<NiveauLivre> niveaux = NiveauxDuDossier(dossier.lexically_normal().string());
        if (!niveaux.empty()) {
            return niveaux;
        }
    }
    return {};
}

const NiveauLivre* TrouverNiveau(const std::vector<NiveauLivre>& niveaux, int numero)
{
    const auto trouve = std::find_if(niveaux.begin(), niveaux.end(),
                                     [numero](const NiveauLivre& n) { return n.numero == numero; });
    return trouve == niveaux.end() ? nullptr : &*trouve;
}

std::string ProblemeDeLecture(const std::string& chemin)
{
    // O_NONBLOCK : ouvrir un tube nommé n'attend pas son écrivain.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return TexteErreur(errno);
    }
    struct stat etat {};
    const bool dossier = ::fstat(fd, &etat) == 0 && S_ISDIR(etat.st_mode);
    ::close(fd);
    return dossier ? TexteErreur(EISDIR) : std::string();
}
