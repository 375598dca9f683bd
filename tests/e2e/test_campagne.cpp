// Graines, démo et campagne du vrai programme, l'entrée et les sorties dans
// des fichiers : une partie semée est la même d'une exécution à l'autre et
// d'une construction à l'autre (une empreinte de référence), la démo se
// rejoue comme une partie tapée au clavier, et la campagne enchaîne les
// niveaux livrés, chacun semé de sa graine, le score reporté de l'un à
// l'autre.
#include "commande/niveaux.h"
#include "processus.h"
#include "transcription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// La taille d'un plateau dans un transcript : 21 rangées de 78 octets et
// leurs sauts de ligne.
constexpr std::size_t OCTETS_PLATEAU = std::size_t{LARGEUR + 1} * HAUTEUR;
const std::string SCORE = "Vous avez ";

// Le niveau de la salle : les fantômes courent dans une petite salle fermée
// (colonnes 30 à 49, rangées 3 à 8), Glouto part de (1, 1) dans un couloir
// fermé de dix pastilles, à l'abri : la partie ne dépend que de la graine et
// des touches.
Plateau Salle()
{
    Plateau p;
    p.fill(Rangee(""));
    p[1] = Rangee("#P" + std::string(10, '.'));
    for (int y = 3; y <= 8; ++y) {
        p[static_cast<std::size_t>(y)].replace(30, 20, std::string(20, ' '));
    }
    CaseDe(p, {40, 5}) = 'F';
    return p;
}

// Empreinte FNV-1a 64 bits d'une sortie.
std::uint64_t Empreinte(const std::string& octets)
{
    std::uint64_t e = 0xcbf29ce484222325ULL;
    for (const char c : octets) {
        e ^= static_cast<unsigned char>(c);
        e *= 0x100000001b3ULL;
    }
    return e;
}

// Les plateaux d'un transcript, dans l'ordre : les 1 659 octets qui précèdent
// chaque ligne du score.
std::vector<std::string> Plateaux(const std::string& transcript)
{
    std::vector<std::string> plateaux;
    for (std::size_t i = transcript.find(SCORE); i != std::string::npos;
         i = transcript.find(SCORE, i + 1)) {
        if (i >= OCTETS_PLATEAU) {
            plateaux.push_back(transcript.substr(i - OCTETS_PLATEAU, OCTETS_PLATEAU));
        }
    }
    return plateaux;
}

// Les touches qu'un joueur aurait tapées pour jouer la partie d'un
// transcript, lues sur les déplacements de Glouto (octet 2) d'un plateau au
// suivant : un pas (bords traversés) est sa lettre ; sur place, Glouto a
// poussé un mur voisin (toute case qui n'est ni vide, ni pastille, ni
// fantôme, ni Glouto) : la lettre de ce mur.
std::string Touches(const std::string& transcript)
{
    const std::vector<std::string> plateaux = Plateaux(transcript);
    std::string touches;
    for (std::size_t i = 1; i < plateaux.size(); ++i) {
        const std::string& avant = plateaux[i - 1];
        const std::size_t a = avant.find('\x02');
        const std::size_t b = plateaux[i].find('\x02');
        EXPECT_TRUE(a != std::string::npos && b != std::string::npos) << "plateau " << i;
        const int ax = static_cast<int>(a % (LARGEUR + 1));
        const int ay = static_cast<int>(a / (LARGEUR + 1));
        const int bx = static_cast<int>(b % (LARGEUR + 1));
        const int by = static_cast<int>(b / (LARGEUR + 1));
        struct Pas {
            char lettre;
            int dx;
            int dy;
        };
        char lettre = '?';
        for (const Pas p : {Pas{'E', 1, 0}, Pas{'N', 0, -1}, Pas{'O', -1, 0}, Pas{'S', 0, 1}}) {
            const int x = (ax + p.dx + LARGEUR) % LARGEUR;
            const int y = (ay + p.dy + HAUTEUR) % HAUTEUR;
            const char voisine =
                avant[static_cast<std::size_t>(y) * (LARGEUR + 1) + static_cast<std::size_t>(x)];
            const bool mur =
                voisine != ' ' && voisine != '.' && voisine != '\x01' && voisine != '\x02';
            if ((x == bx && y == by) || (lettre == '?' && a == b && mur)) {
                lettre = p.lettre;
            }
        }
        EXPECT_NE(lettre, '?') << "plateau " << i;
        touches += lettre;
    }
    return touches;
}

// Un transcript dont chaque « Vous avez N points » compte `reportes` points
// de plus : la même partie jouée dans une campagne, après d'autres niveaux.
std::string AvecPointsReportes(const std::string& transcript, int reportes)
{
    std::string resultat;
    std::size_t debut = 0;
    for (std::size_t i = transcript.find(SCORE); i != std::string::npos;
         i = transcript.find(SCORE, debut)) {
        const std::size_t nombre = i + SCORE.size();
        const std::size_t fin = transcript.find(' ', nombre);
        resultat += transcript.substr(debut, nombre - debut);
        resultat += std::to_string(std::stoi(transcript.substr(nombre, fin - nombre)) + reportes);
        debut = fin;
    }
    return resultat + transcript.substr(debut);
}

// La ligne qui sépare deux niveaux d'une campagne, en UTF-8 (LANG=C.UTF-8).
std::string LigneDuNiveau(int numero)
{
    return EnUtf8("Niveau " + std::to_string(numero) + " : " + TitreDuNiveau(numero) + "\n");
}

const std::string CAMPAGNE_FINIE = "Campagne finie\n";

using Graines = Glouto;

// La même graine, le même niveau et les mêmes touches : la même partie, à
// chaque exécution, et dans chaque construction (l'intégration continue
// lance ces tests en Release avec clang++ et en MinSizeRel avec g++) :
// l'empreinte de la sortie est celle de référence, tirée de la bibliothèque
// C de Debian (rand de la glibc). Une autre graine, d'autres fantômes.
TEST_F(Graines, MemePartieDUneExecutionEtDUneConstructionALAutre)
{
    EcrireCarte(Salle());
    // Neuf pastilles, puis Glouto pousse le mur du nord soixante fois pendant
    // que les fantômes courent.
    const std::string touches = std::string(9, 'e') + std::string(60, 'n') + "q";
    const Resultat r = Lancer(touches, {}, {"--graine=1734012345"});
    ASSERT_EQ(r.statut, 0) << r.erreur;
    EXPECT_EQ(r.erreur, "");
    EXPECT_EQ(Plateaux(r.sortie).size(), 70U);
    EXPECT_TRUE(r.sortie.ends_with(MENU + INVITE + DEFAITE));
    EXPECT_EQ(r.sortie.find("Graine"), std::string::npos);
    EXPECT_EQ(Empreinte(r.sortie), 0xb0ab2bf95e8c44d3ULL) << "dernier plateau :\n"
                                                          << Montrer(Plateaux(r.sortie).back());
    EXPECT_TRUE(MemesOctets(r.sortie, Lancer(touches, {}, {"--graine=1734012345"}).sortie));
    EXPECT_NE(r.sortie, Lancer(touches, {}, {"--graine=1734012346"}).sortie);
}

using Demo = Glouto;

// La démo sur les niveaux livrés 1 et 8, vers un fichier : exactement ce
// que la partie écrit quand un joueur tape les touches qu'on lit sur son
// transcript, puis Q (la lettre que la boucle lit encore, la partie finie) ;
// avec la même graine, la même partie. Parmi elles, au moins une victoire et
// une défaite (Glouto pris : ses touches vont jusqu'à la prise).
TEST_F(Demo, RejoueeCommeUnePartieTapee)
{
    int victoires = 0;
    int defaites = 0;
    for (const char* niveau : {"1", "8"}) {
        for (const char* graine : {"--graine=1", "--graine=2"}) {
            SCOPED_TRACE(std::string("-n ") + niveau + " " + graine);
            const Resultat demo = Lancer("", {}, {"--demo", graine, "-n", niveau});
            ASSERT_EQ(demo.statut, 0) << demo.erreur;
            EXPECT_EQ(demo.erreur, "");
            const std::string touches = Touches(demo.sortie);
            EXPECT_GT(touches.size(), 10U);
            const Resultat tapee = Lancer(touches + "Q", {}, {graine, "-n", niveau});
            EXPECT_TRUE(MemesOctets(tapee.sortie, demo.sortie));
            EXPECT_EQ(tapee.statut, 0);
            std::string fin = MENU;
            fin += INVITE;
            victoires += demo.sortie.ends_with(fin + VICTOIRE) ? 1 : 0;
            defaites += demo.sortie.ends_with(fin + DEFAITE) ? 1 : 0;
        }
    }
    EXPECT_EQ(victoires + defaites, 4);
    EXPECT_GE(victoires, 1);
    EXPECT_GE(defaites, 1);
}

// Sur un niveau qu'elle ne peut pas finir (sans pastille), la démo abandonne
// au bout de 3 000 coups sans pastille : la partie finit, même vers un tube.
TEST_F(Demo, AbandonneSansPastilleAManger)
{
    Plateau p = PlateauDeBase();
    for (std::string& rangee : p) {
        std::replace(rangee.begin(), rangee.end(), '.', ' ');
    }
    EcrireCarte(p);
    const Resultat r = Lancer("", {}, {"--demo"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(Plateaux(r.sortie).size(), 3001U);
    EXPECT_TRUE(r.sortie.ends_with(MENU + INVITE + DEFAITE))
        << Montrer(r.sortie.substr(r.sortie.size() - 200));
}

// Une installation à nous : une copie du programme, ses niveaux livrés à
// côté de lui (niveaux/) : 1 et 3, le niveau de base (quatre pastilles, les
// fantômes emmurés, gagné par « eeesne ») ; 2, la salle (dix pastilles, des
// fantômes qui courent, gagné par dix « e »).
class Campagne : public Glouto {
public:
    void SetUp() override
    {
        Glouto::SetUp();
        const fs::path dossier = racine_ / "installation";
        fs::create_directories(dossier / "niveaux");
        fs::copy_file(GLOUTO_CHEMIN, dossier / "glouto");
        programme_ = dossier / "glouto";
        Plateau trois = PlateauDeBase();
        trois[5][10] = 'X';
        EcrireFichier(dossier / "niveaux" / "Niveau1-ANSI.map", TexteCarte(PlateauDeBase()));
        EcrireFichier(dossier / "niveaux" / "Niveau2-ANSI.map", TexteCarte(Salle()));
        EcrireFichier(dossier / "niveaux" / "Niveau3-ANSI.map", TexteCarte(trois));
        troisieme_ = trois;
    }

    // Le niveau de base gagné par « eeesne », à partir de `points`.
    static std::string Base(const Plateau& plateau, int points, const std::string& fin)
    {
        Attendu a{plateau, {GENERATEUR_FANTOMES}, 0, ""};
        Tour(a, Trouver(plateau, 'P'), points);
        for (const auto& [lieu, gain] : std::vector<std::pair<Lieu, int>>{{{77, 1}, 10},
                                                                          {{0, 1}, 20},
                                                                          {{1, 1}, 20},
                                                                          {{1, 2}, 30},
                                                                          {{1, 1}, 30},
                                                                          {{2, 1}, 40}}) {
            Tour(a, lieu, points + gain);
        }
        return a.sortie + fin;
    }

    Plateau troisieme_;
};

const std::string GAGNE_BASE = "eeesne";
const std::string GAGNE_SALLE = std::string(10, 'e');

// Les trois niveaux gagnés à la suite : chaque niveau gagné, la ligne qui
// nomme le suivant, puis son transcript, le score reporté ; le niveau de rang
// k est semé de graine + k modulo 2^32 (4294967295, puis 0, puis 1) : c'est la
// partie que ce niveau joue seul avec cette graine. Le dernier gagné, la
// campagne le dit.
TEST_F(Campagne, ReporteLeScoreEtSemeChaqueNiveau)
{
    const std::string touches = GAGNE_BASE + "e" + GAGNE_SALLE + "n" + GAGNE_BASE + "s";
    const Resultat r = Lancer(touches, {}, {"-c", "--graine=4294967295"});
    ASSERT_EQ(r.statut, 0) << r.erreur;
    EXPECT_EQ(r.erreur, "");

    const Resultat salle = Lancer(GAGNE_SALLE + "n", {}, {"--graine=0", "-n", "2"});
    EXPECT_NE(salle.sortie, Lancer(GAGNE_SALLE + "n", {}, {"--graine=2", "-n", "2"}).sortie)
        << "la salle ne dépend pas de la graine";
    const std::string attendu = Base(PlateauDeBase(), 0, VICTOIRE) + LigneDuNiveau(2) +
                                AvecPointsReportes(salle.sortie, 40) + LigneDuNiveau(3) +
                                Base(troisieme_, 140, VICTOIRE) + CAMPAGNE_FINIE;
    EXPECT_TRUE(MemesOctets(attendu, r.sortie));
    // Le troisième niveau, seul avec sa graine (4294967295 + 2 = 1) : ses
    // fantômes sont emmurés, il ne montre que le score reporté.
    EXPECT_TRUE(MemesOctets(
        AvecPointsReportes(Lancer(GAGNE_BASE + "s", {}, {"--graine=1", "-n", "3"}).sortie, 140),
        Base(troisieme_, 140, VICTOIRE)));
}

// Q, ou la fin de l'entrée, finit la campagne sur le verdict du niveau ;
// depuis -n 2, la campagne commence au niveau 2 sans point ; la démo joue la
// campagne comme le ferait un joueur qui taperait ses touches.
TEST_F(Campagne, FinieParQOuDepuisUnNiveau)
{
    const Resultat q = Lancer(GAGNE_BASE + "n" + "eq", {}, {"-c", "--graine=5"});
    const Resultat salle = Lancer("eq", {}, {"--graine=6", "-n", "2"});
    EXPECT_TRUE(MemesOctets(Base(PlateauDeBase(), 0, VICTOIRE) + LigneDuNiveau(2) +
                                AvecPointsReportes(salle.sortie, 40),
                            q.sortie));
    EXPECT_EQ(q.statut, 0);

    // L'entrée finie après la victoire : le niveau suivant commence, et
    // finit aussitôt, comme une partie sans touche.
    const Resultat fin = Lancer(GAGNE_BASE, {}, {"-c", "--graine=5"});
    EXPECT_TRUE(
        MemesOctets(Base(PlateauDeBase(), 0, "\n" + VICTOIRE) + LigneDuNiveau(2) +
                        AvecPointsReportes(Lancer("", {}, {"--graine=6", "-n", "2"}).sortie, 40),
                    fin.sortie));

    const Resultat depuis2 =
        Lancer(GAGNE_SALLE + "o" + GAGNE_BASE + "q", {}, {"-c", "-n", "2", "--graine=9"});
    EXPECT_TRUE(MemesOctets(Lancer(GAGNE_SALLE + "o", {}, {"--graine=9", "-n", "2"}).sortie +
                                LigneDuNiveau(3) + Base(troisieme_, 100, VICTOIRE) + CAMPAGNE_FINIE,
                            depuis2.sortie));

    // La démo : ses touches, niveau par niveau, chacun suivi de Q.
    const Resultat demo = Lancer("", {}, {"--demo", "-c", "--graine=12"});
    ASSERT_EQ(demo.statut, 0) << demo.erreur;
    EXPECT_TRUE(demo.sortie.ends_with(VICTOIRE + CAMPAGNE_FINIE));
    std::string touches;
    std::size_t debut = 0;
    for (std::size_t fin = demo.sortie.find(VICTOIRE); fin != std::string::npos;
         fin = demo.sortie.find(VICTOIRE, debut)) {
        touches += Touches(demo.sortie.substr(debut, fin - debut)) + "Q";
        debut = fin + VICTOIRE.size();
    }
    EXPECT_TRUE(MemesOctets(demo.sortie, Lancer(touches, {}, {"-c", "--graine=12"}).sortie));
}

} // namespace
