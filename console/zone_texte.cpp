#include "console/zone_texte.h"

std::vector<std::string_view> DernieresLignes(std::string_view texte, std::size_t largeur,
                                              std::size_t hauteur)
{
    std::vector<std::string_view> lignes;
    std::size_t debut = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] == '\n') {
            lignes.push_back(texte.substr(debut, i - debut));
            debut = i + 1;
        } else if (i - debut == largeur) {
            lignes.push_back(texte.substr(debut, largeur));
            debut = i;
        }
    }
    const std::string_view derniere = texte.substr(debut);
    if (derniere.size() == largeur && largeur > 0) {
        lignes.push_back(derniere);
        lignes.emplace_back();
    } else {
        lignes.push_back(derniere);
    }
    if (lignes.size() > hauteur) {
        lignes.erase(lignes.begin(), lignes.end() - static_cast<std::ptrdiff_t>(hauteur));
    }
    return lignes;
}

std::string TexteEcranFinal(std::string_view image, std::string_view texte,
                            std::size_t derniereTouche, std::size_t largeur, std::size_t hauteur)
{
    std::string complet(texte);
    const std::size_t k = derniereTouche < texte.size() ? derniereTouche : texte.size();
    if (k > 0 && texte[k - 1] != '\n' && (k == texte.size() || texte[k] != '\n')) {
        complet.insert(k, 1, '\n');
    }
    std::string ecran(image);
    const std::vector<std::string_view> lignes = DernieresLignes(complet, largeur, hauteur);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        if (i + 1 < lignes.size() || !lignes[i].empty()) {
            ecran.append(lignes[i]);
            ecran += '\n';
        }
    }
    return ecran;
}
