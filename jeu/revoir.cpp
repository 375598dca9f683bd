#include "jeu/revoir.h"

#include "console/terminal.h"
#include "jeu/partie.h"
#include "scores/affichage.h"
#include "systeme/ecriture.h"
#include "systeme/erreurs.h"
#include "systeme/lecture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <iostream>
#include <langinfo.h>
#include <thread>
#include <unistd.h>

namespace {

// Les vitesses d'une revue dans un terminal : 2^exposant, de ¼ à 16.
constexpr int EXPOSANT_MIN = -2;
constexpr int EXPOSANT_MAX = 4;

// L'écran virtuel de --asciicast.
constexpr const char* TERMINAL_ASCIICAST = "xterm-256color";
constexpr int COLONNES_ASCIICAST = 80;
constexpr int LIGNES_ASCIICAST = 24;

// Une lettre que la boucle des tours accepte (E, N, O, S, Q), ou la fin de
// l'entrée : ce qui finit un coup.
bool FinitUnCoup(int octet)
{
    if (octet == FIN_DE_L_ENTREE) {
        return true;
    }
    return EstChoixAccepte(
        static_cast<char>(octet >= 'a' && octet <= 'z' ? octet - 'a' + 'A' : octet));
}

std::string Resultat(const Score& s)
{
    return std::to_string(s.points) + (s.points < 2 ? " point, " : " points, ") +
           std::to_string(s.coups) + (s.coups < 2 ? " coup, " : " coups, ") + NomDeLIssue(s.issue);
}

// Le rythme d'une partie revue dans un terminal, et les touches qui le
// règlent, lues par AttendreTouche pendant les attentes.
class Rythme {
public:
    // `clavier` : les commandes viennent d'un terminal, dont la fin (Ctrl-D,
    // Ctrl-C, terminal perdu) arrête la revue.
    explicit Rythme(bool clavier) : clavier_(clavier) {}

    // Attend le temps de `touche` (borné à ATTENTE_MAX_MS, divisé par la
    // vitesse) en suivant les commandes ; faux si le spectateur arrête.
    bool Avant(const ToucheLue& touche)
    {
        using Horloge = std::chrono::steady_clock;
        // Le bandeau une fois l'écran ouvert, au premier plateau.
        if (!bandeauMontre_) {
            Bandeau();
            bandeauMontre_ = true;
        }
        // Ce qui reste à attendre, en millisecondes de la partie.
        double restant = std::min(touche.delaiMs, ATTENTE_MAX_MS);
        // Chaque coup se montre, même tapé d'avance (sans délai) : c'est
        // l'attente d'une touche qui donne à l'écran le tour joué.
        bool montre = false;
        while (!unCoup_) {
            if (pause_) {
                montre = true;
                if (!Commande(AttendreTouche(-1))) {
                    return false;
                }
                continue;
            }
            if (restant <= 0) {
                if (montre) {
                    break;
                }
                montre = true;
                const int lue = AttendreTouche(0);
                if (lue != AUCUNE_TOUCHE && !Commande(lue)) {
                    return false;
                }
                continue;
            }
            montre = true;
            const double vitesse = std::ldexp(1.0, exposant_);
            const int attente = std::max(1, static_cast<int>(std::ceil(restant / vitesse)));
            const auto debut = Horloge::now();
            int lue = AUCUNE_TOUCHE;
            if (sansCommandes_) {
                // Plus rien à lire : la partie montrée, puis l'attente seule.
                AttendreTouche(0);
                std::this_thread::sleep_for(std::chrono::milliseconds(attente));
            } else {
                lue = AttendreTouche(attente);
            }
            restant -=
                std::chrono::duration<double, std::milli>(Horloge::now() - debut).count() * vitesse;
            if (lue != AUCUNE_TOUCHE && !Commande(lue)) {
                return false;
            }
        }
        if (unCoup_ && FinitUnCoup(touche.octet)) {
            unCoup_ = false;
        }
        return true;
    }

private:
    // Une touche du spectateur ; faux pour arrêter.
    bool Commande(int touche)
    {
        switch (touche) {
        case -1:
            // Ctrl-D, Ctrl-C ou le terminal perdu : la fin. Un fichier ou un
            // tube fini ne commande plus rien.
            if (clavier_) {
                return false;
            }
            sansCommandes_ = true;
            pause_ = false;
            break;
        case 'q':
        case 'Q':
            return false;
        case ' ':
            pause_ = !pause_;
            break;
        case '.':
        case 'e':
        case 'E':
            unCoup_ = pause_;
            break;
        case '+':
            exposant_ = std::min(exposant_ + 1, EXPOSANT_MAX);
            break;
        case '-':
            exposant_ = std::max(exposant_ - 1, EXPOSANT_MIN);
            break;
        default:
            return true;
        }
        Bandeau();
        return true;
    }

    void Bandeau() const
    {
        // Ajoutés l'un à l'autre plutôt qu'avec « "x" + … » : g++ 12 à -O3
        // voit là un chevauchement qui n'existe pas (-Wrestrict).
        std::string vitesse = exposant_ < 0 ? "x1/" : "x";
        vitesse += std::to_string(1 << (exposant_ < 0 ? -exposant_ : exposant_));
        AfficherBandeau(pause_
                            ? "Revue en pause " + vitesse +
                                  " | Espace : reprendre | . : un coup | + - : vitesse | Q : fin"
                            : "Revue " + vitesse + " | Espace : pause | + - : vitesse | Q : fin");
    }

    bool clavier_;
    int exposant_ = 0;
    bool pause_ = false;
    bool unCoup_ = false;
    bool sansCommandes_ = false;
    bool bandeauMontre_ = false;
};

// Le fichier d'une partie, lu entier (au plus TAILLE_PARTIE_MAX octets, et un
// de plus pour savoir qu'il est trop grand) ; un tube convient aussi. Faux,
// la raison donnée, s'il ne se lit pas.
bool LireFichierDePartie(const std::string& chemin, std::string& contenu, std::string& raison)
{
    const int fd = OuvrirSansAttendre(chemin.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        raison = TexteErreur(errno);
        return false;
    }
    const int erreur = LireTout(fd, TAILLE_PARTIE_MAX + 1, contenu);
    ::close(fd);
    if (erreur != 0) {
        raison = TexteErreur(erreur);
        return false;
    }
    return true;
}

// « 1.234 » : des millisecondes en secondes.
std::string Secondes(std::uint64_t millisecondes)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%llu.%03llu",
                  static_cast<unsigned long long>(millisecondes / 1000),
                  static_cast<unsigned long long>(millisecondes % 1000));
    return texte;
}

// Vrai quand la locale du programme (LC_CTYPE) écrit en UTF-8.
bool LocaleUtf8()
{
    std::string jeu = ::nl_langinfo(CODESET);
    std::erase(jeu, '-');
    std::transform(jeu.begin(), jeu.end(), jeu.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return jeu == "UTF8";
}

// Des octets dans le jeu de caractères de la locale (ce que curses écrit pour
// elle), en UTF-8 ; une suite coupée à la fin attend les octets suivants
// dans `etat`, un octet que la locale ne sait pas lire devient U+FFFD.
std::string LocaleVersUtf8(std::string_view octets, std::mbstate_t& etat)
{
    std::string utf8;
    const auto ajouter = [&utf8](char32_t c) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    std::size_t i = 0;
    while (i < octets.size()) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, octets.data() + i, octets.size() - i, &etat);
        if (n == static_cast<std::size_t>(-2)) {
            break; // la suite viendra
        }
        if (n == static_cast<std::size_t>(-1)) {
            etat = std::mbstate_t{};
            ajouter(0xFFFD);
            ++i;
            continue;
        }
        ajouter(static_cast<char32_t>(c));
        i += std::max<std::size_t>(n, 1);
    }
    return utf8;
}

// La revue en asciicast v2 : l'en-tête, puis ce que l'écran virtuel a
// écrit avant chaque touche, au temps de la partie (chaque attente bornée
// comme dans un terminal), et l'écran final, dans `document`. Faux si
// l'écran virtuel ne s'ouvre pas.
bool Asciicast(const PartieEnregistree& partie, Revue& revue, std::string& document)
{
    if (!OuvrirEcranVirtuel(TERMINAL_ASCIICAST, COLONNES_ASCIICAST, LIGNES_ASCIICAST)) {
        return false;
    }
    std::uint64_t duree = 0;
    for (const ToucheLue& t : partie.touches) {
        duree += std::min(t.delaiMs, ATTENTE_MAX_MS);
    }
    const std::int64_t debut =
        std::max<std::int64_t>(0, partie.score.dateMs - static_cast<std::int64_t>(duree)) / 1000;
    document = R"({"version": 2, "width": )" + std::to_string(COLONNES_ASCIICAST) +
               R"(, "height": )" + std::to_string(LIGNES_ASCIICAST) + R"(, "timestamp": )" +
               std::to_string(debut) + R"(, "env": {"TERM": ")" + TERMINAL_ASCIICAST +
               R"("}, "title": "Glouto"})" + "\n";
    std::uint64_t temps = 0;
    std::string reste;
    // Un asciicast est en UTF-8 : l'écran virtuel écrit dans le jeu de
    // caractères de la locale, converti s'il en a un autre.
    const bool utf8 = LocaleUtf8();
    std::mbstate_t etat{};
    const auto evenement = [&document, &temps, &reste, utf8, &etat] {
        std::string octets = OctetsEcranVirtuel();
        // Pas d'écran alternatif : un lecteur qui écrit dans le terminal
        // (asciinema cat) y laisserait son spectateur, le dernier écran de la
        // partie reste sur l'écran principal.
        for (const std::string_view alternatif : {"\x1B[?1049h", "\x1B[?1049l"}) {
            for (std::size_t i = octets.find(alternatif); i != std::string::npos;
                 i = octets.find(alternatif, i)) {
                octets.erase(i, alternatif.size());
            }
        }
        if (!octets.empty()) {
            document += '[';
            document += Secondes(temps);
            document += ", \"o\", ";
            document += ChaineJson(utf8 ? octets : LocaleVersUtf8(octets, etat), reste);
            document += "]\n";
        }
    };
    revue = Rejouer(partie, [&](std::size_t i) {
        evenement();
        temps += std::min(partie.touches[i].delaiMs, ATTENTE_MAX_MS);
        return true;
    });
    evenement();
    return true;
}

} // namespace

EntreeRejouee::EntreeRejouee(const std::vector<ToucheLue>& touches, Avant avant)
    : touches_(touches), avant_(std::move(avant))
{
}

EntreeRejouee::int_type EntreeRejouee::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (fin_ || arretee_ || auDela_) {
        return traits_type::eof();
    }
    if (donnees_ == touches_.size()) {
        auDela_ = true;
        return traits_type::eof();
    }
    if (avant_ && !avant_(donnees_)) {
        arretee_ = true;
        return traits_type::eof();
    }
    const ToucheLue& touche = touches_[donnees_++];
    if (touche.octet == FIN_DE_L_ENTREE) {
        fin_ = true;
        return traits_type::eof();
    }
    octet_ = static_cast<char>(touche.octet);
    setg(&octet_, &octet_, &octet_ + 1);
    return traits_type::to_int_type(octet_);
}

namespace {

// La partie rejouée finit sur les points, les coups et l'issue du fichier.
bool MemeResultat(const Revue& r)
{
    return r.obtenu.points == r.attendu.points && r.obtenu.coups == r.attendu.coups &&
           r.obtenu.issue == r.attendu.issue;
}

} // namespace

bool Conforme(const Revue& r)
{
    return !r.arretee && !r.auDela && r.donnees == r.touches && MemeResultat(r);
}

std::string TexteDeLaRevue(const Revue& r)
{
    if (r.arretee) {
        return "Revue arr\xEAt\xE9"
               "e au coup " +
               std::to_string(r.obtenu.coups) + " sur " + std::to_string(r.attendu.coups) + ".\n";
    }
    if (Conforme(r)) {
        return "Revue conforme : " + Resultat(r.attendu) + ".\n";
    }
    std::string texte = "Revue non conforme : ";
    if (!MemeResultat(r)) {
        return texte +
               "la partie rejou\xE9"
               "e finit sur " +
               Resultat(r.obtenu) + " ; le fichier dit " + Resultat(r.attendu) + ".\n";
    }
    if (r.auDela) {
        return texte + "le jeu a demand\xE9 plus que les " + std::to_string(r.touches) +
               " touches du fichier.\n";
    }
    return texte + "le jeu n'a lu que " + std::to_string(r.donnees) + " des " +
           std::to_string(r.touches) + " touches du fichier.\n";
}

Carte CarteDeLaPartie(const PartieEnregistree& partie)
{
    Carte carte;
    carte.nom = partie.score.niveau;
    carte.valide = true;
    carte.grille = partie.cases;
    PlacerGlouto(carte);
    carte.glouto.points = partie.reportes;
    return carte;
}

Revue RevueDe(const PartieEnregistree& partie, const Carte& finale, std::int32_t coups,
              const EntreeRejouee& entree)
{
    Revue revue;
    revue.attendu = partie.score;
    revue.obtenu = partie.score;
    revue.obtenu.points = finale.glouto.points;
    revue.obtenu.coups = coups;
    revue.obtenu.issue = IssueDeLaPartie(finale.glouto);
    revue.touches = partie.touches.size();
    revue.donnees = entree.Donnees();
    revue.auDela = entree.AuDela();
    revue.arretee = entree.Arretee();
    revue.finale = finale;
    return revue;
}

Revue Rejouer(const PartieEnregistree& partie, const EntreeRejouee::Avant& avant)
{
    Carte carte = CarteDeLaPartie(partie);
    EntreeRejouee entree(partie.touches, avant);
    std::int32_t coups = 0;
    {
        const EntreeRemplacee remplacee(entree);
        std::srand(partie.graine);
        JouerPartie(carte, coups);
        // Sur l'écran de fin, la partie n'a pas lu la touche qui le ferme : la
        // fin de l'entrée notée à sa place au clavier (JouerPartieGardee), la
        // dernière lettre d'une partie jouée dans un tube.
        if (SurEcranDeFin(carte)) {
            std::cin.get();
        }
    }
    std::cin.clear();
    return RevueDe(partie, carte, coups, entree);
}

std::string ChaineJson(std::string_view octets, std::string& reste)
{
    const std::string tout = reste + std::string(octets);
    reste.clear();
    std::string json = "\"";
    const auto unicode = [&json](std::uint32_t u) {
        constexpr char HEXA[] = "0123456789abcdef";
        json += "\\u";
        for (int decalage = 12; decalage >= 0; decalage -= 4) {
            json += HEXA[(u >> decalage) & 0xF];
        }
    };
    std::size_t i = 0;
    while (i < tout.size()) {
        const auto o = static_cast<unsigned char>(tout[i]);
        if (o < 0x80) {
            switch (o) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (o < 0x20 || o == 0x7F) {
                    unicode(o);
                } else {
                    json += static_cast<char>(o);
                }
            }
            ++i;
            continue;
        }
        // Une suite UTF-8 : sa longueur et les bornes de son deuxième octet
        // (ni forme trop longue, ni moitié de paire, ni au-delà de U+10FFFF).
        std::size_t longueur = 0;
        unsigned char bas = 0x80;
        unsigned char haut = 0xBF;
        if (o >= 0xC2 && o <= 0xDF) {
            longueur = 2;
        } else if (o >= 0xE0 && o <= 0xEF) {
            longueur = 3;
            bas = o == 0xE0 ? 0xA0 : 0x80;
            haut = o == 0xED ? 0x9F : 0xBF;
        } else if (o >= 0xF0 && o <= 0xF4) {
            longueur = 4;
            bas = o == 0xF0 ? 0x90 : 0x80;
            haut = o == 0xF4 ? 0x8F : 0xBF;
        }
        std::size_t valides = longueur == 0 ? 0 : 1;
        while (valides > 0 && valides < longueur && i + valides < tout.size()) {
            const auto suite = static_cast<unsigned char>(tout[i + valides]);
            const bool bonne =
                valides == 1 ? suite >= bas && suite <= haut : suite >= 0x80 && suite <= 0xBF;
            if (!bonne) {
                break;
            }
            ++valides;
        }
        if (valides > 0 && valides < longueur && i + valides == tout.size()) {
            // Coupée à la fin : la suite viendra avec les octets suivants.
            reste = tout.substr(i);
            break;
        }
        if (valides == 0 || valides < longueur) {
            unicode(0xFFFD);
            i += std::max<std::size_t>(valides, 1);
            continue;
        }
        std::uint32_t u = o & (0xFF >> (longueur + 1));
        for (std::size_t k = 1; k < longueur; ++k) {
            u = (u << 6) | (static_cast<unsigned char>(tout[i + k]) & 0x3F);
        }
        if (u >= 0x10000) {
            u -= 0x10000;
            unicode(0xD800 + (u >> 10));
            unicode(0xDC00 + (u & 0x3FF));
        } else {
            unicode(u);
        }
        i += longueur;
    }
    return json + "\"";
}

int RevoirPartie(const std::string& fichier, bool asciicast)
{
    std::string contenu;
    std::string raison;
    if (!LireFichierDePartie(fichier, contenu, raison)) {
        std::cerr << "glouto : impossible de lire \xAB " << fichier << " \xBB : " << raison
                  << std::endl;
        return EXIT_FAILURE;
    }
    PartieEnregistree partie;
    raison = LirePartie(contenu, partie);
    if (!raison.empty()) {
        std::cerr << "glouto : partie \xAB " << fichier << " \xBB illisible : " << raison
                  << std::endl;
        return EXIT_FAILURE;
    }
    Revue revue;
    const bool terminal = !asciicast && ::isatty(STDOUT_FILENO) == 1;
    ChoisirTextes(Textes::DU_JEU);
    if (asciicast) {
        std::string document;
        if (!Asciicast(partie, revue, document)) {
            ChoisirTextes(Textes::NOTRES);
            std::cerr << "glouto : l'\xE9"
                         "cran virtuel ne s'ouvre pas (terminal "
                      << TERMINAL_ASCIICAST << ")" << std::endl;
            return EXIT_FAILURE;
        }
        if (!EcrireTout(STDOUT_FILENO, document)) {
            ChoisirTextes(Textes::NOTRES);
            std::cerr << "Impossible d'\xE9"
                         "crire sur la sortie standard"
                      << std::endl;
            return EXIT_FAILURE;
        }
    } else if (terminal) {
        // Ctrl-C arrête la revue comme Q : le terminal est rendu, la ligne
        // de la revue dite, le statut 0.
        InterruptionCommeTouche(true);
        Rythme rythme(::isatty(STDIN_FILENO) == 1);
        revue = Rejouer(
            partie, [&rythme, &partie](std::size_t i) { return rythme.Avant(partie.touches[i]); });
        InterruptionCommeTouche(false);
    } else {
        revue = Rejouer(partie);
    }
    ChoisirTextes(Textes::NOTRES);
    (terminal ? std::cout : std::cerr) << TexteDeLaRevue(revue) << std::flush;
    // La partie revue gagnée ou perdue reste sur son écran de fin, la ligne
    // de la revue sous le verdict, jusqu'à une touche de qui la regarde.
    if (terminal) {
        FermerEcranDeFin(revue.finale);
    }
    return revue.arretee || Conforme(revue) ? EXIT_SUCCESS : EXIT_FAILURE;
}
