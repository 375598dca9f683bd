/*
 * Turns a recorded game into a line-by-line ASCII text and back, and wraps the game's input buffer
 * to record every byte it reads. TexteDePartie writes the header fields, the grid rows and the
 * keys, escaping bytes as %XX through Encoder and EncoderRangee. LirePartie reads the same fields
 * in the same order through Lignes, which counts lines so every problem names its line. Each Lire*
 * helper returns an empty string on success or the message to stop on. EntreeEnregistree sits
 * between std::cin and the console, timing each byte as underflow fetches it.
 */
#include "jeu/enregistrement.h"

#include "scores/format.h"
#include "systeme/nombres.h"

#include <algorithm>
#include <cstdio>

namespace {

// The whole expected first line; MARQUE is its prefix without the number, so a file of another
// version can be told apart from one that is not a game at all.
constexpr std::string_view VERSION = "glouto-partie 1";
constexpr std::string_view MARQUE = "glouto-partie ";
constexpr std::string_view FIN = "FIN";
// Upper-case digits only on writing; ValeurHexa also accepts lower case on reading.
constexpr char CHIFFRES_HEXA[] = "0123456789ABCDEF";

// « %XX » pour un octet.
void AjouterHexa(std::string& texte, unsigned char octet)
{
    texte += '%';
    texte += CHIFFRES_HEXA[octet >> 4];
    texte += CHIFFRES_HEXA[octet & 0xF];
}

// Un nom (joueur, niveau) ou une touche : « ! » à « ~ » tels quels, sauf
// « % » ; le reste %XX.
std::string Encoder(std::string_view octets)
{
    std::string texte;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        // Space, every control byte, every byte above '~' and '%' itself become %XX, so a name or
        // key never holds a space that would split the line.
        if (octet > ' ' && octet <= '~' && octet != '%') {
            texte += c;
        } else {
            AjouterHexa(texte, octet);
        }
    }
    return texte;
}

// Une rangée de cases : de « » à « ~ » tels quels, sauf « % » et une espace
// finale (qu'un éditeur ôterait) ; le reste %XX.
std::string EncoderRangee(const Rangee& rangee)
{
    std::string texte;
    for (std::size_t x = 0; x < rangee.size(); ++x) {
        const auto octet = static_cast<unsigned char>(rangee[x]);
        // Only a space in the last column is escaped, so the row keeps its full width even if
        // trailing blanks are stripped; a row ending in "a " is written "a%20".
        const bool finale = x + 1 == rangee.size() && octet == ' ';
        if (octet >= ' ' && octet <= '~' && octet != '%' && !finale) {
            texte += rangee[x];
        } else {
            AjouterHexa(texte, octet);
        }
    }
    return texte;
}

int ValeurHexa(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Décode un texte écrit par Encoder ou EncoderRangee : les octets de
// `premier` à « ~ » tels quels, sauf « % », qui annonce deux chiffres
// hexadécimaux. Faux si le texte n'est pas de cette forme.
bool Decoder(std::string_view texte, char premier, std::string& octets)
{
    octets.clear();
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c == '%') {
            // A '%' needs two more characters: for "%4" at i = 0, i + 2 = 2 is not below the size
            // 2, so the text is refused.
            if (i + 2 >= texte.size()) {
                return false;
            }
            const int fort = ValeurHexa(texte[i + 1]);
            const int faible = ValeurHexa(texte[i + 2]);
            if (fort < 0 || faible < 0) {
                return false;
            }
            // For "%7E" the high digit 7 and low digit 14 give 7 * 16 + 14 = 126, the byte '~'.
            octets += static_cast<char>(fort * 16 + faible);
            i += 2;
        } else if (c >= premier && c <= '~') {
            octets += c;
        } else {
            return false;
        }
    }
    return true;
}

// Les lignes du fichier, une à une, comptées à partir de 1. Une fin de ligne
// CR LF vaut LF (un fichier passé par un éditeur qui les met).
class Lignes {
public:
    explicit Lignes(std::string_view contenu) : reste_(contenu) {}

    // La ligne suivante, sans sa fin ; faux s'il n'y en a plus.
    bool Suivante(std::string_view& ligne)
    {
        if (reste_.empty()) {
            return false;
        }
        const std::size_t fin = reste_.find('\n');
        ligne = reste_.substr(0, fin);
        // A last line without '\n' is still returned, and the remainder becomes empty.
        reste_ = fin == std::string_view::npos ? std::string_view() : reste_.substr(fin + 1);
        if (ligne.ends_with('\r')) {
            ligne.remove_suffix(1);
        }
        // The count rises only when a line is returned, so Probleme always names the last line
        // handed out.
        ++numero_;
        return true;
    }

    bool Finies() const { return reste_.empty(); }
    std::size_t Numero() const { return numero_; }

    // « ligne N : » suivi du problème.
    std::string Probleme(const std::string& texte) const
    {
        return "ligne " + std::to_string(numero_) + " : " + texte;
    }

private:
    std::string_view reste_;
    std::size_t numero_ = 0;
};

// Quotes a word for a problem message, with a space inside each quotation mark.
std::string Cite(std::string_view mot)
{
    return "\xAB " + std::string(mot) + " \xBB";
}

// La ligne « cle valeur » suivante : la valeur dans `valeur`, ou le problème.
std::string LireChamp(Lignes& lignes, std::string_view cle, std::string_view& valeur)
{
    std::string_view ligne;
    if (!lignes.Suivante(ligne)) {
        return "fichier coup\xE9 avant la ligne " + Cite(cle);
    }
    // The line must be the key, one space, then at least one character: "joueur" alone, "joueur "
    // and "joueurs x" are all refused.
    if (!ligne.starts_with(cle) || ligne.size() < cle.size() + 2 || ligne[cle.size()] != ' ') {
        return lignes.Probleme(Cite(std::string(cle) + " \x85") + " attendu");
    }
    valeur = ligne.substr(cle.size() + 1);
    return {};
}

// Un nom du fichier (joueur, niveau) : décodé, non vide, dans sa borne, sans
// octet nul (ni barre pour un nom de fichier).
std::string LireNom(Lignes& lignes, std::string_view cle, std::size_t borne, bool fichier,
                    std::string& nom)
{
    std::string_view valeur;
    std::string probleme = LireChamp(lignes, cle, valeur);
    if (!probleme.empty()) {
        return probleme;
    }
    // Any malformed %XX, an empty or over-long name, or a decoded NUL is refused; with `fichier`
    // set, a '/' is refused as well, so a level name cannot carry a directory.
    if (!Decoder(valeur, '!', nom) || nom.empty() || nom.size() > borne ||
        nom.find('\0') != std::string::npos || (fichier && nom.find('/') != std::string::npos)) {
        return lignes.Probleme(std::string(cle) + " invalide");
    }
    return {};
}

// Un champ nombre, de 0 à `maximum`.
std::string LireChampNombre(Lignes& lignes, std::string_view cle, std::uint64_t maximum,
                            std::uint64_t& nombre)
{
    std::string_view valeur;
    std::string probleme = LireChamp(lignes, cle, valeur);
    if (!probleme.empty()) {
        return probleme;
    }
    if (!LireNombre(valeur, maximum, nombre)) {
        return lignes.Probleme(std::string(cle) + " invalide (un nombre de 0 \xE0 " +
                               std::to_string(maximum) + ")");
    }
    return {};
}

// « 120 points 14 coups abandon » : au moins les points reportés, et au
// plus ceux d'un plateau en plus.
bool LireResultat(std::string_view texte, std::int32_t reportes, Score& score)
{
    // Five words are cut off in turn; anything left after the fifth makes the text invalid, and
    // missing words stay empty and fail their checks.
    std::string_view mots[5];
    for (std::string_view& mot : mots) {
        const std::size_t espace = texte.find(' ');
        mot = texte.substr(0, espace);
        texte = espace == std::string_view::npos ? std::string_view() : texte.substr(espace + 1);
    }
    std::uint64_t points = 0;
    std::uint64_t coups = 0;
    const auto minimum = static_cast<std::uint64_t>(reportes);
    // Points must lie between the carried-over points and those plus POINTS_MAX: with reportes
    // 100, "90 points" is refused.
    if (!texte.empty() || !LireNombre(mots[0], minimum + POINTS_MAX, points) || points < minimum ||
        mots[1] != "points" || !LireNombre(mots[2], COUPS_MAX, coups) || mots[3] != "coups") {
        return false;
    }
    // Only the three words written by MotDeLIssue are accepted; `score` is left untouched unless
    // one of them matches.
    for (const Issue issue : {Issue::VICTOIRE, Issue::DEFAITE, Issue::ABANDON}) {
        if (mots[4] == MotDeLIssue(issue)) {
            score.points = static_cast<std::int32_t>(points);
            score.coups = static_cast<std::int32_t>(coups);
            score.issue = issue;
            return true;
        }
    }
    return false;
}

// Les 21 rangées de cases, après la ligne « cases ». Un octet que le chargeur
// ne met jamais dans une case (nul, saut de ligne, 26) est refusé, et il faut
// un P et un F, comme pour jouer.
std::string LireCases(Lignes& lignes, Grille& grille)
{
    std::string_view ligne;
    if (!lignes.Suivante(ligne)) {
        return "fichier coup\xE9 avant la ligne " + Cite("cases");
    }
    if (ligne != "cases") {
        return lignes.Probleme(Cite("cases") + " attendu");
    }
    std::string octets;
    for (Rangee& rangee : grille) {
        if (!lignes.Suivante(ligne)) {
            return "fichier coup\xE9 dans les cases";
        }
        // Decoding with ' ' as the lowest raw byte accepts a literal space inside a row; the
        // decoded row must be exactly LARGEUR bytes, whatever its escaped length.
        if (!Decoder(ligne, ' ', octets) || octets.size() != LARGEUR) {
            return lignes.Probleme("une rang\xE9"
                                   "e de " +
                                   std::to_string(LARGEUR) + " cases attendue");
        }
        // The length 3 is given explicitly, since a plain C string would stop at the leading NUL.
        if (octets.find_first_of(std::string_view("\0\n\x1A", 3)) != std::string::npos) {
            return lignes.Probleme("case impossible (octet 0, 10 ou 26)");
        }
        std::copy(octets.begin(), octets.end(), rangee.begin());
    }
    std::int32_t glouto = 0;
    std::int32_t fantomes = 0;
    for (const Rangee& rangee : grille) {
        glouto +=
            static_cast<std::int32_t>(std::count(rangee.begin(), rangee.end(), GENERATEUR_GLOUTO));
        fantomes +=
            static_cast<std::int32_t>(std::count(rangee.begin(), rangee.end(), GENERATEUR_FANTOME));
    }
    // Two P's, or none, is refused as well as a missing F.
    if (glouto != 1 || fantomes != 1) {
        return "les cases n'ont pas exactement un P et un F";
    }
    return {};
}

// Une ligne de touche : « délai octet ».
std::string LireTouche(Lignes& lignes, bool derniere, ToucheLue& touche)
{
    std::string_view ligne;
    if (!lignes.Suivante(ligne)) {
        return "fichier coup\xE9 dans les touches";
    }
    const std::size_t espace = ligne.find(' ');
    std::uint64_t delai = 0;
    // A line with no space, or a delay above DELAI_MAX_MS, is refused before the key is looked at.
    if (espace == std::string_view::npos ||
        !LireNombre(ligne.substr(0, espace), DELAI_MAX_MS, delai)) {
        return lignes.Probleme("d\xE9lai invalide (de 0 \xE0 " + std::to_string(DELAI_MAX_MS) +
                               " millisecondes)");
    }
    touche.delaiMs = static_cast<std::uint32_t>(delai);
    const std::string_view mot = ligne.substr(espace + 1);
    // FIN is accepted only on the last announced line; the delay before it is kept too.
    if (mot == FIN) {
        if (!derniere) {
            return lignes.Probleme(Cite("FIN") + " avant la derni\xE8re touche");
        }
        touche.octet = FIN_DE_L_ENTREE;
        return {};
    }
    std::string octet;
    // The decoded key must be exactly one byte: "ab" is refused, and "%20" gives a space.
    if (!Decoder(mot, '!', octet) || octet.size() != 1) {
        return lignes.Probleme("touche invalide (un octet, ou %XX)");
    }
    touche.octet = static_cast<unsigned char>(octet[0]);
    return {};
}

} // namespace

const char* MotDeLIssue(Issue issue)
{
    switch (issue) {
    case Issue::VICTOIRE:
        return "victoire";
    case Issue::DEFAITE:
        return "defaite";
    case Issue::ABANDON:
        // ABANDON falls through to the shared return, and so does any value outside the three
        // cases.
        break;
    }
    return "abandon";
}

std::string DateIso(std::int64_t millisecondes)
{
    using namespace std::chrono;
    constexpr std::int64_t JOUR_MS = 86'400'000;
    // Division rounds toward zero, so a negative remainder is corrected into the previous day: -1
    // ms gives day -1 and 86399999 ms, which prints as 1969-12-31T23:59:59.999Z.
    std::int64_t jours = millisecondes / JOUR_MS;
    std::int64_t reste = millisecondes % JOUR_MS;
    if (reste < 0) {
        --jours;
        reste += JOUR_MS;
    }
    // The day count since 1970-01-01 becomes a civil year, month and day through std::chrono's
    // calendar.
    const year_month_day date{sys_days{days{jours}}};
    char texte[64];
    std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(reste / 3'600'000),
                  static_cast<int>(reste / 60'000 % 60), static_cast<int>(reste / 1000 % 60),
                  static_cast<int>(reste % 1000));
    return texte;
}

bool LireDateIso(std::string_view texte, std::int64_t& millisecondes)
{
    using namespace std::chrono;
    // Each '0' in FORME stands for any digit, and every other character must match exactly, which
    // also fixes the length at 24.
    constexpr std::string_view FORME = "0000-00-00T00:00:00.000Z";
    if (texte.size() != FORME.size()) {
        return false;
    }
    for (std::size_t i = 0; i < FORME.size(); ++i) {
        const bool chiffre = texte[i] >= '0' && texte[i] <= '9';
        if (FORME[i] == '0' ? !chiffre : texte[i] != FORME[i]) {
            return false;
        }
    }
    const auto nombre = [texte](std::size_t debut, std::size_t longueur) {
        int n = 0;
        for (std::size_t i = debut; i < debut + longueur; ++i) {
            n = n * 10 + (texte[i] - '0');
        }
        return n;
    };
    const year_month_day date{year{nombre(0, 4)}, month{static_cast<unsigned>(nombre(5, 2))},
                              day{static_cast<unsigned>(nombre(8, 2))}};
    const int h = nombre(11, 2);
    const int mi = nombre(14, 2);
    const int se = nombre(17, 2);
    // date.ok() refuses impossible days such as February 30; the milliseconds need no check, since
    // three digits never exceed 999.
    if (!date.ok() || date.year() < year{1970} || h > 23 || mi > 59 || se > 59) {
        return false;
    }
    // The calendar date plus the time of day gives milliseconds since 1970 in UTC.
    const sys_time<milliseconds> instant =
        sys_days{date} + hours{h} + minutes{mi} + seconds{se} + milliseconds{nombre(20, 3)};
    millisecondes = instant.time_since_epoch().count();
    return true;
}

std::string TexteDePartie(const PartieEnregistree& partie)
{
    const Score& s = partie.score;
    // Fields are joined by a leading '\n', and every row and key line ends with '\n', so the text
    // always ends with a line break, which LirePartie requires.
    std::string texte(VERSION);
    texte += "\njoueur " + Encoder(Borner(s.joueur, JOUEUR_MAX));
    texte += "\nniveau " + Encoder(Borner(s.niveau, NIVEAU_MAX));
    texte += "\nfin " + DateIso(s.dateMs);
    texte += "\nprocessus " + std::to_string(s.numero);
    texte += "\ngraine " + std::to_string(partie.graine);
    texte += "\npoints-reportes " + std::to_string(partie.reportes);
    texte += "\nresultat " + std::to_string(s.points) + " points " + std::to_string(s.coups) +
             " coups " + MotDeLIssue(s.issue);
    texte += "\ncases\n";
    for (const Rangee& rangee : partie.cases) {
        texte += EncoderRangee(rangee) + '\n';
    }
    texte += "touches " + std::to_string(partie.touches.size()) + '\n';
    for (const ToucheLue& t : partie.touches) {
        // A longer delay is written as DELAI_MAX_MS, so every written delay passes LireTouche's
        // bound.
        texte += std::to_string(std::min(t.delaiMs, DELAI_MAX_MS)) + ' ';
        texte += t.octet == FIN_DE_L_ENTREE ? std::string(FIN)
                                            : Encoder(std::string(1, static_cast<char>(t.octet)));
        texte += '\n';
    }
    return texte;
}

std::string LirePartie(std::string_view contenu, PartieEnregistree& partie, bool enTeteSeul)
{
    // The size is checked before anything else, so an oversized file is never split into lines.
    if (contenu.size() > TAILLE_PARTIE_MAX) {
        return "fichier trop grand (plus de " + std::to_string(TAILLE_PARTIE_MAX / 1024 / 1024) +
               " Mio)";
    }
    // A full read needs the final line break; reading the header alone does not, since lines after
    // the cases are never looked at.
    if (!enTeteSeul && !contenu.empty() && contenu.back() != '\n') {
        return "fichier coup\xE9 (la derni\xE8re ligne n'a pas de fin)";
    }
    Lignes lignes(contenu);
    std::string_view ligne;
    if (!lignes.Suivante(ligne) || !ligne.starts_with(MARQUE)) {
        return "ce n'est pas une partie enregistr\xE9"
               "e (la premi\xE8re ligne n'est pas " +
               Cite(VERSION) + ")";
    }
    // At most 20 characters of an unknown version are quoted back in the message.
    if (ligne != VERSION) {
        return "version " + Cite(ligne.substr(MARQUE.size(), 20)) +
               " inconnue (ce programme lit la version 1)";
    }
    // Everything is read into `lue` and moved into `partie` only once all checks pass, so `partie`
    // is unchanged by any failure.
    PartieEnregistree lue;
    Score& s = lue.score;
    std::string_view valeur;
    std::uint64_t nombre = 0;
    // Each later field is read only while no problem has been found, so the first problem is the
    // one returned.
    std::string probleme = LireNom(lignes, "joueur", JOUEUR_MAX, false, s.joueur);
    if (probleme.empty()) {
        probleme = LireNom(lignes, "niveau", NIVEAU_MAX, true, s.niveau);
    }
    if (probleme.empty()) {
        probleme = LireChamp(lignes, "fin", valeur);
        if (probleme.empty() && (!LireDateIso(valeur, s.dateMs) || s.dateMs > DATE_MAX_MS)) {
            probleme = lignes.Probleme("date de fin invalide (AAAA-MM-JJTHH:MM:SS.mmmZ)");
        }
    }
    if (probleme.empty()) {
        probleme = LireChampNombre(lignes, "processus", 2147483647, nombre);
        s.numero = static_cast<std::int32_t>(nombre);
    }
    if (probleme.empty()) {
        probleme = LireChampNombre(lignes, "graine", 4294967295U, nombre);
        lue.graine = static_cast<std::uint32_t>(nombre);
    }
    if (probleme.empty()) {
        probleme = LireChampNombre(lignes, "points-reportes", REPORTES_MAX, nombre);
        lue.reportes = static_cast<std::int32_t>(nombre);
    }
    if (probleme.empty()) {
        probleme = LireChamp(lignes, "resultat", valeur);
        if (probleme.empty() && !LireResultat(valeur, lue.reportes, s)) {
            probleme =
                lignes.Probleme("r\xE9sultat invalide (" + Cite("120 points 14 coups victoire") +
                                ", defaite ou abandon)");
        }
    }
    if (probleme.empty()) {
        probleme = LireCases(lignes, lue.cases);
    }
    if (!probleme.empty()) {
        return probleme;
    }
    // The fingerprint is computed from the cases read, not taken from the file.
    s.empreinte = EmpreinteGrille(lue.cases);
    if (!enTeteSeul) {
        probleme = LireChampNombre(lignes, "touches", TOUCHES_MAX, nombre);
        if (!probleme.empty()) {
            return probleme;
        }
        // The announced count is already bounded by TOUCHES_MAX, so this allocation stays bounded.
        lue.touches.resize(static_cast<std::size_t>(nombre));
        for (std::size_t i = 0; i < lue.touches.size(); ++i) {
            // Only the last announced key may be FIN.
            probleme = LireTouche(lignes, i + 1 == lue.touches.size(), lue.touches[i]);
            if (!probleme.empty()) {
                return probleme;
            }
        }
        if (!lignes.Finies()) {
            // The extra line is read so that the problem names its line number.
            lignes.Suivante(ligne);
            return lignes.Probleme("en trop apr\xE8s les " + std::to_string(lue.touches.size()) +
                                   " touches annonc\xE9"
                                   "es");
        }
    }
    partie = std::move(lue);
    return {};
}

// The first key's delay is measured from when this buffer is built.
EntreeEnregistree::EntreeEnregistree(std::streambuf* source)
    : source_(source), precedente_(std::chrono::steady_clock::now())
{
}

void EntreeEnregistree::Garder(int octet)
{
    const auto maintenant = std::chrono::steady_clock::now();
    const auto ecoule =
        std::chrono::duration_cast<std::chrono::milliseconds>(maintenant - precedente_).count();
    precedente_ = maintenant;
    // Keys beyond TOUCHES_MAX are dropped and the game is marked overflowed, while the game itself
    // still reads them.
    if (touches_.size() < TOUCHES_MAX) {
        touches_.push_back({.delaiMs = static_cast<std::uint32_t>(
                                std::clamp<std::int64_t>(ecoule, 0, DELAI_MAX_MS)),
                            .octet = octet});
    } else {
        debordee_ = true;
    }
}

void EntreeEnregistree::NoterFin()
{
    // The end of input is recorded once, whether the game reads it or NoterFin is called.
    if (!finLue_) {
        finLue_ = true;
        Garder(FIN_DE_L_ENTREE);
    }
}

EntreeEnregistree::int_type EntreeEnregistree::underflow()
{
    // The single byte fetched earlier is still unread, for example after a peek, so it is returned
    // again without being recorded twice.
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // After the end has been recorded, the source is not read again.
    if (finLue_) {
        return traits_type::eof();
    }
    const int_type lu = source_->sbumpc();
    if (traits_type::eq_int_type(lu, traits_type::eof())) {
        NoterFin();
        return traits_type::eof();
    }
    octet_ = traits_type::to_char_type(lu);
    // The byte is recorded when it is fetched from the source, with its delay.
    Garder(static_cast<unsigned char>(octet_));
    // A one-byte get area points at `octet_`, so the stream consumes exactly the byte that was
    // recorded.
    setg(&octet_, &octet_, &octet_ + 1);
    return lu;
}
