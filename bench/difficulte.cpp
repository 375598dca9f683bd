// La difficulté des niveaux livrés, mesurée par le pilote (jeu/pilote.h) : sur
// chaque niveau, des parties aux graines 1, 2, … (srand(N) avant la partie,
// comme --graine=N), chacune coupée au bout de COUPS_MAX coups (une partie
// coupée n'est pas gagnée). Écrit, par niveau, la part de parties gagnées,
// les points et les coups en moyenne, et dessine la courbe dans une image SVG.
//
//   difficulte [--parties=N] [--niveaux=DOSSIER] [IMAGE.svg]
//
// Le texte est écrit en UTF-8, comme l'image.
#include "commande/niveaux.h"
#include "jeu/pilote.h"
#include "plateau/carte.h"
#include "plateau/case.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef DOSSIER_NIVEAUX
#error "DOSSIER_NIVEAUX doit donner le dossier des niveaux"
#endif
#ifndef GLOUTO_CONSTRUCTION
#error "GLOUTO_CONSTRUCTION doit dire de quelle construction viennent les mesures"
#endif

namespace {

// Une partie qui dure plus longtemps est coupée : le pilote ne peut pas tourner
// sans fin, et la mesure finit toujours.
constexpr std::int32_t COUPS_MAX = 10000;
constexpr int PARTIES_PAR_DEFAUT = 200;

struct Mesure {
    int numero = 0;
    std::string nom; // UTF-8
    int pastilles = 0;
    int parties = 0;
    int gagnees = 0;
    int coupees = 0;
    double points = 0; // sommes, puis moyennes
    double coups = 0;
};

// Un texte en Windows-1252 (les noms des niveaux) en UTF-8. Les octets 0x80 à
// 0x9F n'y servent pas : ils deviennent '?'.
std::string EnUtf8(std::string_view texte)
{
    std::string utf8;
    for (const char octet : texte) {
        const auto c = static_cast<unsigned char>(octet);
        if (c < 0x80) {
            utf8 += octet;
        } else if (c < 0xA0) {
            utf8 += '?';
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// Une coordonnée de l'image, au dixième de pixel.
std::string Coord(double valeur)
{
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, "%.1f", valeur);
    return tampon;
}

// Un nombre avec `decimales` chiffres après la virgule, à la française.
std::string Nombre(double valeur, int decimales)
{
    char tampon[64];
    std::snprintf(tampon, sizeof tampon, "%.*f", decimales, valeur);
    std::string texte = tampon;
    for (char& c : texte) {
        if (c == '.') {
            c = ',';
        }
    }
    return texte;
}

Mesure MesurerNiveau(const NiveauLivre& niveau, int parties)
{
    Mesure mesure;
    mesure.numero = niveau.numero;
    mesure.nom = EnUtf8(TitreDuNiveau(niveau.numero));
    mesure.parties = parties;
    for (int graine = 1; graine <= parties; ++graine) {
        std::srand(static_cast<unsigned>(graine));
        Carte carte = LireCarte(niveau.chemin);
        if (!carte.valide || !VerifierGenerateurs(carte)) {
            std::exit(EXIT_FAILURE);
        }
        PlacerGlouto(carte);
        mesure.pastilles = CompterCases(carte, PASTILLE);
        const PartiePilotee partie = JouerAuPilote(carte, COUPS_MAX);
        mesure.gagnees += partie.gagnee ? 1 : 0;
        mesure.coupees += !partie.gagnee && !partie.prise ? 1 : 0;
        mesure.points += partie.points;
        mesure.coups += partie.coups;
    }
    mesure.points /= parties;
    mesure.coups /= parties;
    return mesure;
}

double Taux(const Mesure& m)
{
    return 100.0 * m.gagnees / m.parties;
}

// La demi-largeur de l'intervalle de confiance à 95 % de la part gagnée, en points de pourcentage.
double Marge(const Mesure& m)
{
    const double p = static_cast<double>(m.gagnees) / m.parties;
    return 100.0 * 1.96 * std::sqrt(p * (1 - p) / m.parties);
}

// Les pastilles mangées en moyenne, en pour cent de celles du niveau.
double Mangees(const Mesure& m)
{
    return m.pastilles > 0 ? 100.0 * m.points / (10.0 * m.pastilles) : 0;
}

void EcrireTableau(const std::vector<Mesure>& mesures, int parties, double secondes)
{
    std::cout << "Le pilote sur les niveaux livr\u00e9s : " << parties
              << " parties par niveau (graines 1 \u00e0 " << parties << "), " << COUPS_MAX
              << " coups au plus\n"
              << "Construction : " << GLOUTO_CONSTRUCTION << "\n\n";
    std::cout << "| Niveau | Nom | Pastilles | Parties gagn\u00e9es | Points en moyenne | Coups en "
                 "moyenne "
                 "| Coup\u00e9es |\n"
              << "|---:|---|---:|---:|---:|---:|---:|\n";
    for (const Mesure& m : mesures) {
        std::cout << "| " << m.numero << " | " << m.nom << " | " << m.pastilles << " | "
                  << Nombre(Taux(m), 1) << " % \u00b1 " << Nombre(Marge(m), 1) << " | "
                  << Nombre(m.points, 0) << " | " << Nombre(m.coups, 0) << " | " << m.coupees
                  << " |\n";
    }
    std::cout << "\nTemps : " << Nombre(secondes, 1) << " s\n";
}

// Le texte tel qu'il peut aller dans un document XML.
std::string EnXml(const std::string& texte)
{
    std::string xml;
    for (const char c : texte) {
        switch (c) {
        case '&':
            xml += "&amp;";
            break;
        case '<':
            xml += "&lt;";
            break;
        case '>':
            xml += "&gt;";
            break;
        default:
            xml += c;
        }
    }
    return xml;
}

// La courbe : une barre par niveau pour la part de parties gagnées (le
// nombre dans la barre), et une ligne pour la part des pastilles mangées en
// moyenne, sur la même échelle de 0 à 100 %.
std::string DessinerCourbe(const std::vector<Mesure>& mesures, int parties)
{
    constexpr int LARGEUR_IMAGE = 720;
    constexpr int HAUTEUR_IMAGE = 380;
    constexpr int GAUCHE = 52;
    constexpr int DROITE = 12;
    constexpr int HAUT = 64;
    constexpr int BAS = 58;
    constexpr int LARGEUR_GRAPHE = LARGEUR_IMAGE - GAUCHE - DROITE;
    constexpr int HAUTEUR_GRAPHE = HAUTEUR_IMAGE - HAUT - BAS;
    constexpr const char* BLEU = "#3b6fb6";
    constexpr const char* ORANGE = "#d9822b";
    const double pas =
        LARGEUR_GRAPHE / static_cast<double>(std::max<std::size_t>(mesures.size(), 1));
    const auto y = [](double pourcent) { return HAUT + HAUTEUR_GRAPHE * (1 - pourcent / 100); };
    const auto milieu = [pas](std::size_t i) {
        return GAUCHE + pas * (static_cast<double>(i) + 0.5);
    };

    std::ostringstream svg;
    svg << "<?xml version='1.0' encoding='UTF-8'?>\n"
        << "<svg xmlns='http://www.w3.org/2000/svg' width='" << LARGEUR_IMAGE << "' height='"
        << HAUTEUR_IMAGE << "' viewBox='0 0 " << LARGEUR_IMAGE << ' ' << HAUTEUR_IMAGE
        << "' font-family='sans-serif' font-size='12' fill='#333333'>\n"
        << "<rect width='100%' height='100%' fill='#ffffff'/>\n"
        << "<text x='" << GAUCHE << "' y='22' font-size='15' font-weight='bold'>"
        << "Difficult\u00e9 des niveaux : le pilote, " << parties
        << " parties par niveau</text>\n"
        // La légende.
        << "<rect x='" << GAUCHE << "' y='34' width='12' height='12' fill='" << BLEU << "'/>\n"
        << "<text x='" << GAUCHE + 18 << "' y='45'>parties gagn\u00e9es</text>\n"
        << "<line x1='" << GAUCHE + 150 << "' y1='40' x2='" << GAUCHE + 174 << "' y2='40' stroke='"
        << ORANGE << "' stroke-width='2'/>\n"
        << "<circle cx='" << GAUCHE + 162 << "' cy='40' r='3.5' fill='" << ORANGE << "'/>\n"
        << "<text x='" << GAUCHE + 180 << "' y='45'>pastilles mang\u00e9es en moyenne</text>\n";
    // Graduations tous les 20 %.
    for (int pourcent = 0; pourcent <= 100; pourcent += 20) {
        const std::string py = Coord(y(pourcent));
        svg << "<line x1='" << GAUCHE << "' y1='" << py << "' x2='" << GAUCHE + LARGEUR_GRAPHE
            << "' y2='" << py << "' stroke='" << (pourcent == 0 ? "#444444" : "#e2e2e2") << "'/>\n"
            << "<text x='" << GAUCHE - 6 << "' y='" << Coord(y(pourcent) + 4)
            << "' text-anchor='end'>" << pourcent << " %</text>\n";
    }
    // Les barres, leur nombre dedans (au-dessus d'une barre trop courte),
    // le numéro et le nom du niveau dessous.
    for (std::size_t i = 0; i < mesures.size(); ++i) {
        const Mesure& m = mesures[i];
        const double largeurBarre = pas * 0.62;
        const double haut = y(Taux(m));
        const bool dedans = HAUT + HAUTEUR_GRAPHE - haut > 22;
        svg << "<rect x='" << Coord(milieu(i) - largeurBarre / 2) << "' y='" << Coord(haut)
            << "' width='" << Coord(largeurBarre) << "' height='"
            << Coord(HAUT + HAUTEUR_GRAPHE - haut) << "' fill='" << BLEU << "'/>\n"
            << "<text x='" << Coord(milieu(i)) << "' y='" << Coord(dedans ? haut + 16 : haut - 5)
            << "' text-anchor='middle' font-weight='bold' fill='"
            << (dedans ? "#ffffff" : "#333333") << "'>" << Nombre(Taux(m), 0) << " %</text>\n"
            << "<text x='" << Coord(milieu(i)) << "' y='" << HAUT + HAUTEUR_GRAPHE + 17
            << "' text-anchor='middle' font-weight='bold'>" << m.numero << "</text>\n"
            << "<text x='" << Coord(milieu(i)) << "' y='" << HAUT + HAUTEUR_GRAPHE + 33
            << "' text-anchor='middle' font-size='11'>" << EnXml(m.nom) << "</text>\n";
    }
    // La ligne des pastilles mangées, par-dessus.
    svg << "<polyline points='";
    for (std::size_t i = 0; i < mesures.size(); ++i) {
        svg << (i == 0 ? "" : " ") << Coord(milieu(i)) << ',' << Coord(y(Mangees(mesures[i])));
    }
    svg << "' fill='none' stroke='" << ORANGE << "' stroke-width='2'/>\n";
    for (std::size_t i = 0; i < mesures.size(); ++i) {
        svg << "<circle cx='" << Coord(milieu(i)) << "' cy='" << Coord(y(Mangees(mesures[i])))
            << "' r='3.5' fill='" << ORANGE << "'/>\n";
    }
    svg << "<text x='" << GAUCHE + LARGEUR_GRAPHE / 2 << "' y='" << HAUTEUR_IMAGE - 6
        << "' text-anchor='middle'>niveau</text>\n"
        << "</svg>\n";
    return svg.str();
}

int Usage()
{
    std::cerr << "usage : difficulte [--parties=N] [--niveaux=DOSSIER] [IMAGE.svg]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    int parties = PARTIES_PAR_DEFAUT;
    std::string dossier = DOSSIER_NIVEAUX;
    std::string image;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--parties=")) {
            const std::string_view nombre = argument.substr(std::string_view("--parties=").size());
            const auto [fin, erreur] =
                std::from_chars(nombre.data(), nombre.data() + nombre.size(), parties);
            if (erreur != std::errc{} || fin != nombre.data() + nombre.size() || parties <= 0) {
                return Usage();
            }
        } else if (argument.starts_with("--niveaux=")) {
            dossier = argument.substr(std::string_view("--niveaux=").size());
        } else if (argument.starts_with("-") || !image.empty()) {
            return Usage();
        } else {
            image = argument;
        }
    }

    const std::vector<NiveauLivre> niveaux = NiveauxDuDossier(dossier);
    if (niveaux.empty()) {
        std::cerr << "difficulte : aucun niveau dans \u00ab " << dossier << " \u00bb\n";
        return 1;
    }
    const auto debut = std::chrono::steady_clock::now();
    std::vector<Mesure> mesures;
    mesures.reserve(niveaux.size());
    for (const NiveauLivre& niveau : niveaux) {
        mesures.push_back(MesurerNiveau(niveau, parties));
    }
    const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
    EcrireTableau(mesures, parties, duree.count());

    if (!image.empty()) {
        std::ofstream fichier(image, std::ios::binary | std::ios::trunc);
        fichier << DessinerCourbe(mesures, parties);
        if (!fichier.flush()) {
            std::cerr << "difficulte : impossible d'\u00e9crire \u00ab " << image << " \u00bb\n";
            return 1;
        }
    }
    return 0;
}
