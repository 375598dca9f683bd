#include "transcription.h"

#include <algorithm>
#include <sstream>

// Une rangée de murs, avec `gauche` au début et `droite` à la fin.
std::string Rangee(const std::string& gauche, const std::string& droite)
{
    return gauche + std::string(LARGEUR - gauche.size() - droite.size(), '#') + droite;
}

char& CaseDe(Plateau& plateau, Lieu l)
{
    return plateau[static_cast<std::size_t>(l.y)][static_cast<std::size_t>(l.x)];
}

// Le niveau des parties jouées : un couloir sur la rangée 1 qui passe par le
// bord est/ouest, un passage vertical en colonne 1 qui passe par le bord
// nord/sud, quatre pastilles ((0,1), (2,1), (77,1), (1,2)), et le générateur
// des fantômes emmuré de tous côtés : les fantômes ne peuvent jamais en sortir.
// Les autres rangées portent chacune une lettre différente, pour qu'un
// décalage de lecture se voie sur le dessin.
Plateau PlateauDeBase()
{
    Plateau p;
    p.fill(Rangee(""));
    p[0] = Rangee("# ");
    p[1] = Rangee(". .", " P.");
    p[2] = Rangee("#.");
    CaseDe(p, GENERATEUR_FANTOMES) = 'F';
    for (int y = 3; y < HAUTEUR - 1; ++y) {
        CaseDe(p, {(y * 7) % LARGEUR, y}) = static_cast<char>('a' + y);
    }
    p[20] = Rangee("# ");
    return p;
}

// Le contenu du fichier : chaque rangée suivie de `finDeLigne`.
std::string TexteCarte(const Plateau& plateau, const std::string& finDeLigne)
{
    std::string texte;
    for (const std::string& rangee : plateau) {
        texte += rangee + finDeLigne;
    }
    return texte;
}

Lieu Trouver(const Plateau& plateau, char c)
{
    for (int y = 0; y < HAUTEUR; ++y) {
        const std::size_t x = plateau[static_cast<std::size_t>(y)].find(c);
        if (x != std::string::npos) {
            return {static_cast<int>(x), y};
        }
    }
    ADD_FAILURE() << "le plateau attendu n'a pas de '" << c << "'";
    return {0, 0};
}

std::string ErreurOuverture()
{
    return "Incapable d'ouvrir le fichier " + NOM_CARTE + "\n";
}

std::string ErreurGenerateursGlouto(int reel)
{
    return "Nombre ill\xE9gal de g\xE9n\xE9rateurs de Glouto. Attendu: 1; r\xE9"
           "el: " +
           std::to_string(reel) + "\n";
}

std::string ErreurGenerateursFantomes(int reel)
{
    return "Nombre ill\xE9gal de g\xE9n\xE9rateurs de fant\xF4mes. Attendu: 1; r\xE9"
           "el: " +
           std::to_string(reel) + "\n";
}

// Le dessin d'un plateau : Glouto (octet 2) par-dessus tout, les fantômes
// (octet 1) par-dessus les cases, chaque rangée de 78 octets suivie d'un saut
// de ligne. Rien n'est écrit pour l'effacement : la sortie n'est pas un terminal.
std::string DessinPlateau(const Plateau& plateau, Lieu glouto, const std::vector<Lieu>& fantomes)
{
    Plateau dessin = plateau;
    for (const Lieu& f : fantomes) {
        CaseDe(dessin, f) = '\x01';
    }
    CaseDe(dessin, glouto) = '\x02';
    return TexteCarte(dessin);
}

std::string ScoreMenuInvite(int points)
{
    return "Vous avez " + std::to_string(points) + " points\n" + MENU + INVITE;
}

// Un tour : Glouto est en `glouto` avec `points` ; plateau, score, menu, invite.
void Tour(Attendu& a, Lieu glouto, int points)
{
    const std::vector<Lieu> aucun;
    a.sortie += DessinPlateau(a.plateau, glouto, a.plateauxDessines == 0 ? aucun : a.fantomes);
    a.sortie += ScoreMenuInvite(points);
    ++a.plateauxDessines;
    // Une pastille où Glouto est passé est mangée pour la suite.
    if (CaseDe(a.plateau, glouto) == '.') {
        CaseDe(a.plateau, glouto) = ' ';
    }
}

// Le premier écran : Glouto sur 'P' avec 0 point. `fantomes` : où les fantômes
// se montrent sur chaque plateau à partir du deuxième.
Attendu Commencer(const Plateau& plateau, const std::vector<Lieu>& fantomes)
{
    Attendu a{plateau, fantomes, 0, ""};
    Tour(a, Trouver(plateau, 'P'), 0);
    return a;
}

void Illegal(Attendu& a, int fois)
{
    for (int i = 0; i < fois; ++i) {
        a.sortie += CHOIX_ILLEGAL;
    }
}

// L'entrée s'épuise avant une lettre acceptée : passage à la ligne, puis le
// verdict comme sur Q.
void FinEntree(Attendu& a)
{
    a.sortie += "\n";
}

// Montre un extrait en rendant visibles les octets non imprimables.
std::string EnUtf8(const std::string& windows1252)
{
    // Les caractères des octets 0x80 à 0x9F ; les cinq sans caractère n'en
    // ont pas dans nos textes.
    constexpr char32_t DE_0X80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    std::string utf8;
    for (const char octet : windows1252) {
        const auto o = static_cast<unsigned char>(octet);
        const char32_t c = o >= 0x80 && o < 0xA0 ? DE_0X80[o - 0x80] : o;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::string Montrer(const std::string& octets)
{
    std::ostringstream flux;
    for (const char c : octets) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n') {
            flux << "\\n";
        } else if (u < 32 || u >= 127 || u == '\\') {
            static const char HEX[] = "0123456789ABCDEF";
            flux << "\\x" << HEX[u >> 4] << HEX[u & 15];
        } else {
            flux << c;
        }
    }
    return flux.str();
}

// Égalité octet par octet ; en cas d'écart, dit où et montre les alentours.
::testing::AssertionResult MemesOctets(const std::string& attendu, const std::string& obtenu)
{
    if (attendu == obtenu) {
        return ::testing::AssertionSuccess();
    }
    std::size_t i = 0;
    while (i < attendu.size() && i < obtenu.size() && attendu[i] == obtenu[i]) {
        ++i;
    }
    const auto ligne = std::count(obtenu.begin(), obtenu.begin() + static_cast<long>(i), '\n');
    const std::size_t debut = i < 40 ? 0 : i - 40;
    return ::testing::AssertionFailure()
           << "premier écart à l'octet " << i << " (ligne " << ligne + 1 << ") ; tailles "
           << attendu.size() << " attendue, " << obtenu.size() << " obtenue\n  attendu : …"
           << Montrer(attendu.substr(debut, 120)) << "\n  obtenu  : …"
           << Montrer(obtenu.substr(debut, 120));
}
