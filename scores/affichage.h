// Les tables telles que le joueur les lit. Les textes sont en Windows-1252,
// comme tous ceux du jeu ; la console les convertit (VersLocale).
#pragma once

#include "scores/score.h"

#include <string>
#include <string_view>
#include <vector>

// L'en-tête « Meilleurs scores », puis une ligne par partie de `table`, dans
// son ordre ; la ligne de `nouvelle`, si elle y est, marquée d'un « > ».
std::string TexteTable(const std::vector<Score>& table, const Score* nouvelle);

// Une partie : rang, points, coups, résultat, joueur, date et heure locales.
std::string LigneDeTable(std::size_t rang, const Score& score, bool marquee);

// La ligne qui dit qu'une partie n'est pas enregistrée, et pourquoi.
std::string TexteNonEnregistre(const std::string& raison);

// La ligne qui dit qu'une partie est enregistrée dans la table du joueur au
// lieu de la table partagée, et pourquoi.
std::string TexteAutreTable(const std::string& raison);

// Les tables de glouto -s : pour chaque niveau (MeilleuresParties les range
// par niveau), son nom et son empreinte, puis sa table ; un message quand
// il n'y a aucune partie.
std::string TexteDesTables(const std::vector<Score>& parties);
