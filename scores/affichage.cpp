#include "scores/affichage.h"

#include <cstdio>
#include <ctime>

namespace {

// Un nom lu dans le fichier, montré sans risque : tout octet hors de l'ASCII
// imprimable devient « ? ».
std::string Montrable(const std::string& nom)
{
    std::string montre;
    for (const char c : nom) {
        montre += c >= ' ' && c <= '~' ? c : '?';
    }
    return montre;
}

// La date et l'heure locales, « jj/mm/aaaa hh:mm ».
std::string Date(std::int64_t secondes)
{
    const auto t = static_cast<std::time_t>(secondes);
    std::tm local{};
    char texte[64] = "?";
    if (::localtime_r(&t, &local) != nullptr) {
        std::strftime(texte, sizeof texte, "%d/%m/%Y %H:%M", &local);
    }
    return texte;
}

} // namespace

std::string LigneDeTable(std::size_t rang, const Score& score, bool marquee)
{
    char debut[96];
    std::snprintf(debut, sizeof debut, "%s%2zu. %5d points %5d coups  %s  ", marquee ? ">" : " ",
                  rang, score.points, score.coups,
                  score.gagne ? "victoire"
                              : "d\xE9"
                                "faite ");
    std::string joueur = Montrable(score.joueur);
    if (joueur.size() < 12) {
        joueur.resize(12, ' ');
    }
    return debut + joueur + "  " + Date(score.date) + "\n";
}

std::string TexteTable(const std::vector<Score>& table, const Score* nouvelle)
{
    std::string texte = "Meilleurs scores\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
        texte += LigneDeTable(i + 1, table[i], nouvelle != nullptr && table[i] == *nouvelle);
    }
    return texte;
}

std::string TexteNonEnregistre(const std::string& raison)
{
    return "Score non enregistr\xE9 : " + raison + "\n";
}

std::string TexteAutreTable(const std::string& raison)
{
    return "Score enregistr\xE9 dans votre table, pas dans la table partag\xE9"
           "e : " +
           raison + "\n";
}

std::string TexteDesTables(const std::vector<Score>& parties)
{
    if (parties.empty()) {
        return "Aucune partie enregistr\xE9"
               "e.\n";
    }
    std::string texte;
    std::size_t debut = 0;
    while (debut < parties.size()) {
        std::size_t fin = debut;
        while (fin < parties.size() && parties[fin].empreinte == parties[debut].empreinte) {
            ++fin;
        }
        char empreinte[24];
        std::snprintf(empreinte, sizeof empreinte, "%016llx",
                      static_cast<unsigned long long>(parties[debut].empreinte));
        if (debut > 0) {
            texte += "\n";
        }
        texte += "Niveau " + Montrable(parties[debut].niveau) + " (" + empreinte + ")\n";
        texte += TexteTable({parties.begin() + static_cast<std::ptrdiff_t>(debut),
                             parties.begin() + static_cast<std::ptrdiff_t>(fin)},
                            nullptr);
        debut = fin;
    }
    return texte;
}
