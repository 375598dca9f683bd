#include "scores/format.h"

#include "systeme/nombres.h"

#include <array>
#include <limits>
#include <map>
#include <tuple>

namespace {

// La marque des lignes écrites, et celle des lignes d'avant l'abandon et
// les millisecondes, qui se lisent encore.
constexpr std::string_view MARQUE = "G2";
constexpr std::string_view MARQUE_G1 = "G1";
// Celle des campagnes, qui ont un champ de plus : leurs niveaux gagnés.
constexpr std::string_view MARQUE_CAMPAGNE = "C1";
constexpr std::size_t NB_CHAMPS = 10;
constexpr std::size_t NB_CHAMPS_MAX = NB_CHAMPS + 1;
constexpr std::int64_t DATE_MAX_G1 = DATE_MAX_MS / 1000;
constexpr char CHIFFRES[] = "0123456789abcdef";

// Empreinte FNV-1a 32 bits : la somme de contrôle d'une ligne.
std::uint32_t Somme(std::string_view octets)
{
    std::uint32_t somme = 0x811c9dc5U;
    for (const char c : octets) {
        somme ^= static_cast<unsigned char>(c);
        somme *= 0x01000193U;
    }
    return somme;
}

// Un nombre en hexadécimal minuscule sur exactement `chiffres` chiffres.
std::string Hexa(std::uint64_t valeur, int chiffres)
{
    std::string texte(static_cast<std::size_t>(chiffres), '0');
    for (int i = chiffres - 1; i >= 0; --i) {
        texte[static_cast<std::size_t>(i)] = CHIFFRES[valeur & 0xFU];
        valeur >>= 4U;
    }
    return texte;
}

// Vrai pour un octet écrit tel quel dans un champ de texte.
bool EstSimple(char c)
{
    return c > ' ' && c <= '~' && c != '%';
}

// Un champ de texte : les octets simples tels quels, les autres en %XX.
std::string Encoder(std::string_view texte)
{
    std::string champ;
    for (const char c : texte) {
        if (EstSimple(c)) {
            champ += c;
        } else {
            champ += '%';
            champ += Hexa(static_cast<unsigned char>(c), 2);
        }
    }
    return champ;
}

// La valeur d'un chiffre hexadécimal minuscule ; -1 sinon.
int ValeurHexa(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Décode un champ de texte non vide d'au plus `borne` octets décodés, sans
// octet nul ; faux sinon. Un octet simple écrit en %XX n'est pas accepté :
// chaque texte n'a qu'une écriture.
bool Decoder(std::string_view champ, std::size_t borne, std::string& texte)
{
    std::string decode;
    for (std::size_t i = 0; i < champ.size(); ++i) {
        if (champ[i] != '%') {
            if (!EstSimple(champ[i])) {
                return false;
            }
            decode += champ[i];
        } else {
            if (i + 2 >= champ.size()) {
                return false;
            }
            const int fort = ValeurHexa(champ[i + 1]);
            const int faible = ValeurHexa(champ[i + 2]);
            if (fort < 0 || faible < 0) {
                return false;
            }
            const auto c = static_cast<char>(fort * 16 + faible);
            if (c == '\0' || EstSimple(c)) {
                return false;
            }
            decode += c;
            i += 2;
        }
        if (decode.size() > borne) {
            return false;
        }
    }
    if (decode.empty()) {
        return false;
    }
    texte = std::move(decode);
    return true;
}

// Un nombre décimal sans signe entre 0 et `max`, sans zéro devant : la forme
// exacte qu'écrit LigneDeScore.
template <typename Entier> bool LireNombreExact(std::string_view champ, Entier max, Entier& valeur)
{
    std::uint64_t lu = 0;
    if ((champ.size() > 1 && champ[0] == '0') ||
        !LireNombre(champ, static_cast<std::uint64_t>(max), lu)) {
        return false;
    }
    valeur = static_cast<Entier>(lu);
    return true;
}

// Exactement `chiffres` chiffres hexadécimaux minuscules (16 au plus).
bool LireHexa(std::string_view champ, std::size_t chiffres, std::uint64_t& lu)
{
    if (champ.size() != chiffres) {
        return false;
    }
    std::uint64_t valeur = 0;
    for (const char c : champ) {
        const int chiffre = ValeurHexa(c);
        if (chiffre < 0) {
            return false;
        }
        valeur = (valeur << 4U) | static_cast<std::uint64_t>(chiffre);
    }
    lu = valeur;
    return true;
}

// La partie de la ligne qui commence à `debut` et finit avec `contenu`
// (sans son '\n') : la ligne entière si elle est valide, sinon la ligne
// valide qui la finit, collée derrière un bout de ligne (elle commence par
// sa marque et tient dans LIGNE_MAX octets). Rend où commence la partie lue, npos
// s'il n'y en a pas.
std::size_t LireFinDeLigne(std::string_view contenu, std::size_t debut, Score& score)
{
    if (LireLigneDeScore(contenu.substr(debut), score)) {
        return debut;
    }
    const std::size_t fin = contenu.size();
    const std::size_t depuis = fin - debut > LIGNE_MAX ? fin - LIGNE_MAX : debut + 1;
    // Chaque « G » ou « C » suivi d'un chiffre et d'une espace peut
    // commencer la ligne collée ; la somme dit si c'en est une.
    for (std::size_t essai = contenu.find_first_of("GC", depuis); essai != std::string_view::npos;
         essai = contenu.find_first_of("GC", essai + 1)) {
        if (essai + 2 < fin && contenu[essai + 2] == ' ' &&
            LireLigneDeScore(contenu.substr(essai), score)) {
            return essai;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string Borner(std::string_view texte, std::size_t borne)
{
    std::string borne_;
    for (const char c : texte) {
        if (borne_.size() == borne) {
            break;
        }
        borne_ += c == '\0' ? '?' : c;
    }
    return borne_.empty() ? std::string("?") : borne_;
}

std::int64_t PointsCampagneMax(std::int32_t niveaux)
{
    return std::int64_t{POINTS_MAX} * (std::int64_t{niveaux} + 1);
}

std::string LigneDeScore(const Score& score)
{
    std::string ligne(score.campagne ? MARQUE_CAMPAGNE : MARQUE);
    ligne += ' ' + Hexa(score.empreinte, 16);
    if (score.campagne) {
        ligne += ' ' + std::to_string(score.niveaux);
    }
    ligne += ' ' + std::to_string(score.points);
    ligne += ' ' + std::to_string(score.coups);
    ligne += score.issue == Issue::VICTOIRE ? " V" : score.issue == Issue::DEFAITE ? " D" : " A";
    ligne += ' ' + std::to_string(score.dateMs);
    ligne += ' ' + std::to_string(score.numero);
    ligne += ' ' + Encoder(Borner(score.joueur, JOUEUR_MAX));
    ligne += ' ' + Encoder(Borner(score.niveau, NIVEAU_MAX));
    ligne += ' ';
    ligne += Hexa(Somme(ligne), 8);
    ligne += '\n';
    return ligne;
}

bool LireLigneDeScore(std::string_view ligne, Score& score)
{
    if (ligne.size() > LIGNE_MAX || ligne.size() < 9) {
        return false;
    }
    // La somme d'abord : elle couvre tout ce qui la précède.
    const std::string_view corps = ligne.substr(0, ligne.size() - 8);
    std::uint64_t somme = 0;
    if (corps.back() != ' ' || !LireHexa(ligne.substr(corps.size()), 8, somme) ||
        somme != Somme(corps)) {
        return false;
    }
    std::array<std::string_view, NB_CHAMPS_MAX> tous;
    std::size_t n = 0;
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= ligne.size(); ++i) {
        if (i == ligne.size() || ligne[i] == ' ') {
            if (n == NB_CHAMPS_MAX) {
                return false;
            }
            tous[n++] = ligne.substr(debut, i - debut);
            debut = i + 1;
        }
    }
    const bool g1 = tous[0] == MARQUE_G1;
    Score lu;
    lu.campagne = tous[0] == MARQUE_CAMPAGNE;
    if (n != (lu.campagne ? NB_CHAMPS_MAX : NB_CHAMPS) ||
        (tous[0] != MARQUE && !g1 && !lu.campagne)) {
        return false;
    }
    // Les champs d'une campagne sont ceux d'une partie, ses niveaux gagnés
    // après l'empreinte.
    std::array<std::string_view, NB_CHAMPS> champs;
    for (std::size_t i = 0, j = 0; i < n; ++i) {
        if (lu.campagne && i == 2) {
            if (!LireNombreExact(tous[i], NIVEAUX_CAMPAGNE_MAX, lu.niveaux)) {
                return false;
            }
            continue;
        }
        champs[j++] = tous[i];
    }
    if (champs[4] == "V") {
        lu.issue = Issue::VICTOIRE;
    } else if (champs[4] == "D") {
        lu.issue = Issue::DEFAITE;
    } else if (champs[4] == "A" && !g1) {
        lu.issue = Issue::ABANDON;
    } else {
        return false;
    }
    const std::int32_t pointsMax =
        lu.campagne ? std::numeric_limits<std::int32_t>::max() : POINTS_MAX;
    const bool valide =
        LireHexa(champs[1], 16, lu.empreinte) && LireNombreExact(champs[2], pointsMax, lu.points) &&
        LireNombreExact(champs[3], COUPS_MAX, lu.coups) &&
        LireNombreExact(champs[5], g1 ? DATE_MAX_G1 : DATE_MAX_MS, lu.dateMs) &&
        LireNombreExact(champs[6], std::numeric_limits<std::int32_t>::max(), lu.numero) &&
        Decoder(champs[7], JOUEUR_MAX, lu.joueur) && Decoder(champs[8], NIVEAU_MAX, lu.niveau);
    if (!valide || lu.points <= 0 || (lu.campagne && lu.points > PointsCampagneMax(lu.niveaux))) {
        return false;
    }
    if (g1) {
        lu.dateMs *= 1000;
    }
    score = std::move(lu);
    return true;
}

std::vector<PartieLue> LirePartiesPlacees(std::string_view contenu)
{
    std::vector<PartieLue> lues;
    // Une partie déjà lue (même identité, voir Score) n'est lue qu'une fois :
    // sa place est celle de sa dernière copie entière.
    std::map<decltype(Identite(Score{})), std::size_t> vues;
    std::size_t debut = 0;
    while (debut < contenu.size()) {
        // La dernière ligne peut n'avoir pas de saut de ligne (écriture
        // interrompue juste avant) : entière, sa somme la fait lire, comme
        // elle le sera quand la partie suivante aura ajouté le sien ; coupée,
        // sa somme la fait rejeter.
        std::size_t fin = contenu.find('\n', debut);
        if (fin == std::string_view::npos) {
            fin = contenu.size();
        }
        Score score;
        const std::size_t position = LireFinDeLigne(contenu.substr(0, fin), debut, score);
        if (position != std::string_view::npos) {
            const auto [vue, nouvelle] = vues.try_emplace(Identite(score), lues.size());
            if (nouvelle) {
                lues.push_back({std::move(score), position});
            } else {
                lues[vue->second].position = position;
            }
        }
        debut = fin + 1;
    }
    return lues;
}

std::vector<Score> LireScores(std::string_view contenu)
{
    std::vector<Score> scores;
    for (PartieLue& lue : LirePartiesPlacees(contenu)) {
        scores.push_back(std::move(lue.score));
    }
    return scores;
}
