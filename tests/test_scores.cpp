// Les scores : classement, lecture d'un fichier abîmé, enregistrement sous
// verrou, compaction (et ce qu'en laisse un arrêt brutal), emplacements.
#include "scores/affichage.h"
#include "scores/emplacement.h"
#include "scores/format.h"
#include "scores/magasin.h"
#include "scores/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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
    s.gagne = points >= 100;
    s.date = date;
    s.numero = static_cast<std::int32_t>(date % 1000);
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
    ASSERT_EQ(corps, "G1 0000000000000001 120 14 V 1700000000 0 alice Niveau1-ANSI.map");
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
        AvecSomme("G2 0000000000000001 120 14 V 1700000000 0 alice n"),
        AvecSomme("G1 000000000000001 120 14 V 1700000000 0 alice n"),  // empreinte courte
        AvecSomme("G1 000000000000000G 120 14 V 1700000000 0 alice n"), // chiffre hexa faux
        AvecSomme("G1 000000000000000A 120 14 V 1700000000 0 alice n"), // majuscule
        AvecSomme("G1 0000000000000001 0 14 V 1700000000 0 alice n"),   // aucun point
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

TEST_F(Dossier, CompactionSurPlaceEtArretsBrutaux)
{
    // 40 parties sur deux niveaux et des lignes abîmées, au-delà de la borne.
    std::vector<Score> toutes;
    std::string ancien;
    for (int i = 1; i <= 40; ++i) {
        toutes.push_back(Partie(10 * (i % 17 + 1), i, i, 1 + i % 2));
        ancien += LigneDeScore(toutes.back());
        ancien += i % 5 == 0 ? "abime\n" : "";
    }
    Remplacer(fichier_, ancien);
    const std::size_t borne = ancien.size();
    const Score nouvelle = Partie(990, 3, 99, 1);
    toutes.push_back(nouvelle);
    const std::string compacte = Lignes(PartiesGardees(toutes));

    FichierScores fichier = OuvrirFichierScores(fichier_, true, false);
    std::vector<Score> scores;
    ASSERT_TRUE(EnregistrerScore(fichier, nouvelle, scores, borne));
    FermerFichierScores(fichier);
    EXPECT_EQ(Contenu(fichier_), compacte);
    EXPECT_EQ(TableDuNiveau(scores, 1)[0], nouvelle);

    // Un arrêt brutal à n'importe quel octet de la compaction (la copie
    // ajoutée à la fin, puis réécrite au début) laisse des tables lisibles :
    // les anciennes, ou les nouvelles avec la partie.
    const auto tables = [](const std::vector<Score>& s) {
        return std::vector<std::vector<Score>>{TableDuNiveau(s, 1), TableDuNiveau(s, 2)};
    };
    std::vector<Score> sansElle(toutes.begin(), toutes.end() - 1);
    const auto avant = tables(sansElle);
    const auto apres = tables(toutes);
    for (std::size_t coupe = 0; coupe <= compacte.size(); ++coupe) {
        const std::string ajoutEnCours = ancien + compacte.substr(0, coupe);
        const auto t1 = tables(LireScores(ajoutEnCours));
        EXPECT_TRUE(t1 == avant || t1 == apres) << "ajout coupé à " << coupe;
        std::string reecriture = ancien + compacte;
        reecriture.replace(0, coupe, compacte.substr(0, coupe));
        EXPECT_EQ(tables(LireScores(reecriture)), apres) << "réécriture coupée à " << coupe;
    }
}

TEST_F(Dossier, TailleDeFichierLimiteeSansPlantage)
{
    // Une limite de taille de fichier (ulimit -f) atteinte en écrivant : la
    // partie n'est pas enregistrée, le fichier reste tel quel, et le
    // programme n'est pas tué par SIGXFSZ. L'ajout simple, puis la compaction.
    const std::string ancien = LigneDeScore(Partie(10, 1, 1)) + LigneDeScore(Partie(20, 1, 2));
    for (const std::size_t borne : {TAILLE_COMPACTION, std::size_t{1}}) {
        Remplacer(fichier_, ancien);
        const pid_t fils = ::fork();
        ASSERT_GE(fils, 0);
        if (fils == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit limite{ancien.size() + 10, ancien.size() + 10};
            FichierScores fichier = OuvrirFichierScores(fichier_, true, false);
            std::vector<Score> scores;
            const bool refuse = ::setrlimit(RLIMIT_FSIZE, &limite) == 0 &&
                                !EnregistrerScore(fichier, Partie(30, 1, 3), scores, borne) &&
                                !fichier.raison.empty();
            ::_exit(refuse ? 0 : 1);
        }
        int statut = 0;
        ASSERT_EQ(::waitpid(fils, &statut, 0), fils);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
            << "borne " << borne << ", statut " << statut;
        EXPECT_EQ(Contenu(fichier_), ancien) << "borne " << borne;
    }
}

TEST_F(Dossier, CompactionDeTablesPleinesCoupeeLueEnEntier)
{
    // Les tables pleines de NIVEAUX_MAX niveaux, lignes les plus longues
    // (noms hors ASCII, écrits %XX) : la copie ajoutée par la compaction
    // reste dans ce que lit le fichier, et un arrêt brutal pendant la
    // réécriture du début ne perd aucune partie.
    std::vector<Score> toutes;
    for (std::size_t n = 0; n < NIVEAUX_MAX; ++n) {
        for (std::size_t i = 0; i < TAILLE_TABLE; ++i) {
            const auto rang = static_cast<std::int32_t>(n * TAILLE_TABLE + i);
            Score s = Partie(POINTS_MAX - static_cast<std::int32_t>(i), COUPS_MAX - rang,
                             DATE_MAX - rang, n + 2, std::string(JOUEUR_MAX, '\xE9'));
            s.niveau = std::string(NIVEAU_MAX, '\xC3');
            s.numero = std::numeric_limits<std::int32_t>::max() - rang;
            toutes.push_back(s);
        }
    }
    // L'ancien fichier dans l'ordre inverse de la réécriture.
    const std::string compacte = Lignes(PartiesGardees(toutes));
    std::vector<Score> inverse(PartiesGardees(toutes));
    std::reverse(inverse.begin(), inverse.end());
    const std::string avant = Lignes(inverse);
    const auto tables = [](std::vector<Score> s) {
        std::sort(s.begin(), s.end(), PasseDevant);
        return s;
    };
    for (const std::size_t coupe : {std::size_t{0}, compacte.size() / 2, compacte.size()}) {
        std::string reecriture = avant + compacte;
        reecriture.replace(0, coupe, compacte.substr(0, coupe));
        Remplacer(fichier_, reecriture);
        FichierScores fichier = OuvrirFichierScores(fichier_, false, false);
        std::vector<Score> lus;
        ASSERT_TRUE(LireFichierScores(fichier, lus)) << fichier.raison;
        FermerFichierScores(fichier);
        EXPECT_EQ(tables(lus), tables(toutes)) << "réécriture coupée à " << coupe;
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
                        EnregistrerScore(fichier, s, scores, borne) ? 0 : 1;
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
    EXPECT_NE(rate.raison.find("Not a directory"), std::string::npos) << rate.raison;
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", ancienneMaison.c_str(), 1);
}

TEST(Affichage, TableEtListe)
{
    const Score a = Partie(120, 14, 0, 1, "alice");
    const Score b = Partie(90, 3, 0, 1, "\x1B]0;x");
    const std::string table = TexteTable({a, b}, &b);
    EXPECT_EQ(table.substr(0, 17), "Meilleurs scores\n");
    EXPECT_NE(table.find("  1.   120 points    14 coups  victoire  alice"), std::string::npos);
    EXPECT_NE(table.find("> 2.    90 points     3 coups  d\xE9"
                         "faite   ?]0;x"),
              std::string::npos)
        << table;
    const std::string liste = TexteDesTables(MeilleuresParties({b, Partie(10, 1, 1, 7), a}));
    EXPECT_EQ(
        liste.find("Niveau Niveau1-ANSI.map (0000000000000001)\nMeilleurs scores\n  1.   120"), 0U)
        << liste;
    EXPECT_NE(liste.find("\nNiveau Niveau1-ANSI.map (0000000000000007)\n"), std::string::npos);
}
