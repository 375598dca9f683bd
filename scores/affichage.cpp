#include "scores/affichage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <tuple>

namespace {

// « … » en Windows-1252 : une colonne, trois une fois translittéré.
constexpr char POINTS_DE_SUSPENSION = '\x85';
constexpr std::size_t LARGEUR_SUSPENSION = 3;
// Les noms des joueurs occupent au moins cette largeur : les dates s'alignent.
constexpr std::size_t LARGEUR_JOUEUR = 12;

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

// Un nom en ASCII coupé pour tenir dans `colonnes`, « … » compté pour trois.
std::string Couper(const std::string& nom, std::size_t colonnes)
{
    if (nom.size() <= colonnes) {
        return nom;
    }
    return nom.substr(0, colonnes - LARGEUR_SUSPENSION) + POINTS_DE_SUSPENSION;
}

// La date et l'heure locales, « jj/mm/aaaa hh:mm ».
std::string Date(std::int64_t millisecondes)
{
    return DateLocale(millisecondes, "%d/%m/%Y %H:%M");
}

// Le singulier sous 2, comme on le dit en français (« 1 coup », « 0 point »).
const char* Accorde(std::int64_t n, const char* singulier, const char* pluriel)
{
    return n < 2 ? singulier : pluriel;
}

// Ce qui nomme une table de glouto -s, et son rang dans la liste.
struct EnTete {
    std::size_t debut = 0; // ses parties dans la liste
    std::size_t fin = 0;
    bool campagne = false;
    const NiveauNomme* livre = nullptr;
    std::string nom;
    std::int64_t derniere = 0; // la partie la plus récente
};

bool AvantEnTete(const EnTete& a, const EnTete& b)
{
    const bool autreA = a.livre == nullptr;
    const bool autreB = b.livre == nullptr;
    const int numeroA = autreA ? 0 : a.livre->numero;
    const int numeroB = autreB ? 0 : b.livre->numero;
    // Les niveaux, puis les campagnes ; la plus récente d'abord.
    return std::tie(a.campagne, autreA, numeroA, a.nom, b.derniere) <
           std::tie(b.campagne, autreB, numeroB, b.nom, a.derniere);
}

// Le début de la ligne d'une campagne, jusqu'au joueur.
std::string DebutDeCampagne(std::size_t rang, const Score& score, bool marquee)
{
    char debut[160];
    std::snprintf(debut, sizeof debut, "%s%2zu. %3d %-7s %7d %-6s %5d %-5s  ", marquee ? ">" : " ",
                  rang, score.niveaux, Accorde(score.niveaux, "niveau", "niveaux"), score.points,
                  Accorde(score.points, "point", "points"), score.coups,
                  Accorde(score.coups, "coup", "coups"));
    return debut;
}

} // namespace

std::string DateLocale(std::int64_t millisecondes, const char* format)
{
    const auto t = static_cast<std::time_t>(millisecondes / 1000);
    std::tm local{};
    char texte[64] = "?";
    if (::localtime_r(&t, &local) != nullptr) {
        std::strftime(texte, sizeof texte, format, &local);
    }
    return texte;
}

const char* NomDeLIssue(Issue issue)
{
    switch (issue) {
    case Issue::VICTOIRE:
        return "victoire";
    case Issue::DEFAITE:
        return "d\xE9"
               "faite";
    case Issue::ABANDON:
        break;
    }
    return "abandon";
}

std::string LigneDeTable(std::size_t rang, const Score& score, bool marquee)
{
    char debut[128];
    std::snprintf(debut, sizeof debut, "%s%2zu. %5d %-6s %5d %-5s  %-8s  ", marquee ? ">" : " ",
                  rang, score.points, Accorde(score.points, "point", "points"), score.coups,
                  Accorde(score.coups, "coup", "coups"), NomDeLIssue(score.issue));
    const std::string date = Date(score.dateMs);
    const std::string prefixe = score.campagne ? DebutDeCampagne(rang, score, marquee) : debut;
    // Ce que le nom peut prendre : le reste de la ligne, au moins sa largeur
    // (le préfixe le plus long, 10 chiffres de coups, en laisse 16).
    const std::size_t occupe = prefixe.size() + 2 + date.size();
    const std::size_t place =
        occupe + LARGEUR_JOUEUR <= COLONNES_MAX ? COLONNES_MAX - occupe : LARGEUR_JOUEUR;
    std::string joueur = Couper(Montrable(score.joueur), place);
    // Un nom coupé finit par « … », trois colonnes pour un octet.
    const std::size_t colonnes =
        joueur.size() + (joueur.ends_with(POINTS_DE_SUSPENSION) ? LARGEUR_SUSPENSION - 1 : 0);
    if (colonnes < LARGEUR_JOUEUR) {
        joueur.append(LARGEUR_JOUEUR - colonnes, ' ');
    }
    return prefixe + joueur + "  " + date + "\n";
}

std::string TexteTable(const std::vector<Score>& table, const Score* nouvelle)
{
    std::string texte = "Meilleurs scores\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
        texte += LigneDeTable(i + 1, table[i], nouvelle != nullptr && table[i] == *nouvelle);
    }
    return texte;
}

std::string TexteRang(const Rang& rang)
{
    return "Votre partie arrive " + std::to_string(rang.place) + "e sur " +
           std::to_string(rang.sur) + ".\n";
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

std::string TexteDesTables(const std::vector<Score>& parties,
                           const std::vector<NiveauNomme>& livres)
{
    if (parties.empty()) {
        return "Aucune partie enregistr\xE9"
               "e.\n";
    }
    std::vector<EnTete> tables;
    for (std::size_t debut = 0; debut < parties.size();) {
        EnTete t;
        t.debut = debut;
        t.fin = debut;
        while (t.fin < parties.size() && parties[t.fin].empreinte == parties[debut].empreinte) {
            t.derniere = std::max(t.derniere, parties[t.fin].dateMs);
            ++t.fin;
        }
        t.campagne = parties[debut].campagne;
        const auto livre = std::find_if(livres.begin(), livres.end(), [&](const NiveauNomme& n) {
            return n.empreinte == parties[debut].empreinte && n.campagne == t.campagne;
        });
        t.livre = livre != livres.end() ? &*livre : nullptr;
        t.nom = Montrable(parties[debut].niveau);
        tables.push_back(t);
        debut = t.fin;
    }
    std::sort(tables.begin(), tables.end(), AvantEnTete);

    std::string texte;
    const std::string* nomPrecedent = nullptr;
    for (const EnTete& t : tables) {
        if (!texte.empty()) {
            texte += "\n";
        }
        if (t.campagne) {
            // Une campagne ne joue que des niveaux livrés : inconnue, ses
            // niveaux ont changé depuis.
            const std::string_view debut = "Campagne depuis ";
            texte += debut;
            if (t.livre != nullptr) {
                texte += "le niveau " + std::to_string(t.livre->numero);
                texte += t.livre->titre.empty() ? "" : " : " + t.livre->titre;
            } else {
                const std::string_view suite = " \xBB (autre version)";
                texte += "\xAB ";
                texte += Couper(t.nom, COLONNES_MAX - debut.size() - 2 - suite.size());
                texte += suite;
            }
        } else if (t.livre != nullptr) {
            texte += "Niveau " + std::to_string(t.livre->numero);
            texte += t.livre->titre.empty() ? "" : " : " + t.livre->titre;
        } else {
            const bool dejaVu = nomPrecedent != nullptr && *nomPrecedent == t.nom;
            const std::string suite = dejaVu ? " (autre version)" : "";
            const std::string_view debut = "Niveau \xAB ";
            const std::string_view fin = " \xBB";
            texte += debut;
            texte += Couper(t.nom, COLONNES_MAX - debut.size() - fin.size() - suite.size());
            texte += fin;
            texte += suite;
            nomPrecedent = &t.nom;
        }
        texte += "\n";
        for (std::size_t i = t.debut; i < t.fin; ++i) {
            texte += LigneDeTable(i - t.debut + 1, parties[i], false);
        }
    }
    return texte;
}
