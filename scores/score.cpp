/*
 * Fingerprints levels and campaigns with FNV-1a 64 bits and ranks finished games. PasseDevant is
 * the one ordering: TableDuNiveau, RangDansSonNiveau and MeilleuresParties sort or count with it,
 * so a table and a rank agree. PartiesGardees narrows the games to the most recently played
 * levels, then MeilleuresParties keeps at most TAILLE_TABLE per level.
 */
#include "scores/score.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

std::uint64_t EmpreinteGrille(const Grille& grille)
{
    // FNV-1a 64-bit offset basis; each cell byte is XORed in, then multiplied by the FNV prime.
    std::uint64_t empreinte = 0xcbf29ce484222325ULL;
    for (const Rangee& rangee : grille) {
        for (const Case c : rangee) {
            empreinte ^= static_cast<unsigned char>(c);
            empreinte *= 0x100000001b3ULL;
        }
    }
    return empreinte;
}

std::uint64_t EmpreinteCampagne(const std::vector<std::uint64_t>& niveaux)
{
    std::uint64_t empreinte = 0xcbf29ce484222325ULL;
    const auto ajouter = [&empreinte](unsigned char octet) {
        empreinte ^= octet;
        empreinte *= 0x100000001b3ULL;
    };
    // Hashes the word first, then each level fingerprint as 8 bytes, lowest first, so the result
    // does not depend on the machine's byte order.
    for (const char c : std::string_view("campagne")) {
        ajouter(static_cast<unsigned char>(c));
    }
    for (std::uint64_t niveau : niveaux) {
        for (int i = 0; i < 8; ++i) {
            ajouter(static_cast<unsigned char>(niveau & 0xFFU));
            niveau >>= 8U;
        }
    }
    return empreinte;
}

bool PasseDevant(const Score& a, const Score& b)
{
    // Once points tie, fewer moves come first, then the older end date, compared together as a
    // tuple.
    const auto ordre = [](const Score& s) { return std::tie(s.coups, s.dateMs); };
    if (a.points != b.points) {
        return a.points > b.points;
    }
    if (ordre(a) != ordre(b)) {
        return ordre(a) < ordre(b);
    }
    // Reached only when points, moves and date all tie; the full identity keeps the order strict,
    // so two games are unordered only if equal.
    return Identite(a) < Identite(b);
}

Rang RangDansSonNiveau(const std::vector<Score>& scores, const Score& partie)
{
    Rang rang;
    bool trouvee = false;
    std::size_t devant = 0;
    for (const Score& s : scores) {
        if (s.empreinte != partie.empreinte) {
            continue;
        }
        ++rang.sur;
        trouvee = trouvee || s == partie;
        // Counts games of the same level ranked ahead; the game itself never counts because
        // PasseDevant is strict. With 3 ahead, the place is 4.
        devant += PasseDevant(s, partie) ? 1 : 0;
    }
    rang.place = trouvee ? devant + 1 : 0;
    return rang;
}

std::vector<Score> TableDuNiveau(const std::vector<Score>& scores, std::uint64_t empreinte)
{
    std::vector<Score> table;
    for (const Score& s : scores) {
        if (s.empreinte == empreinte) {
            table.push_back(s);
        }
    }
    std::sort(table.begin(), table.end(), PasseDevant);
    if (table.size() > TAILLE_TABLE) {
        table.resize(TAILLE_TABLE);
    }
    return table;
}

std::vector<Score> MeilleuresParties(const std::vector<Score>& scores)
{
    std::vector<Score> tries(scores);
    std::sort(tries.begin(), tries.end(), PasseDevant);
    // Dans l'ordre du classement, chaque partie prend la place suivante de la
    // table de son niveau ; le rang d'un niveau est celui de sa meilleure.
    std::map<std::uint64_t, std::pair<std::size_t, std::size_t>> niveaux; // rang, places prises
    std::vector<std::pair<std::size_t, Score>> gardees;
    for (Score& s : tries) {
        // Levels get ranks in order of first appearance in the best-first list, so the level of
        // the overall best game gets 0. Once a level holds TAILLE_TABLE games, its later games are
        // dropped.
        const auto niveau = niveaux.try_emplace(s.empreinte, niveaux.size(), 0).first;
        if (niveau->second.second < TAILLE_TABLE) {
            ++niveau->second.second;
            gardees.emplace_back(niveau->second.first, std::move(s));
        }
    }
    // Stable, so each level's group keeps its ranking order.
    std::stable_sort(gardees.begin(), gardees.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Score> resultat;
    resultat.reserve(gardees.size());
    for (auto& g : gardees) {
        resultat.push_back(std::move(g.second));
    }
    return resultat;
}

std::vector<Score> PartiesGardees(const std::vector<Score>& scores)
{
    std::map<std::uint64_t, std::int64_t> derniere;
    for (const Score& s : scores) {
        // Latest end date per level fingerprint; this decides which levels count as recently
        // played.
        const auto [place, nouveau] = derniere.try_emplace(s.empreinte, s.dateMs);
        if (!nouveau) {
            place->second = std::max(place->second, s.dateMs);
        }
    }
    if (derniere.size() <= NIVEAUX_MAX) {
        return MeilleuresParties(scores);
    }
    std::vector<std::pair<std::int64_t, std::uint64_t>> recents;
    recents.reserve(derniere.size());
    for (const auto& [empreinte, date] : derniere) {
        recents.emplace_back(date, empreinte);
    }
    // Newest first; after keeping NIVEAUX_MAX levels, re-sorted by fingerprint so lower_bound can
    // find each game's level. With 205 levels, the 5 whose last game is oldest are dropped with
    // all their games.
    std::sort(recents.begin(), recents.end(), std::greater<>());
    recents.resize(NIVEAUX_MAX);
    std::sort(recents.begin(), recents.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<Score> retenues;
    for (const Score& s : scores) {
        const auto trouve = std::lower_bound(
            recents.begin(), recents.end(), s.empreinte,
            [](const auto& r, std::uint64_t empreinte) { return r.second < empreinte; });
        if (trouve != recents.end() && trouve->second == s.empreinte) {
            retenues.push_back(s);
        }
    }
    return MeilleuresParties(retenues);
}

std::string NomDuNiveau(const std::string& chemin)
{
    const std::size_t barre = chemin.find_last_of('/');
    // With no slash, the path is already a bare name.
    return barre == std::string::npos ? chemin : chemin.substr(barre + 1);
}
