// Les scores : classement, lecture d'un fichier abîmé, enregistrement sous
// verrou, compaction (et ce qu'en laissent des arrêts brutaux), emplacements,
// la table où va chaque partie (jeu/meilleurs_scores.*).
#include "jeu/meilleurs_scores.h"
#include "scores/affichage.h"
#include "scores/emplacement.h"
#include "scores/format.h"
#include "scores/magasin.h"
#include "scores/score.h"
#include "systeme/erreurs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

Score Partie(std::int32_t points, std::int32_t coups, std::int64_t date, std::uint64_t niveau = 1,
             std::string joueur = "alice")
{
    Score s;
    s.joueur = std::move(joueur);
    s.niveau = "Niveau1-ANSI.map";
    s.empreinte = niveau;
    s.points = points;
    s.coups = coups;
    s.issue = points >= 100 ? Issue::VICTOIRE : Issue::DEFAITE;
    s.dateMs = date;
    s.numero = static_cast<std::int32_t>(date % 1000);
    return s;
}

// La même, jouée par le processus `numero`.
Score PartieDe(std::int32_t numero, std::int32_t points, std::int32_t coups, std::int64_t date)
{
    Score s = Partie(points, coups, date);
    s.numero = numero;
    return s;
}

std::string Lignes(const std::vector<Score>& scores)
{
    std::string texte;
    for (const Score& s : scores) {
        texte += LigneDeScore(s);
    }
    return texte;
}

std::string Contenu(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void Remplacer(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f << octets;
}

class Dossier : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string modele = (fs::temp_directory_path() / "glouto-scores-XXXXXX").string();
        ASSERT_NE(::mkdtemp(modele.data()), nullptr);
        dossier_ = modele;
        fichier_ = dossier_ / "scores";
    }
    void TearDown() override { fs::remove_all(dossier_); }

    fs::path dossier_;
    fs::path fichier_;
};

} // namespace

TEST(Classement, PointsPuisCoupsPuisDate)
{
    struct Cas {
        Score devant;
        Score derriere;
    };
    const Cas cas[] = {
        {Partie(30, 50, 9), Partie(20, 1, 1)}, // plus de points, malgré les coups et la date
        {Partie(20, 4, 9), Partie(20, 5, 1)},  // moins de coups, malgré la date
        {Partie(20, 5, 1), Partie(20, 5, 2)},  // la plus ancienne
        // Dans la même seconde, la plus ancienne à la milliseconde, quel que
        // soit le numéro de son processus.
        {PartieDe(999, 20, 5, 1'700'000'000'100), PartieDe(1, 20, 5, 1'700'000'000'101)},
    };
    for (const Cas& c : cas) {
        EXPECT_TRUE(PasseDevant(c.devant, c.derriere));
        EXPECT_FALSE(PasseDevant(c.derriere, c.devant));
    }
    EXPECT_FALSE(PasseDevant(Partie(20, 5, 1), Partie(20, 5, 1)));
}

TEST(Classement, DixMeilleuresParNiveauMemeJoueurPlusieursFois)
{
    std::vector<Score> scores;
    for (int i = 1; i <= 15; ++i) {
        scores.push_back(Partie(10 * i, 100 - i, i, 1, "alice"));
        scores.push_back(Partie(5 * i, i, 100 + i, 2, "bob"));
    }
    std::reverse(scores.begin(), scores.end());
    const std::vector<Score> table = TableDuNiveau(scores, 1);
    ASSERT_EQ(table.size(), TAILLE_TABLE);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].points, 150 - 10 * static_cast<int>(i));
        EXPECT_EQ(table[i].empreinte, 1U);
    }
    // Toutes les tables : le niveau 1 d'abord (sa meilleure partie mène),
    // chacune coupée à dix, dans l'ordre du classement.
    const std::vector<Score> toutes = MeilleuresParties(scores);
    ASSERT_EQ(toutes.size(), 2 * TAILLE_TABLE);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), toutes.begin()));
    EXPECT_EQ(toutes[TAILLE_TABLE].empreinte, 2U);
    EXPECT_EQ(toutes[TAILLE_TABLE].points, 75);
    EXPECT_EQ(PartiesGardees(scores), toutes);
}

TEST(Classement, CompactionGardeLesNiveauxLesPlusRecents)
{
    std::vector<Score> scores;
    for (std::size_t i = 0; i < NIVEAUX_MAX + 5; ++i) {
        scores.push_back(Partie(10, 1, static_cast<std::int64_t>(i), i + 1));
    }
    const std::vector<Score> gardees = PartiesGardees(scores);
    ASSERT_EQ(gardees.size(), NIVEAUX_MAX);
    for (const Score& s : gardees) {
        EXPECT_GT(s.empreinte, 5U); // les cinq plus anciens sont partis
    }
}

TEST(Format, AllerRetourAvecDesNomsQuelconques)
{
    for (const std::string joueur : {"alice", "jos\xC3\xA9", "a b%c", "\x1B[2J", "x\ty"}) {
        Score s = Partie(1230, 77, 1'800'000'000, 0xFEDCBA9876543210ULL, joueur);
        s.niveau = "mon niveau %.map";
        s.numero = 2'147'483'647;
        const std::string ligne = LigneDeScore(s);
        ASSERT_EQ(ligne.back(), '\n');
        ASSERT_LE(ligne.size(), LIGNE_MAX + 1);
        for (const char c : ligne.substr(0, ligne.size() - 1)) {
            EXPECT_TRUE(c >= ' ' && c <= '~') << ligne;
        }
        Score lu;
        ASSERT_TRUE(LireLigneDeScore(ligne.substr(0, ligne.size() - 1), lu)) << ligne;
        EXPECT_EQ(lu, s);
    }
    // Des noms trop longs sont coupés à leur borne.
    Score s = Partie(10, 1, 1, 1, std::string(500, 'j'));
    s.niveau = std::string(500, '\xE9');
    const std::vector<Score> lus = LireScores(LigneDeScore(s));
    ASSERT_EQ(lus.size(), 1U);
    EXPECT_EQ(lus[0].joueur, std::string(JOUEUR_MAX, 'j'));
    EXPECT_EQ(lus[0].niveau, std::string(NIVEAU_MAX, '\xE9'));
}

// Une ligne modifiée puis munie d'une somme juste : seul le contenu des
// champs peut la faire refuser.
std::string AvecSomme(const std::string& corps)
{
    std::uint32_t somme = 0x811c9dc5U;
    const std::string tete = corps + " ";
    for (const char c : tete) {
        somme ^= static_cast<unsigned char>(c);
        somme *= 0x01000193U;
    }
    char hexa[9];
    std::snprintf(hexa, sizeof hexa, "%08x", somme);
    return tete + hexa;
}

TEST(Format, LignesAbimeesSautees)
{
    const std::string bonne = LigneDeScore(Partie(120, 14, 1'700'000'000));
    const std::string juste = bonne.substr(0, bonne.size() - 1);
    const std::string corps = juste.substr(0, juste.size() - 9);
    ASSERT_EQ(corps, "G2 0000000000000001 120 14 V 1700000000 0 alice Niveau1-ANSI.map");
    Score lu;
    ASSERT_TRUE(LireLigneDeScore(juste, lu));
    ASSERT_TRUE(LireLigneDeScore(AvecSomme(corps), lu));

    const std::string abimees[] = {
        "",
        juste.substr(0, juste.size() - 1),       // somme coupée
        juste.substr(1),                         // début perdu
        juste + "\r",                            // CR LF
        juste.substr(0, juste.size() - 1) + "0", // somme fausse
        juste + " " + juste,                     // deux lignes collées
        juste.substr(0, 30) + juste,             // début d'une autre devant
        AvecSomme("G3 0000000000000001 120 14 V 1700000000 0 alice n"),
        AvecSomme("G1 0000000000000001 120 14 A 1700000000 0 alice n"),      // abandon : G2 seul
        AvecSomme("G2 0000000000000001 120 14 G 1700000000 0 alice n"),      // ni V, ni D, ni A
        AvecSomme("G2 0000000000000001 120 14 V 253402300800000 0 alice n"), // an 10000
        AvecSomme("G1 000000000000001 120 14 V 1700000000 0 alice n"),       // empreinte courte
        AvecSomme("G1 000000000000000G 120 14 V 1700000000 0 alice n"),      // chiffre hexa faux
        AvecSomme("G1 000000000000000A 120 14 V 1700000000 0 alice n"),      // majuscule
        AvecSomme("G1 0000000000000001 0 14 V 1700000000 0 alice n"),        // aucun point
        AvecSomme("G1 0000000000000001 -10 14 V 1700000000 0 alice n"),
        AvecSomme("G1 0000000000000001 +10 14 V 1700000000 0 alice n"),
        AvecSomme("G1 0000000000000001 010 14 V 1700000000 0 alice n"),   // zéro devant
        AvecSomme("G1 0000000000000001 16390 14 V 1700000000 0 alice n"), // plus que le plateau
        AvecSomme("G1 0000000000000001 99999999999999999999 1 V 1 0 a n"),
        AvecSomme("G1 0000000000000001 120 1000000001 V 1700000000 0 alice n"),
        AvecSomme("G1 0000000000000001 120 14 G 1700000000 0 alice n"),   // ni V ni D
        AvecSomme("G1 0000000000000001 120 14 V 253402300800 0 alice n"), // an 10000
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 2147483648 alice n"),
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 al%ice n"),  // % incomplet
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 al%6ce n"),  // % simple
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 al%00ce n"), // octet nul
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 al%C3ce n"), // % majuscules
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 alice n x"), // champ de trop
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 alice"),     // champ manquant
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0  n"),        // nom vide
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 " + std::string(33, 'j') + " n"),
        AvecSomme("G1 0000000000000001 120 14 V 1700000000 0 alice " + std::string(300, 'n')),
        AvecSomme("G1  0000000000000001 120 14 V 1700000000 0 alice n"), // double espace
    };
    std::string fichier;
    for (const std::string& ligne : abimees) {
        Score inchange = Partie(1, 1, 1);
        EXPECT_FALSE(LireLigneDeScore(ligne, inchange)) << ligne;
        EXPECT_EQ(inchange, Partie(1, 1, 1));
        fichier += ligne;
        fichier += "\n";
        fichier += bonne;
    }
    // Dans un fichier, les bonnes lignes restent lisibles entre les
    // abîmées, chacune une seule fois ; une dernière ligne entière mais sans
    // saut de ligne se lit (la partie suivante le lui ajoutera), coupée non.
    fichier += LigneDeScore(Partie(130, 1, 2));
    const std::string derniere = LigneDeScore(Partie(140, 1, 3));
    for (const bool entiere : {true, false}) {
        const std::vector<Score> lus =
            LireScores(fichier + derniere.substr(0, derniere.size() - (entiere ? 1 : 2)));
        ASSERT_EQ(lus.size(), entiere ? 3U : 2U);
        EXPECT_EQ(lus[0], Partie(120, 14, 1'700'000'000));
        EXPECT_EQ(lus[1], Partie(130, 1, 2));
    }
}

// Les lignes G1 des versions d'avant l'abandon se lisent toujours : V ou D,
// la date en secondes ; la même partie écrite en G1 puis en G2 (une
// compaction la réécrit) n'est lue qu'une fois.
TEST(Format, LignesDesVersionsDAvant)
{
    struct Cas {
        std::string corps; // sans la somme
        Issue issue;
        std::int64_t dateMs;
    };
    const Cas cas[] = {
        {"G1 0000000000000001 120 14 V 1700000000 7 alice n", Issue::VICTOIRE, 1'700'000'000'000},
        {"G1 0000000000000001 120 14 D 1700000000 7 alice n", Issue::DEFAITE, 1'700'000'000'000},
        {"G1 0000000000000001 120 14 D 253402300799 7 alice n", Issue::DEFAITE,
         253'402'300'799'000},
        {"G2 0000000000000001 120 14 A 1700000000123 7 alice n", Issue::ABANDON, 1'700'000'000'123},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.corps);
        Score lu;
        ASSERT_TRUE(LireLigneDeScore(AvecSomme(c.corps), lu));
        EXPECT_EQ(lu.issue, c.issue);
        EXPECT_EQ(lu.dateMs, c.dateMs);
        EXPECT_EQ(lu.points, 120);
        EXPECT_EQ(lu.numero, 7);
        // Réécrite, elle passe en G2 ; les deux copies font une partie.
        const std::string g2 = LigneDeScore(lu);
        EXPECT_TRUE(g2.starts_with("G2 ")) << g2;
        const std::vector<Score> lus = LireScores(AvecSomme(c.corps) + "\n" + g2);
        ASSERT_EQ(lus.size(), 1U);
        EXPECT_EQ(lus[0], lu);
    }
    // Un fichier de l'ancienne version compacté : ses parties, en G2.
    std::string ancien;
    for (const Cas& c : cas) {
        ancien += AvecSomme(c.corps) + "\n";
    }
    Compaction compaction;
    ASSERT_TRUE(PreparerCompaction(ancien, ancien.size(), compaction));
    EXPECT_EQ(LireScores(compaction.debut), PartiesGardees(LireScores(ancien)));
    EXPECT_EQ(compaction.debut.find("G1 "), std::string::npos) << compaction.debut;
}

// Une campagne, avec ses niveaux gagnés.
Score Campagne(std::int32_t niveaux, std::int32_t points, std::int64_t date,
               std::uint64_t empreinte = 7)
{
    Score s = Partie(points, 10 * points, date, empreinte);
    s.campagne = true;
    s.niveaux = niveaux;
    s.issue = Issue::DEFAITE;
    return s;
}

// Les lignes C1 des campagnes : aller-retour, un champ de plus que G2 (ses
// niveaux gagnés), des points au plus POINTS_MAX par niveau gagné plus un ;
// une campagne n'est jamais la partie d'un niveau aux mêmes nombres, se
// relit derrière un bout de ligne et reste une campagne après compaction.
TEST(Format, LignesDesCampagnes)
{
    const Score c = Campagne(3, 25410, 1'700'000'000'123);
    const std::string ligne = LigneDeScore(c);
    const std::string juste = ligne.substr(0, ligne.size() - 1);
    EXPECT_EQ(juste.substr(0, juste.size() - 9),
              "C1 0000000000000007 3 25410 254100 D 1700000000123 123 alice Niveau1-ANSI.map");
    Score lu;
    ASSERT_TRUE(LireLigneDeScore(juste, lu));
    EXPECT_EQ(lu, c);
    EXPECT_TRUE(lu.campagne);
    EXPECT_EQ(lu.niveaux, 3);
    EXPECT_EQ(lu.points, 25410);

    const std::string points4 = std::to_string(4 * POINTS_MAX);
    const std::string points4plus = std::to_string(4 * POINTS_MAX + 10);
    struct Cas {
        std::string corps;
        bool valide;
    };
    const Cas cas[] = {
        {"C1 0000000000000007 3 " + points4 + " 14 V 1 0 alice n", true},
        {"C1 0000000000000007 0 16380 14 A 1 0 alice n", true},
        {"C1 0000000000000007 999999 120 14 V 1 0 alice n", true},
        {"C1 0000000000000007 3 " + points4plus + " 14 V 1 0 alice n", false}, // trop de points
        {"C1 0000000000000007 0 16390 14 A 1 0 alice n", false},
        {"C1 0000000000000007 1000000 120 14 V 1 0 alice n", false}, // trop de niveaux
        {"C1 0000000000000007 03 120 14 V 1 0 alice n", false},      // zéro devant
        {"C1 0000000000000007 -1 120 14 V 1 0 alice n", false},
        {"C1 0000000000000007 120 14 V 1 0 alice n", false},     // sans ses niveaux
        {"G2 0000000000000007 3 120 14 V 1 0 alice n", false},   // G2 avec un champ de trop
        {"C1 0000000000000007 3 120 14 V 1 0 alice n x", false}, // champ de trop
        {"C2 0000000000000007 3 120 14 V 1 0 alice n", false},   // marque inconnue
        {"C1 0000000000000007 3 0 14 V 1 0 alice n", false},     // aucun point
        {"C1 0000000000000007 3 120 14 G 1 0 alice n", false},   // ni V, ni D, ni A
    };
    for (const Cas& k : cas) {
        Score inchange = Partie(1, 1, 1);
        EXPECT_EQ(LireLigneDeScore(AvecSomme(k.corps), inchange), k.valide) << k.corps;
        if (!k.valide) {
            EXPECT_EQ(inchange, Partie(1, 1, 1)) << k.corps;
        }
    }

    // La partie d'un niveau aux mêmes nombres est une autre partie.
    Score niveau = c;
    niveau.campagne = false;
    niveau.niveaux = 0;
    niveau.points = 120;
    Score campagne = c;
    campagne.points = 120;
    ASSERT_EQ(LireScores(LigneDeScore(niveau) + LigneDeScore(campagne)).size(), 2U);
    EXPECT_NE(LigneDeScore(campagne), LigneDeScore(niveau));

    // Collée derrière un bout de ligne, à chaque coupe.
    const std::string coupee = LigneDeScore(Partie(120, 14, 1, 1, "C1"));
    for (std::size_t coupe = 0; coupe < coupee.size(); ++coupe) {
        const std::vector<Score> lus = LireScores(coupee.substr(0, coupe) + ligne);
        ASSERT_EQ(lus.size(), 1U) << "coupe " << coupe;
        EXPECT_EQ(lus[0], c);
    }

    // Une compaction la garde, en C1, dans la table de sa campagne.
    const std::string contenu = ligne + LigneDeScore(Partie(120, 14, 1)) +
                                LigneDeScore(Campagne(1, 900, 5)) + LigneDeScore(c);
    Compaction compaction;
    ASSERT_TRUE(PreparerCompaction(contenu, contenu.size(), compaction));
    const std::vector<Score> gardees = LireScores(compaction.debut);
    EXPECT_EQ(gardees, PartiesGardees(LireScores(contenu)));
    ASSERT_EQ(gardees.size(), 3U);
    EXPECT_EQ(TableDuNiveau(gardees, 7), (std::vector<Score>{c, Campagne(1, 900, 5)}));
    EXPECT_TRUE(compaction.debut.starts_with("C1 ")) << compaction.debut;

    // Son empreinte suit ses niveaux et leur ordre ; celle d'un seul niveau
    // n'est pas celle de ses cases.
    EXPECT_NE(EmpreinteCampagne({1, 2}), EmpreinteCampagne({2, 1}));
    EXPECT_NE(EmpreinteCampagne({1, 2}), EmpreinteCampagne({1, 2, 3}));
    EXPECT_NE(EmpreinteCampagne({5}), std::uint64_t{5});
    EXPECT_EQ(EmpreinteCampagne({1, 2}), EmpreinteCampagne({1, 2}));
}

TEST_F(Dossier, EnregistrementApresUneLigneCoupee)
{
    FichierScores fichier = OuvrirFichierScores(fichier_, true, true);
    ASSERT_GE(fichier.fd, 0) << fichier.raison;
    struct stat etat {};
    ASSERT_EQ(::fstat(fichier.fd, &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600U);

    std::vector<Score> scores;
    ASSERT_TRUE(EnregistrerScore(fichier, Partie(10, 1, 1), scores));
    // Une écriture interrompue (disque plein, arrêt brutal) a laissé un bout de ligne.
    const std::string coupee = LigneDeScore(Partie(40, 1, 2)).substr(0, 20);
    Remplacer(fichier_, Contenu(fichier_) + coupee);
    ASSERT_TRUE(EnregistrerScore(fichier, Partie(20, 1, 3), scores));
    EXPECT_EQ(scores, (std::vector<Score>{Partie(10, 1, 1), Partie(20, 1, 3)}));
    EXPECT_EQ(Contenu(fichier_),
              LigneDeScore(Partie(10, 1, 1)) + coupee + "\n" + LigneDeScore(Partie(20, 1, 3)));
    std::vector<Score> relus;
    ASSERT_TRUE(LireFichierScores(fichier, relus));
    EXPECT_EQ(relus, scores);
    FermerFichierScores(fichier);
}

TEST_F(Dossier, CompactionSurPlace)
{
    // 40 parties sur deux niveaux et des lignes abîmées, au-delà de la borne :
    // la partie suivante s'ajoute, puis le fichier est réécrit avec les seules
    // parties des tables.
    std::vector<Score> toutes;
    std::string ancien;
    for (int i = 1; i <= 40; ++i) {
        toutes.push_back(Partie(10 * (i % 17 + 1), i, i, 1 + i % 2));
        ancien += LigneDeScore(toutes.back());
        ancien += i % 5 == 0 ? "abime\n" : "";
    }
    Remplacer(fichier_, ancien);
    const Score nouvelle = Partie(990, 3, 99, 1);
    toutes.push_back(nouvelle);

    FichierScores fichier = OuvrirFichierScores(fichier_, true, false);
    std::vector<Score> scores;
    ASSERT_TRUE(EnregistrerScore(fichier, nouvelle, scores, {ancien.size()}));
    FermerFichierScores(fichier);
    EXPECT_EQ(Contenu(fichier_), Lignes(PartiesGardees(toutes)));
    EXPECT_EQ(TableDuNiveau(scores, 1)[0], nouvelle);
}

// Les pas d'une compaction qu'un arrêt brutal peut séparer : chaque octet de
// l'ajout, chaque octet du début, puis la coupe du fichier.
std::size_t Pas(const Compaction& c)
{
    return c.ajout.size() + c.debut.size() + 1;
}

// Ce que laisse d'un fichier une compaction arrêtée après `pas` pas (tous :
// menée au bout).
std::string Interrompre(std::string fichier, const Compaction& c, std::size_t pas)
{
    const std::size_t ajoute = std::min(pas, c.ajout.size());
    fichier += c.ajout.substr(0, ajoute);
    const std::size_t ecrit = std::min(pas - ajoute, c.debut.size());
    fichier.replace(0, ecrit, c.debut.substr(0, ecrit));
    if (pas > c.ajout.size() + c.debut.size()) {
        fichier.resize(c.debut.size());
    }
    return fichier;
}

// Une partie ajoutée comme EnregistrerScore l'ajoute : sur une ligne à elle.
void AjouterLigne(std::string& fichier, const Score& partie)
{
    if (!fichier.empty() && fichier.back() != '\n') {
        fichier += '\n';
    }
    fichier += LigneDeScore(partie);
}

TEST(Compaction, TroisArretsBrutauxDeSuiteAChaqueOctet)
{
    // 24 parties sur deux niveaux (douze chacun : deux sortent de chaque
    // table) et des lignes abîmées. Puis trois fois : une partie enregistrée,
    // et la compaction qui la suit arrêtée net ; chaque compaction passe, au
    // fil des coupes, par chacun de ses pas. Chaque partie dite enregistrée
    // reste dans sa table ; une quatrième compaction, menée au bout, laisse
    // les seules tables.
    std::vector<Score> depart;
    std::string fichierDepart;
    for (int i = 1; i <= 24; ++i) {
        depart.push_back(Partie(10 * (i % 13 + 1), i, i, 1 + i % 2));
        fichierDepart += LigneDeScore(depart.back()) + (i % 7 == 0 ? "abime\n" : "");
    }
    std::size_t plusLong = 1;
    for (std::size_t coupe = 0; coupe < plusLong; ++coupe) {
        std::string fichier = fichierDepart;
        std::vector<Score> enregistrees = depart;
        for (int tour = 0; tour < 4; ++tour) {
            const Score nouvelle = Partie(200 + tour, 1, 100 + tour, 1 + tour % 2);
            AjouterLigne(fichier, nouvelle);
            enregistrees.push_back(nouvelle);
            Compaction c;
            ASSERT_TRUE(PreparerCompaction(fichier, fichier.size(), c));
            plusLong = std::max(plusLong, Pas(c) + 1);
            const std::size_t pas = tour == 3   ? Pas(c)
                                    : tour == 1 ? Pas(c) - coupe % (Pas(c) + 1)
                                                : coupe % (Pas(c) + 1);
            fichier = Interrompre(fichier, c, pas);
            ASSERT_EQ(MeilleuresParties(LireScores(fichier)), MeilleuresParties(enregistrees))
                << "coupe " << coupe << ", tour " << tour << ", pas " << pas << " sur " << Pas(c);
        }
        EXPECT_EQ(fichier, Lignes(PartiesGardees(enregistrees))) << "coupe " << coupe;
    }
}

TEST_F(Dossier, TailleDeFichierLimiteeSansPlantage)
{
    // Une limite de taille de fichier (ulimit -f) que la partie dépasserait :
    // elle n'est pas enregistrée, le fichier reste tel quel, et le programme
    // n'est pas tué par SIGXFSZ. Une limite que seule la copie de la
    // compaction dépasserait : la partie est enregistrée, la compaction
    // attend.
    const std::string ancien = LigneDeScore(Partie(10, 1, 1)) + LigneDeScore(Partie(20, 1, 2));
    const std::string ligne = LigneDeScore(Partie(30, 1, 3));
    struct Cas {
        std::size_t limite;
        bool enregistree;
        std::string apres;
    };
    const Cas cas[] = {
        {ancien.size() + 10, false, ancien},
        {ancien.size() + ligne.size() + 10, true, ancien + ligne},
    };
    for (const Cas& c : cas) {
        Remplacer(fichier_, ancien);
        const pid_t fils = ::fork();
        ASSERT_GE(fils, 0);
        if (fils == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit limite{c.limite, c.limite};
            FichierScores fichier = OuvrirFichierScores(fichier_, true, false);
            std::vector<Score> scores;
            const bool enregistree = ::setrlimit(RLIMIT_FSIZE, &limite) == 0 &&
                                     EnregistrerScore(fichier, Partie(30, 1, 3), scores, {1});
            ::_exit(enregistree == c.enregistree && fichier.raison.empty() == enregistree ? 0 : 1);
        }
        int statut = 0;
        ASSERT_EQ(::waitpid(fils, &statut, 0), fils);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
            << "limite " << c.limite << ", statut " << statut;
        EXPECT_EQ(Contenu(fichier_), c.apres) << "limite " << c.limite;
    }
}

TEST_F(Dossier, TroisCompactionsArreteesSurDesTablesPleines)
{
    // Les tables pleines de NIVEAUX_MAX niveaux, lignes les plus longues
    // (noms hors ASCII, écrits %XX), dans l'ordre inverse de la réécriture :
    // la plus longue copie qu'ajoute une compaction. Une partie enregistrée,
    // puis trois compactions arrêtées de suite (le joueur tue son propre jeu)
    // ne poussent aucune partie au-delà de ce qui est lu ; la partie suivante
    // mène la compaction au bout.
    const auto longue = [](std::int32_t points, std::int32_t rang, std::uint64_t niveau) {
        Score s = Partie(points, COUPS_MAX - rang, DATE_MAX_MS - rang, niveau,
                         std::string(JOUEUR_MAX, '\xE9'));
        s.niveau = std::string(NIVEAU_MAX, '\xC3');
        s.numero = std::numeric_limits<std::int32_t>::max() - rang;
        return s;
    };
    std::vector<Score> toutes;
    for (std::size_t n = 0; n < NIVEAUX_MAX; ++n) {
        for (std::size_t i = 0; i < TAILLE_TABLE; ++i) {
            toutes.push_back(longue(POINTS_MAX - static_cast<std::int32_t>(i),
                                    static_cast<std::int32_t>(n * TAILLE_TABLE + i) + 10, n + 2));
        }
    }
    std::vector<Score> inverse(PartiesGardees(toutes));
    std::reverse(inverse.begin(), inverse.end());
    const std::string avant = Lignes(inverse);
    ASSERT_GT(avant.size(), TAILLE_COMPACTION);

    // Où s'arrête chacune des trois compactions.
    enum Arret { APRES_AJOUT, MILIEU_DU_DEBUT, AVANT_COUPE };
    const std::array<Arret, 3> cas[] = {
        {APRES_AJOUT, APRES_AJOUT, APRES_AJOUT},
        {MILIEU_DU_DEBUT, MILIEU_DU_DEBUT, MILIEU_DU_DEBUT},
        {AVANT_COUPE, AVANT_COUPE, AVANT_COUPE},
        {APRES_AJOUT, MILIEU_DU_DEBUT, AVANT_COUPE},
    };
    for (const auto& arrets : cas) {
        SCOPED_TRACE(std::to_string(arrets[0]) + std::to_string(arrets[1]) +
                     std::to_string(arrets[2]));
        Remplacer(fichier_, avant);
        std::vector<Score> enregistrees = toutes;
        FichierScores fichier = OuvrirFichierScores(fichier_, true, false);
        std::vector<Score> scores;
        const Score nouvelle = longue(POINTS_MAX, 1, 2);
        ASSERT_TRUE(
            EnregistrerScore(fichier, nouvelle, scores, {std::numeric_limits<std::size_t>::max()}));
        enregistrees.push_back(nouvelle);
        for (const Arret arret : arrets) {
            const std::string contenu = Contenu(fichier_);
            Compaction c;
            ASSERT_TRUE(PreparerCompaction(std::string_view(contenu).substr(0, TAILLE_LECTURE_MAX),
                                           contenu.size(), c));
            const std::size_t pas =
                c.ajout.size() + (arret == APRES_AJOUT       ? 0
                                  : arret == MILIEU_DU_DEBUT ? c.debut.size() / 2
                                                             : c.debut.size());
            Remplacer(fichier_, Interrompre(contenu, c, pas));
            EXPECT_LE(fs::file_size(fichier_), TAILLE_LECTURE_MAX);
            std::vector<Score> lus;
            ASSERT_TRUE(LireFichierScores(fichier, lus)) << fichier.raison;
            ASSERT_EQ(MeilleuresParties(lus), MeilleuresParties(enregistrees));
        }
        const Score suivante = longue(POINTS_MAX, 2, 3);
        ASSERT_TRUE(EnregistrerScore(fichier, suivante, scores)) << fichier.raison;
        enregistrees.push_back(suivante);
        std::vector<Score> lus;
        ASSERT_TRUE(LireFichierScores(fichier, lus)) << fichier.raison;
        EXPECT_EQ(MeilleuresParties(lus), MeilleuresParties(enregistrees));
        EXPECT_EQ(lus.size(), NIVEAUX_MAX * TAILLE_TABLE);
        FermerFichierScores(fichier);
    }
}

TEST_F(Dossier, PartiesSimultaneesToutesEnregistrees)
{
    // Huit joueurs qui finissent ensemble, vingt parties chacun, avec une
    // borne qui force des compactions pendant qu'ils écrivent.
    constexpr int JOUEURS = 8;
    constexpr int PARTIES = 20;
    for (const std::size_t borne : {TAILLE_COMPACTION, std::size_t{2000}}) {
        fs::remove(fichier_);
        std::vector<std::thread> fils;
        fils.reserve(JOUEURS);
        std::vector<int> echecs(JOUEURS, 0);
        for (int j = 0; j < JOUEURS; ++j) {
            fils.emplace_back([this, j, borne, &echecs] {
                for (int p = 0; p < PARTIES; ++p) {
                    FichierScores fichier = OuvrirFichierScores(fichier_, true, true);
                    std::vector<Score> scores;
                    const Score s = Partie(10 * (j * PARTIES + p + 1), 1, j * PARTIES + p);
                    echecs[static_cast<std::size_t>(j)] +=
                        EnregistrerScore(fichier, s, scores, {borne}) ? 0 : 1;
                    FermerFichierScores(fichier);
                }
            });
        }
        for (std::thread& f : fils) {
            f.join();
        }
        EXPECT_EQ(std::count(echecs.begin(), echecs.end(), 0), JOUEURS);
        const std::vector<Score> lus = LireScores(Contenu(fichier_));
        const std::vector<Score> table = TableDuNiveau(lus, 1);
        ASSERT_EQ(table.size(), TAILLE_TABLE);
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].points, 10 * (JOUEURS * PARTIES - static_cast<int>(i)));
        }
        if (borne == TAILLE_COMPACTION) {
            EXPECT_EQ(lus.size(), static_cast<std::size_t>(JOUEURS) * PARTIES);
        }
    }
}

TEST_F(Dossier, OuverturesRefusees)
{
    // Un lien (même vers un bon fichier), un tube nommé (sans bloquer), un dossier.
    Remplacer(dossier_ / "vrai", LigneDeScore(Partie(10, 1, 1)));
    fs::create_symlink(dossier_ / "vrai", dossier_ / "lien");
    ASSERT_EQ(::mkfifo((dossier_ / "tube").c_str(), 0600), 0);
    fs::create_directory(dossier_ / "dossier");
    for (const char* nom : {"lien", "tube", "dossier"}) {
        for (const bool ecrire : {false, true}) {
            FichierScores f = OuvrirFichierScores(dossier_ / nom, ecrire, ecrire);
            EXPECT_LT(f.fd, 0) << nom;
            EXPECT_FALSE(f.raison.empty()) << nom;
            std::vector<Score> scores;
            EXPECT_FALSE(EnregistrerScore(f, Partie(10, 1, 1), scores));
        }
    }
    EXPECT_EQ(Contenu(dossier_ / "vrai"), LigneDeScore(Partie(10, 1, 1)));
}

TEST_F(Dossier, EmplacementDuJoueur)
{
    const std::string maison = (dossier_ / "maison").string();
    const char* ancienne = std::getenv("HOME");
    const std::string ancienneMaison = ancienne != nullptr ? ancienne : "";
    ::setenv("HOME", maison.c_str(), 1);
    struct Cas {
        const char* xdg; // nullptr : pas de variable
        std::string attendu;
    };
    const Cas cas[] = {
        {nullptr, maison + "/.local/state/glouto/scores"},
        {"", maison + "/.local/state/glouto/scores"},
        {"relatif/etat", maison + "/.local/state/glouto/scores"},
        {"/etat/", "/etat/glouto/scores"},
    };
    for (const Cas& c : cas) {
        if (c.xdg == nullptr) {
            ::unsetenv("XDG_STATE_HOME");
        } else {
            ::setenv("XDG_STATE_HOME", c.xdg, 1);
        }
        EXPECT_EQ(CheminScoresJoueur(), c.attendu);
    }
    // Lister ne crée rien ; enregistrer crée les dossiers en 0700.
    ::unsetenv("XDG_STATE_HOME");
    FichierScores lu = OuvrirScoresJoueur(false);
    EXPECT_LT(lu.fd, 0);
    EXPECT_FALSE(fs::exists(maison));
    FichierScores f = OuvrirScoresJoueur(true);
    ASSERT_GE(f.fd, 0) << f.raison;
    FermerFichierScores(f);
    struct stat etat {};
    ASSERT_EQ(::stat((maison + "/.local/state/glouto").c_str(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0700U);
    // Un fichier à la place du dossier : la raison le dit.
    Remplacer(dossier_ / "fichier", "");
    ::setenv("XDG_STATE_HOME", (dossier_ / "fichier").c_str(), 1);
    FichierScores rate = OuvrirScoresJoueur(true);
    EXPECT_LT(rate.fd, 0);
    EXPECT_NE(rate.raison.find("un des dossiers du chemin n'en est pas un"), std::string::npos)
        << rate.raison;
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", ancienneMaison.c_str(), 1);
}

TEST(Affichage, TableEtListe)
{
    const Score a = Partie(120, 14, 0, 1, "alice");
    Score b = Partie(90, 1, 0, 1, "\x1B]0;x");
    b.issue = Issue::ABANDON;
    const std::string table = TexteTable({a, b}, &b);
    EXPECT_EQ(table.substr(0, 17), "Meilleurs scores\n");
    EXPECT_NE(table.find("\n  1.   120 points    14 coups  victoire  alice"), std::string::npos);
    EXPECT_NE(table.find("\n> 2.    90 points     1 coup   abandon   ?]0;x"), std::string::npos)
        << table;

    // Les niveaux livrés d'abord, par numéro, nommés ; puis ceux du joueur par
    // nom de fichier, une autre version du même nom dite comme telle. Jamais
    // l'empreinte.
    const std::vector<NiveauNomme> livres{
        {8, 2, "Les chambres"}, {5, 1, "Les \xEElots"}, {9, 3, ""}};
    std::vector<Score> parties;
    for (const auto& [empreinte, nom, date] : {std::tuple{std::uint64_t{2}, "z.map", 5},
                                               {8, "Niveau2-ANSI.map", 1},
                                               {3, "a.map", 2},
                                               {5, "Niveau1-ANSI.map", 3},
                                               {4, "z.map", 9},
                                               {9, "Niveau3-ANSI.map", 4}}) {
        Score s = Partie(10 * date, 1, date, empreinte);
        s.niveau = nom;
        parties.push_back(s);
    }
    std::string entetes;
    const std::string liste = TexteDesTables(MeilleuresParties(parties), livres);
    std::istringstream lignes(liste);
    for (std::string ligne; std::getline(lignes, ligne);) {
        if (ligne.starts_with("Niveau")) {
            entetes += ligne + "\n";
        }
    }
    EXPECT_EQ(entetes, "Niveau 1 : Les \xEElots\n"
                       "Niveau 2 : Les chambres\n"
                       "Niveau 3\n"
                       "Niveau \xAB a.map \xBB\n"
                       "Niveau \xAB z.map \xBB\n"
                       "Niveau \xAB z.map \xBB (autre version)\n")
        << liste;
    EXPECT_TRUE(liste.starts_with("Niveau 1 : Les \xEElots\n  1.    30 points     1 coup   d\xE9"
                                  "faite   alice "))
        << liste;
    EXPECT_EQ(TexteDesTables({}, livres), "Aucune partie enregistr\xE9"
                                          "e.\n");
}

// Chaque ligne tient dans 80 colonnes, même au pire : 5 chiffres de points,
// 10 de coups, un nom de joueur ou de niveau à sa borne, « … » compté pour
// les trois points de sa translittération.
TEST(Affichage, LignesDeQuatreVingtsColonnes)
{
    const std::string long32(JOUEUR_MAX, 'j');
    struct Cas {
        std::int32_t points;
        std::int32_t coups;
        std::string joueur;
        std::string debutDuNom; // ce qui reste du nom dans la ligne
    };
    const Cas cas[] = {
        {120, 14, "alice", "alice       "},
        {120, 14, long32, std::string(18, 'j') + "\x85"},
        {POINTS_MAX, 999'999'999, long32, std::string(14, 'j') + "\x85"},
        {POINTS_MAX, COUPS_MAX, long32, std::string(13, 'j') + "\x85"},
        {POINTS_MAX, COUPS_MAX, "bob", "bob         "},
    };
    for (const Cas& c : cas) {
        Score s = Partie(c.points, c.coups, DATE_MAX_MS, 1, c.joueur);
        const std::string ligne = LigneDeTable(10, s, true);
        SCOPED_TRACE(ligne);
        ASSERT_EQ(ligne.back(), '\n');
        const std::size_t colonnes =
            ligne.size() - 1 + (ligne.find('\x85') != std::string::npos ? 2 : 0);
        EXPECT_LE(colonnes, COLONNES_MAX);
        EXPECT_NE(ligne.find(c.debutDuNom + "  "), std::string::npos);
    }
    Score s = Partie(10, 1, 0);
    s.niveau = std::string(NIVEAU_MAX, 'n');
    const std::string liste = TexteDesTables({s, Partie(20, 1, 1, 2)}, {});
    std::istringstream lignes(liste);
    for (std::string ligne; std::getline(lignes, ligne);) {
        const std::size_t colonnes =
            ligne.size() + (ligne.find('\x85') != std::string::npos ? 2 : 0);
        EXPECT_LE(colonnes, COLONNES_MAX) << ligne;
    }
}

// Les campagnes après les niveaux : les connues par le numéro de leur
// premier niveau, puis celles dont les niveaux ont changé ; leurs lignes
// disent les niveaux gagnés, les points et les coups, en 80 colonnes au pire.
TEST(Affichage, TablesDesCampagnes)
{
    const std::vector<NiveauNomme> livres{
        {5, 1, "Les \xEElots"}, {50, 1, "Les \xEElots", true}, {80, 3, "Les chambres", true}};
    Score ancienne = Campagne(2, 400, 9, 60);
    ancienne.niveau = "Niveau2-ANSI.map";
    const std::vector<Score> parties = {Campagne(8, 52340, 1, 80), Partie(30, 1, 2, 5),
                                        Campagne(1, 1000, 3, 50), ancienne, Campagne(0, 1, 4, 50)};
    const std::string liste = TexteDesTables(MeilleuresParties(parties), livres);
    EXPECT_EQ(liste, "Niveau 1 : Les \xEElots\n" + LigneDeTable(1, parties[1], false) +
                         "\nCampagne depuis le niveau 1 : Les \xEElots\n" +
                         LigneDeTable(1, parties[2], false) + LigneDeTable(2, parties[4], false) +
                         "\nCampagne depuis le niveau 3 : Les chambres\n" +
                         LigneDeTable(1, parties[0], false) +
                         "\nCampagne depuis \xAB Niveau2-ANSI.map \xBB (autre version)\n" +
                         LigneDeTable(1, ancienne, false));
    EXPECT_TRUE(LigneDeTable(1, parties[0], true)
                    .starts_with("> 1.   8 niveaux   52340 points 523400 coups  alice        "))
        << LigneDeTable(1, parties[0], true);
    EXPECT_TRUE(LigneDeTable(2, parties[4], false).starts_with("  2.   0 niveau        1 point "))
        << LigneDeTable(2, parties[4], false);

    // Au pire : 3 chiffres de niveaux, 7 de points, 10 de coups, le nom à sa borne.
    Score pire = Campagne(999, 9'999'999, DATE_MAX_MS, 1);
    pire.coups = COUPS_MAX;
    pire.joueur = std::string(JOUEUR_MAX, 'j');
    const std::string ligne = LigneDeTable(10, pire, true);
    EXPECT_LE(ligne.size() - 1 + 2, COLONNES_MAX) << ligne;
    EXPECT_NE(ligne.find("jjj\x85  "), std::string::npos) << ligne;
}

TEST(Format, LigneColleeDerriereUnBoutDeLigne)
{
    // Une écriture coupée (disque plein, arrêt brutal) a laissé un bout de
    // ligne sans saut de ligne, et une autre partie a ajouté la sienne juste
    // derrière : elle se lit, à sa place, quel que soit l'endroit de la coupe.
    const std::string coupee = LigneDeScore(Partie(120, 14, 1, 1, "G1"));
    const std::string entiere = LigneDeScore(Partie(130, 2, 2));
    for (std::size_t coupe = 0; coupe < coupee.size(); ++coupe) {
        const std::vector<PartieLue> lues = LirePartiesPlacees(coupee.substr(0, coupe) + entiere);
        ASSERT_EQ(lues.size(), 1U) << "coupe " << coupe;
        EXPECT_EQ(lues[0].score, Partie(130, 2, 2));
        EXPECT_EQ(lues[0].position, coupe);
    }
    // Une partie écrite deux fois n'est lue qu'une fois, à sa dernière copie.
    const std::vector<PartieLue> lues = LirePartiesPlacees(coupee + entiere + coupee);
    ASSERT_EQ(lues.size(), 2U);
    EXPECT_EQ(lues[0].score, Partie(120, 14, 1, 1, "G1"));
    EXPECT_EQ(lues[0].position, coupee.size() + entiere.size());
}

namespace {

// HOME dans le dossier du test, sans XDG_STATE_HOME, le temps d'un test :
// la table du joueur est `fichier`.
class MaisonDuTest {
public:
    explicit MaisonDuTest(const fs::path& maison) : fichier(maison / ".local/state/glouto/scores")
    {
        for (const char* nom : {"HOME", "XDG_STATE_HOME"}) {
            const char* valeur = std::getenv(nom);
            anciennes_.emplace_back(nom, valeur != nullptr ? std::optional<std::string>(valeur)
                                                           : std::nullopt);
        }
        ::setenv("HOME", maison.c_str(), 1);
        ::unsetenv("XDG_STATE_HOME");
    }
    ~MaisonDuTest()
    {
        for (const auto& [nom, valeur] : anciennes_) {
            if (valeur) {
                ::setenv(nom.c_str(), valeur->c_str(), 1);
            } else {
                ::unsetenv(nom.c_str());
            }
        }
    }
    MaisonDuTest(const MaisonDuTest&) = delete;
    MaisonDuTest& operator=(const MaisonDuTest&) = delete;
    MaisonDuTest(MaisonDuTest&&) = delete;
    MaisonDuTest& operator=(MaisonDuTest&&) = delete;

    const fs::path fichier;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> anciennes_;
};

// Un descripteur de plus sur `chemin`, qui tient le verrou `sorte`.
int TenirVerrou(const fs::path& chemin, int sorte)
{
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, sorte), 0);
    return fd;
}

} // namespace

TEST_F(Dossier, VerrouPartageTenuNeRetardePersonne)
{
    // Un lecteur tient le verrou partagé (un glouto -s arrêté par kill
    // -STOP) : les parties s'enregistrent quand même, sans l'attendre
    // (l'attente est réglée à une heure : l'attendre bloquerait le test) ; la
    // compaction, elle, attend qu'il soit parti. Qui tient le verrou
    // exclusif (une compaction arrêtée) fait attendre, puis refuser la partie,
    // sans toucher au fichier.
    FichierScores fichier = OuvrirFichierScores(fichier_, true, true);
    ASSERT_GE(fichier.fd, 0) << fichier.raison;
    const int lecteur = TenirVerrou(fichier_, LOCK_SH);
    const ReglagesMagasin uneHeure{1000, 3'600'000};
    std::vector<Score> scores;
    std::string attendu;
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(EnregistrerScore(fichier, Partie(10 * i, 1, i), scores, uneHeure))
            << fichier.raison;
        attendu += LigneDeScore(Partie(10 * i, 1, i));
    }
    EXPECT_EQ(scores.size(), 20U);
    EXPECT_EQ(Contenu(fichier_), attendu);
    ::close(lecteur);
    ASSERT_TRUE(EnregistrerScore(fichier, Partie(5, 1, 21), scores, uneHeure));
    EXPECT_EQ(LireScores(Contenu(fichier_)), TableDuNiveau(scores, 1));

    const std::string avant = Contenu(fichier_);
    const int compaction = TenirVerrou(fichier_, LOCK_EX);
    EXPECT_FALSE(EnregistrerScore(fichier, Partie(500, 1, 22), scores, {1000, 50}));
    EXPECT_EQ(fichier.raison, fichier_.string() + " : verrou tenu par une autre partie");
    EXPECT_EQ(Contenu(fichier_), avant);
    ::close(compaction);
    FermerFichierScores(fichier);
}

TEST_F(Dossier, LaTableQuiPrendChaquePartie)
{
    // Installé setgid, la table partagée ne prend que les parties d'un niveau
    // livré, et seulement si elle peut les prendre à temps ; toute autre
    // partie va dans la table du joueur, avec une ligne qui dit pourquoi.
    // Sans setgid, il n'y a que la table du joueur.
    const MaisonDuTest maison(dossier_ / "maison");
    const fs::path partagee = dossier_ / "partagee";
    enum Partage { AUCUN, OUVERT, ABSENT };
    struct Cas {
        const char* nom;
        Partage partage;
        bool livre;
        int verrou;         // tenu sur la table partagée pendant l'enregistrement, ou 0
        bool pleine;        // la table partagée attend sa compaction
        bool maisonFichier; // la table du joueur ne peut pas être créée
        bool enregistree;
        bool dansPartagee;
        std::string avis;
    };
    const std::string autre = "Score enregistr\xE9 dans votre table, pas dans la table partag\xE9"
                              "e : ";
    const Cas cas[] = {
        {"sans setgid", AUCUN, true, 0, false, false, true, false, ""},
        {"niveau livré", OUVERT, true, 0, false, false, true, true, ""},
        {"niveau livré, lecteur arrêté", OUVERT, true, LOCK_SH, false, false, true, true, ""},
        {"niveau du joueur", OUVERT, false, 0, false, false, true, false,
         autre + "niveau non livr\xE9\n"},
        {"compaction arrêtée", OUVERT, true, LOCK_EX, false, false, true, false,
         autre + partagee.string() + " : verrou tenu par une autre partie\n"},
        {"table partagée pleine, lecteur arrêté", OUVERT, true, LOCK_SH, true, false, true, false,
         autre + partagee.string() + " : table trop grande, en attente de compaction\n"},
        {"table partagée absente", ABSENT, true, 0, false, false, true, false,
         autre + (dossier_ / "absente").string() + " : fichier ou dossier absent\n"},
        {"niveau du joueur, sans table à lui", OUVERT, false, 0, false, true, false, false,
         "Score non enregistr\xE9 : niveau non livr\xE9 ; " + (dossier_ / "maison").string() +
             "/.local/state/glouto : un des dossiers du chemin n'en est pas un\n"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::error_code ignore;
        fs::remove_all(dossier_ / "maison", ignore);
        if (c.maisonFichier) {
            fs::create_directories(dossier_ / "maison");
            Remplacer(dossier_ / "maison" / ".local", "");
        }
        const std::string junk = c.pleine ? std::string(TAILLE_AJOUT_MAX, 'x') + "\n" : "";
        Remplacer(partagee, junk);
        FichierScores partage;
        if (c.partage == OUVERT) {
            partage = OuvrirFichierScores(partagee, true, false);
        } else if (c.partage == ABSENT) {
            partage = OuvrirFichierScores(dossier_ / "absente", true, false);
        }
        const int verrou = c.verrou != 0 ? TenirVerrou(partagee, c.verrou) : -1;
        const Score partie = Partie(120, 3, 1'700'000'000);
        const PartieNotee notee = EnregistrerPartie(partage, partie, c.livre, {1000, 50});
        if (verrou >= 0) {
            ::close(verrou);
        }
        FermerFichierScores(partage);
        EXPECT_EQ(notee.enregistree, c.enregistree);
        EXPECT_EQ(notee.avis, c.avis);
        EXPECT_EQ(notee.table.find("Meilleurs scores\n> 1.   120 points"),
                  c.enregistree ? 0 : std::string::npos)
            << notee.table;
        const std::vector<Score> dansPartagee = LireScores(Contenu(partagee));
        const std::vector<Score> dansLaSienne = LireScores(Contenu(maison.fichier));
        EXPECT_EQ(dansPartagee.size(), c.dansPartagee ? 1U : 0U);
        EXPECT_EQ(dansLaSienne.size(), c.enregistree && !c.dansPartagee ? 1U : 0U);
    }
}

// Une partie hors des dix meilleures de son niveau apprend sa place parmi
// toutes celles que la table garde ; dans les dix, sa ligne marquée suffit.
TEST_F(Dossier, RangHorsDesDixMeilleures)
{
    const MaisonDuTest maison(dossier_ / "maison");
    FichierScores sansPartage;
    struct Cas {
        std::int32_t points;
        std::string fin; // la fin du texte sous le verdict
    };
    const Cas cas[] = {
        {50, "Votre partie arrive 12e sur 12.\n"}, // les onze d'avant font mieux
        {500, ""},                                 // en tête
        {55, "Votre partie arrive 13e sur 14.\n"}, // devant celle à 50
        {50, "Votre partie arrive 15e sur 15.\n"}, // la plus récente des deux à 50
    };
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(EnregistrerPartie(sansPartage, Partie(100 + i, 1, i), false).enregistree);
    }
    std::int64_t date = 100;
    for (const Cas& c : cas) {
        const Score partie = Partie(c.points, 1, ++date);
        const PartieNotee notee = EnregistrerPartie(sansPartage, partie, false);
        ASSERT_TRUE(notee.enregistree);
        SCOPED_TRACE(notee.table);
        if (c.fin.empty()) {
            EXPECT_NE(notee.table.find("\n> 1.   500 points"), std::string::npos);
            EXPECT_EQ(notee.table.find("Votre partie"), std::string::npos);
        } else {
            EXPECT_TRUE(notee.table.ends_with(c.fin));
            EXPECT_EQ(notee.table.find('>'), std::string::npos);
        }
    }
}

TEST_F(Dossier, DeuxCentsPartiesQuiFinissentEnsemble)
{
    // Une machine partagée : deux cents processus, chacun sa partie sur un
    // niveau livré, lâchés ensemble sur la table partagée par le chemin
    // d'enregistrement du jeu (EnregistrerPartie, ses verrous, son attente).
    // Avec la borne de compaction du jeu, avec une petite borne qui fait
    // compacter pendant qu'ils écrivent, puis avec un lecteur arrêté (kill
    // -STOP) qui tient le verrou partagé tout du long : toutes sont dans la
    // table partagée, aucune ne dit autre chose, aucune ne va ailleurs, et la
    // table du niveau garde exactement les dix meilleures.
    constexpr int PARTIES = 200;
    const MaisonDuTest maison(dossier_ / "maison");
    struct Cas {
        const char* nom;
        std::size_t borne;
        bool lecteurArrete;
    };
    const Cas cas[] = {
        {"borne du jeu", TAILLE_COMPACTION, false},
        {"compactions", 2000, false},
        {"lecteur arrêté", 2000, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Remplacer(fichier_, "");
        pid_t lecteur = -1;
        // Le lecteur arrêté ne survit pas au cas, même s'il échoue en route.
        const std::unique_ptr<pid_t, void (*)(const pid_t*)> finDuLecteur(
            &lecteur, [](const pid_t* p) {
                if (*p > 0) {
                    ::kill(*p, SIGKILL);
                    ::waitpid(*p, nullptr, 0);
                }
            });
        if (c.lecteurArrete) {
            lecteur = ::fork();
            ASSERT_GE(lecteur, 0);
            if (lecteur == 0) {
                const int fd = ::open(fichier_.c_str(), O_RDONLY);
                ::_exit(fd >= 0 && ::flock(fd, LOCK_SH) == 0 && ::raise(SIGSTOP) == 0 ? 0 : 1);
            }
            int etat = 0;
            ASSERT_EQ(::waitpid(lecteur, &etat, WUNTRACED), lecteur);
            ASSERT_TRUE(WIFSTOPPED(etat));
        }
        // Les parties attendent la fermeture du tube pour finir ensemble.
        int depart[2] = {-1, -1};
        ASSERT_EQ(::pipe(depart), 0);
        std::vector<pid_t> fils;
        for (int i = 0; i < PARTIES; ++i) {
            const pid_t p = ::fork();
            if (p == 0) {
                ::close(depart[1]);
                FichierScores partage = OuvrirFichierScores(fichier_, true, false);
                char octet = 0;
                while (::read(depart[0], &octet, 1) < 0 && errno == EINTR) {
                }
                const Score partie = Partie(10 * (i + 1), 1, 1000 + i);
                const PartieNotee notee = EnregistrerPartie(partage, partie, true, {c.borne});
                ::_exit(notee.enregistree && notee.avis.empty() &&
                                notee.table.starts_with("Meilleurs scores\n")
                            ? 0
                            : 1);
            }
            if (p < 0) {
                break;
            }
            fils.push_back(p);
        }
        ::close(depart[0]);
        ::close(depart[1]);
        int reussies = 0;
        for (const pid_t p : fils) {
            int etat = 0;
            ASSERT_EQ(::waitpid(p, &etat, 0), p);
            reussies += WIFEXITED(etat) && WEXITSTATUS(etat) == 0 ? 1 : 0;
        }
        EXPECT_EQ(fils.size(), static_cast<std::size_t>(PARTIES));
        EXPECT_EQ(reussies, PARTIES);
        const std::vector<Score> lues = LireScores(Contenu(fichier_));
        const std::vector<Score> table = TableDuNiveau(lues, 1);
        ASSERT_EQ(table.size(), TAILLE_TABLE);
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].points, 10 * (PARTIES - static_cast<int>(i)));
        }
        // Sans compaction, toutes les lignes sont là.
        if (c.borne == TAILLE_COMPACTION || c.lecteurArrete) {
            EXPECT_EQ(lues.size(), static_cast<std::size_t>(PARTIES));
        }
        EXPECT_FALSE(fs::exists(maison.fichier));
    }
}

TEST_F(Dossier, NiveauLivreCasePourCase)
{
    // Le niveau joué est comparé case pour case aux niveaux livrés, lus comme
    // le jeu les lit (CR LF ou LF) ; une seule case de différence suffit. Pour
    // la table partagée, un niveau livré doit de plus n'être modifiable que
    // par root, lui et son dossier.
    const std::string couloir = [] {
        std::string niveau;
        for (int y = 0; y < HAUTEUR; ++y) {
            std::string rangee(LARGEUR, y == 10 ? '.' : '#');
            rangee[20] = y == 10 ? 'P' : rangee[20];
            rangee[40] = y == 3 ? 'F' : rangee[40];
            niveau += rangee + "\r\n";
        }
        return niveau;
    }();
    fs::create_directory(dossier_ / "niveaux");
    Remplacer(dossier_ / "niveaux" / "Niveau1-ANSI.map",
              std::string(std::size_t{LARGEUR} * HAUTEUR, '#'));
    Remplacer(dossier_ / "niveaux" / "Niveau2-ANSI.map", couloir);
    const std::vector<NiveauLivre> niveaux = {
        {1, (dossier_ / "niveaux" / "Niveau1-ANSI.map").string()},
        {2, (dossier_ / "niveaux" / "Niveau2-ANSI.map").string()},
        {3, (dossier_ / "niveaux" / "absent.map").string()},
    };
    std::string lf = couloir;
    std::erase(lf, '\r');
    Remplacer(dossier_ / "copie.map", lf);
    const Grille copie = LireCarte((dossier_ / "copie.map").string()).grille;
    Grille retouchee = copie;
    retouchee[10][70] = ' ';
    EXPECT_EQ(NiveauLivreIdentique(copie, niveaux, false), "Niveau2-ANSI.map");
    EXPECT_EQ(NiveauLivreIdentique(retouchee, niveaux, false), "");
    // Une campagne se nomme, et s'enregistre, quand tous ses niveaux se
    // lisent : celle qui commence au niveau 1 joue les niveaux 1 et 2.
    std::vector<std::uint64_t> empreintes;
    EXPECT_FALSE(EmpreintesDesNiveaux(niveaux, false, empreintes));
    const std::vector<NiveauLivre> deux(niveaux.begin(), niveaux.begin() + 2);
    ASSERT_TRUE(EmpreintesDesNiveaux(deux, false, empreintes));
    ASSERT_EQ(empreintes.size(), 2U);
    EXPECT_EQ(empreintes[1], EmpreinteGrille(copie));
    const auto nommes = [](const std::vector<NiveauLivre>& n) {
        std::vector<std::tuple<std::uint64_t, int, bool>> liste;
        for (const NiveauNomme& nomme : NiveauxNommes(n)) {
            liste.emplace_back(nomme.empreinte, nomme.numero, nomme.campagne);
        }
        return liste;
    };
    using Nomme = std::tuple<std::uint64_t, int, bool>;
    EXPECT_EQ(nommes(deux), (std::vector<Nomme>{{empreintes[0], 1, false},
                                                {empreintes[1], 2, false},
                                                {EmpreinteCampagne(empreintes), 1, true},
                                                {EmpreinteCampagne({empreintes[1]}), 2, true}}));
    EXPECT_EQ(nommes(niveaux),
              (std::vector<Nomme>{{empreintes[0], 1, false}, {empreintes[1], 2, false}}));
    // Des fichiers à l'utilisateur du test : pas des niveaux installés, sauf
    // s'il est root ; et même pour root, pas s'ils sont modifiables par le groupe.
    EXPECT_EQ(NiveauLivreIdentique(copie, niveaux, true),
              ::geteuid() == 0 ? "Niveau2-ANSI.map" : "");
    fs::permissions(dossier_ / "niveaux", fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(NiveauLivreIdentique(copie, niveaux, true), "");
}

TEST(Emplacement, NomDuJoueurSansLEnvironnement)
{
    // LOGNAME et USER se choisissent : le nom vient de la base des comptes.
    const passwd* compte = ::getpwuid(::getuid());
    const std::string attendu = compte != nullptr && compte->pw_name != nullptr
                                    ? compte->pw_name
                                    : std::to_string(::getuid());
    // Les deux variables rendues telles qu'elles étaient, absentes comprises.
    std::array<std::optional<std::string>, 2> anciennes;
    const std::array<const char*, 2> noms = {"LOGNAME", "USER"};
    for (std::size_t i = 0; i < noms.size(); ++i) {
        if (const char* valeur = std::getenv(noms[i]); valeur != nullptr) {
            anciennes[i] = valeur;
        }
        ::setenv(noms[i], "intrus", 1);
    }
    EXPECT_EQ(NomDuJoueur(), attendu);
    for (std::size_t i = 0; i < noms.size(); ++i) {
        if (anciennes[i]) {
            ::setenv(noms[i], anciennes[i]->c_str(), 1);
        } else {
            ::unsetenv(noms[i]);
        }
    }
}

TEST(Emplacement, FluxStandardFermesOccupes)
{
    // Les descripteurs 0, 1 et 2 fermés au lancement, tous ou certains : pris
    // sur /dev/null avant toute ouverture, ils échouent comme fermés (lire
    // l'entrée, écrire les sorties), et le fichier ouvert ensuite n'est aucun
    // d'eux.
    for (const std::array<bool, 3> fermes :
         {std::array<bool, 3>{true, true, true}, std::array<bool, 3>{false, true, false},
          std::array<bool, 3>{false, false, true}}) {
        const pid_t fils = ::fork();
        ASSERT_GE(fils, 0);
        if (fils == 0) {
            for (int fd = 0; fd < 3; ++fd) {
                if (fermes[static_cast<std::size_t>(fd)]) {
                    ::close(fd);
                }
            }
            char octet = 0;
            const bool occupes = OccuperFluxStandard();
            const int ouvert = ::open("/dev/null", O_RDONLY);
            const bool commeFermes = (!fermes[0] || (::read(0, &octet, 1) < 0 && errno == EBADF)) &&
                                     (!fermes[1] || (::write(1, "x", 1) < 0 && errno == EBADF)) &&
                                     (!fermes[2] || (::write(2, "x", 1) < 0 && errno == EBADF));
            ::_exit(occupes && ouvert > 2 && commeFermes ? 0 : 1);
        }
        int etat = 0;
        ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
        EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0)
            << fermes[0] << fermes[1] << fermes[2];
    }
}
