// Une partie enregistrée : de quoi la rejouer octet pour octet (les cases du
// niveau telles qu'elles ont été chargées, la graine du hasard des fantômes,
// chaque octet que la boucle des tours a lu, avec le temps écoulé depuis le
// précédent) et ce qu'elle a donné (points, coups, issue).
//
// Le fichier, en ASCII, se lit par une personne ; ses lignes, dans cet ordre :
//
//   glouto-partie 1
//   joueur alice
//   niveau Niveau1-ANSI.map
//   fin 2026-12-12T13:03:05.123Z
//   processus 4242
//   graine 1765544570
//   points-reportes 0
//   resultat 120 points 14 coups abandon
//   cases
//   (21 lignes de 78 cases)
//   touches 37
//   1200 e
//   350 %20
//   …
//   800 FIN
//
// La version du format d'abord. Le joueur et le niveau (le nom du fichier,
// sans ses dossiers) comme dans le fichier des scores : tout octet hors de
// « ! » à « ~ », et « % », écrit %XX. La fin de la partie en UTC, à la
// milliseconde, et le processus qui l'a jouée : avec le résultat et les
// cases, c'est l'identité de la partie dans les tables des scores (Identite,
// scores/score.h). La graine donnée à srand avant la partie. Les points
// que la partie a reçus en commençant (ceux des niveaux d'avant, dans une
// campagne ; 0 sinon). Le résultat : points (les reportés compris), coups
// joués, victoire, defaite ou abandon. Les cases, une rangée
// par ligne : chaque octet de « » à « ~ » tel quel, sauf « % » ; tout autre
// octet, et une espace en fin de ligne, écrit %XX. Puis le nombre de
// touches, et une ligne par touche : le délai depuis la précédente (depuis le
// début de la partie pour la première), en millisecondes, puis l'octet lu,
// tel quel de « ! » à « ~ » (sauf « % »), sinon %XX ; FIN, en dernier, quand
// le jeu a lu la fin de l'entrée.
//
// Un fichier enregistré est une entrée hostile : taille bornée, chaque champ
// vérifié (forme, bornes, 78 cases par rangée, un P et un F), le nombre de
// touches annoncé tenu ; tout ce qui s'en écarte est refusé, avec la ligne
// fautive.
#pragma once

#include "plateau/carte.h"
#include "scores/score.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Au plus autant de touches dans une partie enregistrée : un joueur n'en tape
// jamais autant ; au-delà, la partie se joue mais n'est pas enregistrée.
inline constexpr std::size_t TOUCHES_MAX = 100'000;
// Au plus autant de points reportés d'avant la partie.
inline constexpr std::int32_t REPORTES_MAX = 1'000'000'000;
// Un délai plus long est noté comme celui-ci (un jour).
inline constexpr std::uint32_t DELAI_MAX_MS = 86'400'000;
// Un fichier de partie plus grand n'est pas lu. Le plus grand qui s'écrit :
// l'en-tête (moins de 1 Kio, joueur et niveau bornés), 21 rangées de 78 cases
// écrites %XX, et TOUCHES_MAX lignes « 86400000 %XX ».
inline constexpr std::size_t TAILLE_PARTIE_MAX = std::size_t{2} * 1024 * 1024;
static_assert(1024 + HAUTEUR * (3 * LARGEUR + 1) + TOUCHES_MAX * 13 + 32 < TAILLE_PARTIE_MAX);

// La fin de l'entrée, à la place d'un octet.
inline constexpr int FIN_DE_L_ENTREE = -1;

// Une touche lue par le jeu : l'octet (0 à 255) ou FIN_DE_L_ENTREE, et le
// temps écoulé depuis la précédente.
struct ToucheLue {
    std::uint32_t delaiMs = 0;
    int octet = 0;

    friend bool operator==(const ToucheLue&, const ToucheLue&) = default;
};

// Une partie enregistrée. `score` en donne le joueur, le niveau, la fin, le
// processus, les points, les coups et l'issue ; son empreinte est celle des
// cases.
struct PartieEnregistree {
    Score score;
    std::uint32_t graine = 0;
    std::int32_t reportes = 0; // les points de Glouto au début de la partie
    Grille cases{};
    std::vector<ToucheLue> touches;
};

// Le texte du fichier d'une partie. Le joueur et le niveau y sont bornés
// comme dans le fichier des scores.
std::string TexteDePartie(const PartieEnregistree& partie);

// Conventions d'erreur : systeme/erreurs.h (le problème en une ligne, en
// Windows-1252, vide si tout va).
// Lit le texte d'un fichier de partie dans `partie`. Avec `enTeteSeul`, les
// touches ne sont pas lues (la liste des parties, l'élagage du dossier).
std::string LirePartie(std::string_view contenu, PartieEnregistree& partie,
                       bool enTeteSeul = false);

// La date d'une fin de partie telle que le fichier l'écrit
// (« 2026-12-12T13:03:05.123Z », UTC), et sa lecture (faux si elle n'est pas
// exactement de cette forme, de 1970 à 9999).
std::string DateIso(std::int64_t millisecondes);
bool LireDateIso(std::string_view texte, std::int64_t& millisecondes);

// L'entrée du jeu enregistrée : enveloppe le tampon de std::cin (la console)
// et garde chaque octet que le jeu y prend, avec le temps écoulé depuis le
// précédent, puis la fin de l'entrée si le jeu la lit. Ce que le jeu lit ne
// change pas d'un octet.
class EntreeEnregistree : public std::streambuf {
public:
    explicit EntreeEnregistree(std::streambuf* source);

    // Les touches lues jusqu'ici.
    const std::vector<ToucheLue>& Touches() const { return touches_; }
    // Les touches lues, rendues sans copie ; il n'en reste plus ici.
    std::vector<ToucheLue> PrendreTouches() { return std::move(touches_); }
    // Faux quand le jeu en a lu plus que TOUCHES_MAX : les suivantes ne sont
    // plus gardées, la partie ne peut pas être enregistrée.
    bool Complete() const { return !debordee_; }
    // Note la fin de l'entrée sans la lire, si le jeu ne l'a pas lue : la
    // touche qui fermera l'écran de fin d'une partie gagnée ou perdue n'est
    // pas un coup, la partie revue n'en demande plus.
    void NoterFin();

protected:
    int_type underflow() override;

private:
    // Garde un octet lu (ou FIN_DE_L_ENTREE) avec le temps écoulé depuis le
    // précédent ; au-delà de TOUCHES_MAX, la partie est débordée.
    void Garder(int octet);

    std::streambuf* source_;
    std::vector<ToucheLue> touches_;
    std::chrono::steady_clock::time_point precedente_;
    bool finLue_ = false;
    bool debordee_ = false;
    char octet_ = 0;
};

// Le nom d'une issue dans le fichier : victoire, defaite, abandon.
const char* MotDeLIssue(Issue issue);
