// Les tables telles que le joueur les lit. Les textes sont en Windows-1252,
// comme tous ceux du programme ; la console les écrit dans le jeu de
// caractères de la locale (console/terminal.h, Textes::NOTRES). Chaque ligne
// tient dans COLONNES_MAX colonnes, dans tout jeu de caractères : un nom trop
// long est coupé d'un « … », qui compte pour trois colonnes (« ... » en ASCII).
#pragma once

#include "scores/score.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t COLONNES_MAX = 80;

// Une date (millisecondes depuis 1970) en heure locale, écrite selon
// `format` (strftime) ; « ? » si elle ne se convertit pas.
std::string DateLocale(std::int64_t millisecondes, const char* format);

// Le nom d'une issue dans les tables et les listes (Windows-1252) :
// « victoire », « défaite », « abandon ».
const char* NomDeLIssue(Issue issue);

// L'en-tête « Meilleurs scores », puis une ligne par partie de `table`, dans
// son ordre ; la ligne de `nouvelle`, si elle y est, marquée d'un « > ».
std::string TexteTable(const std::vector<Score>& table, const Score* nouvelle);

// Une partie : rang, points, coups, issue (victoire, défaite, abandon),
// joueur, date et heure locales de sa fin. Une campagne : rang, niveaux
// gagnés, points, coups, joueur, date et heure.
std::string LigneDeTable(std::size_t rang, const Score& score, bool marquee);

// La ligne d'une partie qui n'entre pas dans la table de son niveau : « Votre
// partie arrive 14e sur 37. » (l'ordinal abrégé « 14e », que tout jeu de
// caractères peut écrire).
std::string TexteRang(const Rang& rang);

// La ligne qui dit qu'une partie n'est pas enregistrée, et pourquoi.
std::string TexteNonEnregistre(const std::string& raison);

// La ligne qui dit qu'une partie est enregistrée dans la table du joueur au
// lieu de la table partagée, et pourquoi.
std::string TexteAutreTable(const std::string& raison);

// Un niveau livré, tel que glouto -s le nomme : les cases de son fichier
// installé (leur empreinte), son numéro et son titre (vide s'il n'en a pas).
// Ou la campagne qui commence à ce niveau (l'empreinte de ses niveaux).
struct NiveauNomme {
    std::uint64_t empreinte = 0;
    int numero = 0;
    std::string titre;
    bool campagne = false;
};

// Les tables de glouto -s, dans l'ordre des niveaux : d'abord les niveaux
// livrés (ceux de `livres`), par numéro, chacun sous « Niveau 2 : Les
// chambres » ; puis les autres par nom de fichier, sous « Niveau « mon.map » »
// (« (autre version) » après un nom déjà vu : un niveau retouché a sa propre
// table), la plus récemment jouée d'abord. Chaque niveau a ses parties dans
// l'ordre du classement (MeilleuresParties les range par niveau). Après les
// niveaux, les campagnes : celles de `livres` par numéro de leur premier
// niveau, sous « Campagne depuis le niveau 1 : Les îlots », puis les autres
// (des niveaux qui ont changé depuis), sous « Campagne depuis « Niveau1-ANSI.map »
// (autre version) », la plus récemment jouée d'abord. Un message quand il
// n'y a aucune partie.
std::string TexteDesTables(const std::vector<Score>& parties,
                           const std::vector<NiveauNomme>& livres);
