// Une partie enregistrée et le classement des meilleures parties d'un niveau.
#pragma once

#include "plateau/carte.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

// Les meilleures parties gardées pour chaque niveau.
inline constexpr std::size_t TAILLE_TABLE = 10;
// Les niveaux dont le fichier garde la table : les derniers joués.
inline constexpr std::size_t NIVEAUX_MAX = 200;

// Comment une partie a fini : la dernière pastille mangée, Glouto pris par
// un fantôme, ou le joueur parti (Q, fin de l'entrée) pendant la partie.
enum class Issue : unsigned char { VICTOIRE, DEFAITE, ABANDON };

// Une partie finie sur son verdict, telle que la table la garde : un niveau,
// ou une campagne (les niveaux livrés joués à la suite, le score reporté de
// l'un à l'autre), qui a sa table à elle.
struct Score {
    std::string joueur; // nom de connexion du joueur
    // Nom du fichier du niveau, sans ses dossiers ; d'une campagne, celui de
    // son premier niveau.
    std::string niveau;
    // Empreinte des 1638 cases du niveau chargé ; d'une campagne, celle de
    // ses niveaux (EmpreinteCampagne).
    std::uint64_t empreinte = 0;
    std::int32_t points = 0; // d'une campagne, le total de ses niveaux
    std::int32_t coups = 0;  // lettres jouées
    bool campagne = false;
    std::int32_t niveaux = 0; // d'une campagne : les niveaux gagnés
    Issue issue = Issue::DEFAITE;
    std::int64_t dateMs = 0; // fin de la partie, en millisecondes depuis 1970 (UTC)
    std::int32_t numero = 0; // processus qui l'a jouée : deux parties ne se confondent pas

    // La seule définition de « la même partie », que suivent la lecture du
    // fichier (une ligne en double, laissée par une compaction interrompue,
    // n'est lue qu'une fois), le classement et la partie marquée dans sa
    // table : le niveau, la fin à la milliseconde, le processus, les points,
    // les coups et l'issue. Les noms du joueur et du niveau n'en sont pas :
    // le fichier les coupe à leurs bornes, la partie en mémoire peut les
    // avoir plus longs. Une campagne y ajoute sa sorte et ses niveaux gagnés.
    friend auto Identite(const Score& s)
    {
        return std::make_tuple(s.empreinte, s.dateMs, s.numero, s.points, s.coups, s.issue,
                               s.campagne, s.niveaux);
    }
    friend bool operator==(const Score& a, const Score& b) { return Identite(a) == Identite(b); }
};

// Empreinte FNV-1a 64 bits des cases d'une grille, rangée par rangée : un
// niveau retouché a une autre empreinte, donc une table à lui.
std::uint64_t EmpreinteGrille(const Grille& grille);

// Empreinte FNV-1a 64 bits d'une campagne : le mot « campagne », puis les
// empreintes de ses niveaux dans l'ordre où elle les joue, octet de poids
// faible d'abord (la même sur toute machine). Un niveau retouché, ajouté ou
// retiré lui donne une autre table.
std::uint64_t EmpreinteCampagne(const std::vector<std::uint64_t>& niveaux);

// Vrai quand la partie a passe devant b : plus de points, puis moins de
// coups, puis la plus ancienne (à la milliseconde) ; à égalité, un ordre fixe
// sur le reste de leur identité, pour que le classement ne dépende pas de
// l'ordre de lecture (deux parties dont aucune ne passe devant l'autre sont
// la même).
// Une victoire, une défaite ou un abandon se classent de même, par leurs
// points.
bool PasseDevant(const Score& a, const Score& b);

// La table d'un niveau : ses TAILLE_TABLE meilleures parties parmi `scores`,
// dans l'ordre du classement.
std::vector<Score> TableDuNiveau(const std::vector<Score>& scores, std::uint64_t empreinte);

// La place d'une partie parmi toutes celles de son niveau dans `scores`
// (elle comprise), dans l'ordre du classement : `place` à partir de 1, `sur`
// le nombre de parties ; place 0 si elle n'y est pas.
struct Rang {
    std::size_t place = 0;
    std::size_t sur = 0;
};
Rang RangDansSonNiveau(const std::vector<Score>& scores, const Score& partie);

// Les tables de tous les niveaux : les parties qui restent dans la table de
// leur niveau, groupées par niveau (le niveau de la meilleure partie
// d'abord), chaque groupe dans l'ordre du classement.
std::vector<Score> MeilleuresParties(const std::vector<Score>& scores);

// Ce que garde le fichier quand il est réécrit : les tables des NIVEAUX_MAX
// niveaux joués le plus récemment, comme MeilleuresParties les range.
std::vector<Score> PartiesGardees(const std::vector<Score>& scores);

// Le nom de fichier seul d'un chemin de niveau.
std::string NomDuNiveau(const std::string& chemin);
