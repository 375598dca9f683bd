#include "console/zone_texte.h"

#include <algorithm>
#include <cstring>

namespace {

// La première ligne reste entière dans un texte raccourci si elle n'est pas
// plus longue que ceci (le score l'est toujours bien moins).
constexpr std::size_t TETE_MAX = 256; // (sans saut de ligne, find rend npos, plus grand)

// Le début de la ligne (après le '\n' qui la précède) qui finit en `fin`.
std::size_t DebutDeLigne(std::string_view texte, std::size_t fin)
{
    const void* saut = fin == 0 ? nullptr : ::memrchr(texte.data(), '\n', fin);
    return saut == nullptr
               ? 0
               : static_cast<std::size_t>(static_cast<const char*>(saut) - texte.data()) + 1;
}

} // namespace

std::vector<std::string_view> DernieresLignes(std::string_view texte, std::size_t largeur,
                                              std::size_t hauteur)
{
    largeur = std::max<std::size_t>(largeur, 1);
    // Les lignes se prennent à rebours, de la fin vers le début, jusqu'à en
    // avoir assez.
    std::vector<std::string_view> lignes;
    std::size_t fin = texte.size();
    bool derniere = true;
    while (lignes.size() < hauteur) {
        const std::size_t debut = DebutDeLigne(texte, fin);
        const std::size_t longueur = fin - debut;
        // La ligne du curseur a toujours un morceau de moins que `largeur`,
        // vide s'il le faut ; une ligne finie par '\n' n'a que des morceaux
        // pleins, sauf le dernier (une ligne vide en est un).
        std::size_t morceaux = derniere
                                   ? longueur / largeur + 1
                                   : std::max<std::size_t>((longueur + largeur - 1) / largeur, 1);
        while (morceaux > 0 && lignes.size() < hauteur) {
            --morceaux;
            const std::size_t d = morceaux * largeur;
            lignes.push_back(texte.substr(debut + d, std::min(largeur, longueur - d)));
        }
        if (debut == 0) {
            break;
        }
        fin = debut - 1;
        derniere = false;
    }
    std::reverse(lignes.begin(), lignes.end());
    return lignes;
}

std::string TexteApresTouche(std::string_view texte, std::size_t derniereTouche)
{
    const std::size_t k = std::min(derniereTouche, texte.size());
    std::string apres(texte.substr(k));
    if (k > 0 && texte[k - 1] != '\n' && !apres.starts_with('\n')) {
        apres.insert(0, 1, '\n');
    }
    return apres;
}

std::string TexteEcranFinal(std::string_view image, std::string_view texte,
                            std::size_t derniereTouche, std::size_t largeur, std::size_t hauteur)
{
    const std::size_t k = std::min(derniereTouche, texte.size());
    std::string complet(texte.substr(0, k));
    complet += TexteApresTouche(texte, k);
    std::vector<std::string_view> lignes = DernieresLignes(complet, largeur, complet.size() + 1);
    if (lignes.size() > hauteur) {
        // Le score d'abord, puis ce qui précède le verdict de plus près.
        const std::size_t tete = complet.find('\n');
        const std::size_t lignesTete =
            tete > TETE_MAX ? 0
                            : std::max<std::size_t>(
                                  (tete + largeur - 1) / std::max<std::size_t>(largeur, 1), 1);
        const std::size_t garde = hauteur > lignesTete ? hauteur - lignesTete : hauteur;
        const auto debutFin = static_cast<std::ptrdiff_t>(lignes.size() - garde);
        const auto finTete = static_cast<std::ptrdiff_t>(hauteur > lignesTete ? lignesTete : 0);
        lignes.erase(lignes.begin() + finTete, lignes.begin() + debutFin);
    }
    std::string ecran(image);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        if (i + 1 < lignes.size() || !lignes[i].empty()) {
            ecran.append(lignes[i]);
            ecran += '\n';
        }
    }
    return ecran;
}

Coupe CoupeDuTexte(std::string_view texte, std::size_t largeur, std::size_t hauteur)
{
    const std::size_t tete = texte.find('\n');
    const std::size_t debut = tete > TETE_MAX ? 0 : tete + 1;
    const std::vector<std::string_view> lignes =
        DernieresLignes(texte.substr(debut), largeur, hauteur);
    return {debut, static_cast<std::size_t>(lignes.front().data() - texte.data())};
}

std::vector<std::string> MessageTaille(std::size_t largeur, std::size_t hauteur)
{
    // Du plus complet au plus court ; le premier qui tient, coupé aux blancs.
    static const char* const MESSAGES[] = {
        "Terminal trop petit : il faut 78\xD7"
        "23 au moins. Q pour quitter.",
        "Il faut 78\xD7"
        "23. Q pour quitter.",
        "78\xD7"
        "23, Q quitte",
    };
    for (const char* message : MESSAGES) {
        std::vector<std::string> lignes(1);
        const std::string_view texte = message;
        bool tient = true;
        for (std::size_t i = 0; i < texte.size() && tient;) {
            const std::size_t blanc = std::min(texte.find(' ', i), texte.size());
            const std::string_view mot = texte.substr(i, blanc - i);
            std::string& ligne = lignes.back();
            if (ligne.empty() || ligne.size() + 1 + mot.size() <= largeur) {
                ligne += ligne.empty() ? "" : " ";
                ligne += mot;
            } else {
                lignes.emplace_back(mot);
            }
            tient = lignes.back().size() <= largeur && lignes.size() <= hauteur;
            i = blanc + 1;
        }
        if (tient) {
            return lignes;
        }
    }
    return {std::string("78\xD7"
                        "23")
                .substr(0, largeur)};
}
