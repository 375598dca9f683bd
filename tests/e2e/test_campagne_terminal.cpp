// La campagne et la démo dans un vrai terminal (tmux) : entre deux niveaux,
// le verdict se lit et une touche commence le suivant (Q finit la campagne),
// la campagne entre dans sa table, listée par -s, et le dernier écran dit la
// graine ; une touche arrête la démo, qui n'écrit aucun score. Après chaque
// partie, le terminal est comme avant (stty -g, écran principal).
#include "partie_tmux.h"
#include "processus.h"
#include "tmux.h"
#include "transcription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Le niveau de base gagné ; sur l'écran de fin, sous la ligne du niveau
// suivant, l'invite qui le commence.
const std::string GAGNE = "eeesne";
const std::string NIVEAU_SUIVANT = "Une touche pour le commencer";
const std::string QUITTER = "Une touche pour quitter";

class CampagneTerminal : public PartieTmux {
protected:
    void SetUp() override
    {
        PartieTmux::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Une installation à nous : deux niveaux de base (quatre pastilles,
        // les fantômes emmurés), gagnés par « eeesne ».
        fs::create_directories(racine_ / "inst" / "niveaux");
        fs::copy_file(GLOUTO, racine_ / "inst" / "glouto");
        Plateau deux = PlateauDeBase();
        deux[5][10] = 'X';
        EcrireFichier(racine_ / "inst" / "niveaux" / "Niveau1-ANSI.map",
                      TexteCarte(PlateauDeBase()));
        EcrireFichier(racine_ / "inst" / "niveaux" / "Niveau2-ANSI.map", TexteCarte(deux));
        Ouvrir({"HOME=" + (racine_ / "maison").string(),
                "XDG_STATE_HOME=" + (racine_ / "etat").string()},
               80, 30);
    }

    // Lance `commande` sous un bash non interactif qui note son statut et
    // stty -g juste après lui ; attend son premier écran.
    void Demarrer(const std::string& commande)
    {
        // L'écran de la partie d'avant effacé d'abord : son invite ne compte pas.
        tmux_->Ligne("clear");
        ASSERT_TRUE(tmux_->Attendre(
            [](const std::string& e) { return e.find(INVITE_ECRAN) == std::string::npos; }));
        tmux_->Ligne("stty -g > avant; bash -c \"" + commande +
                     "; echo \\$? >statut; stty -g >apres\"");
        ASSERT_TRUE(tmux_->AttendreTexte(INVITE_ECRAN)) << tmux_->DernierEcran();
    }

    // Attend la fin du programme, et ce qu'il a laissé sur l'écran principal.
    std::string Finir(int statut)
    {
        EXPECT_TRUE(tmux_->AttendreFinDuProgramme());
        EXPECT_TRUE(tmux_->Attendre([](const std::string& e) {
            return e.find("Graine") != std::string::npos;
        })) << tmux_->DernierEcran();
        VerifierTerminalRendu(statut);
        return tmux_->DernierEcran();
    }
};

TEST_F(CampagneTerminal, UneToucheEntreDeuxNiveauxPuisLaTable)
{
    // Le premier niveau gagné : son écran de fin, le verdict et la ligne du
    // suivant dessous ; une touche le commence ; Q l'abandonne et finit la
    // campagne, un niveau gagné, sans autre touche.
    Demarrer("inst/glouto -c --graine=5");
    tmux_->Taper(GAGNE);
    ASSERT_TRUE(tmux_->AttendreTexte(NIVEAU_SUIVANT)) << tmux_->DernierEcran();
    EXPECT_NE(
        tmux_->DernierEcran().find("F\u00E9licitations pour cette belle victoire!\nNiveau 2 : "
                                   "Le ch\u00E2teau\n"),
        std::string::npos)
        << tmux_->DernierEcran();
    tmux_->Taper("x");
    ASSERT_TRUE(tmux_->Attendre([](const std::string& e) {
        return e.find("Vous avez 40 points") != std::string::npos &&
               e.find(NIVEAU_SUIVANT) == std::string::npos;
    })) << tmux_->DernierEcran();
    tmux_->Taper("q");
    std::string ecran = Finir(0);
    EXPECT_NE(ecran.find("> 1.   1 niveau       40 points     6 coups"), std::string::npos)
        << ecran;

    // Ctrl-D commence aussi le niveau suivant, qui se joue (la fin de
    // l'entrée n'était qu'une touche), le score reporté ; un pas, puis Q.
    Demarrer("inst/glouto -c --graine=5");
    tmux_->Taper(GAGNE);
    ASSERT_TRUE(tmux_->AttendreTexte(NIVEAU_SUIVANT)) << tmux_->DernierEcran();
    tmux_->Touches({"C-d"});
    ASSERT_TRUE(tmux_->Attendre([](const std::string& e) {
        return e.find("Vous avez 40 points") != std::string::npos &&
               e.find(NIVEAU_SUIVANT) == std::string::npos;
    })) << tmux_->DernierEcran();
    tmux_->Taper("e");
    ASSERT_TRUE(tmux_->AttendreTexte("Vous avez 50 points")) << tmux_->DernierEcran();
    tmux_->Taper("q");
    ecran = Finir(0);
    EXPECT_NE(ecran.find("> 1.   1 niveau       50 points     7 coups"), std::string::npos)
        << ecran;
    EXPECT_NE(ecran.find("  2.   1 niveau       40 points     6 coups"), std::string::npos)
        << ecran;
    EXPECT_NE(ecran.find("Graine 5 : glouto --graine=5 -c\n"), std::string::npos) << ecran;

    // Les deux niveaux gagnés : « Campagne finie », la table, la graine, puis
    // l'écran de fin se ferme sur une touche.
    Demarrer("inst/glouto -c --graine=6");
    tmux_->Taper(GAGNE);
    ASSERT_TRUE(tmux_->AttendreTexte(NIVEAU_SUIVANT)) << tmux_->DernierEcran();
    tmux_->Taper("x");
    ASSERT_TRUE(tmux_->Attendre([](const std::string& e) {
        return e.find(NIVEAU_SUIVANT) == std::string::npos;
    })) << tmux_->DernierEcran();
    tmux_->Taper(GAGNE);
    ASSERT_TRUE(tmux_->AttendreTexte(QUITTER)) << tmux_->DernierEcran();
    tmux_->Taper("x");
    ecran = Finir(0);
    EXPECT_NE(ecran.find("Campagne finie\nMeilleurs scores\n> 1.   2 niveaux      80 points    12 "
                         "coups"),
              std::string::npos)
        << ecran;

    // La démo joue la campagne (ses deux niveaux, sa pause entre eux) et ne
    // l'enregistre pas.
    Demarrer("inst/glouto --demo -c --vitesse=50 --graine=4");
    ASSERT_TRUE(tmux_->AttendreTexte(QUITTER)) << tmux_->DernierEcran();
    tmux_->Taper("x");
    ecran = Finir(0);
    EXPECT_NE(ecran.find("Campagne finie\nGraine 4 : glouto --graine=4 -c\n"), std::string::npos)
        << ecran;
    EXPECT_NE(ecran.find("Vous avez 80 points"), std::string::npos) << ecran;

    // -s : la table de la campagne, nommée par son premier niveau.
    tmux_->Ligne("clear; inst/glouto -s");
    ASSERT_TRUE(tmux_->AttendreTexte("Campagne depuis le niveau 1 : Les \u00EElots"))
        << tmux_->DernierEcran();
    EXPECT_EQ(tmux_->DernierEcran().find("  4. "), std::string::npos) << tmux_->DernierEcran();

    // Chaque niveau joué au clavier est gardé à part (six : 2 + 2 + 2, rien
    // de la démo), le second avec les 40 points du premier ; chacun se
    // revoit conforme, seul, avec sa graine.
    int niveaux = 0;
    int reportes = 0;
    for (const fs::directory_entry& f :
         fs::directory_iterator(racine_ / "etat" / "glouto" / "parties")) {
        ++niveaux;
        if (LireFichier(f.path()).find("\npoints-reportes 40\n") != std::string::npos) {
            ++reportes;
        }
        const std::string revoir = GLOUTO + " --revoir='" + f.path().string() +
                                   "' >/dev/null 2>>'" + (racine_ / "revues").string() + "'";
        EXPECT_EQ(std::system(revoir.c_str()), 0) << f.path();
    }
    EXPECT_EQ(niveaux, 6);
    EXPECT_EQ(reportes, 3);
    const std::string revues = LireFichier(racine_ / "revues");
    std::size_t conformes = 0;
    for (std::size_t i = revues.find("conforme"); i != std::string::npos;
         i = revues.find("conforme", i + 1)) {
        ++conformes;
    }
    EXPECT_EQ(conformes, 6U) << revues;
}

// La démo joue seule (un coup par seconde : le niveau du couloir ne finit
// pas avant la touche), le bandeau le dit ; une touche, ou Ctrl-C, l'arrête
// sur la fin de l'entrée : verdict, graine, statut 0, terminal rendu, aucun
// score écrit.
TEST_F(CampagneTerminal, UneToucheOuCtrlCArreteLaDemoQuiNEnregistreRien)
{
    for (const char* arret : {"x", "C-c"}) {
        SCOPED_TRACE(arret);
        Demarrer(GLOUTO + " --demo --graine=3 --vitesse=1");
        ASSERT_TRUE(tmux_->Attendre([](const std::string& e) {
            return e.find("D\u00E9mo : une touche l'arr\u00EAte") != std::string::npos &&
                   e.find("Vous avez 10 points") != std::string::npos;
        })) << tmux_->DernierEcran();
        tmux_->Touches({arret});
        const std::string ecran = Finir(0);
        EXPECT_NE(ecran.find(DEFAITE_ECRAN), std::string::npos) << ecran;
        EXPECT_NE(ecran.find("Graine 3 : glouto --graine=3\n"), std::string::npos) << ecran;
        EXPECT_EQ(ecran.find("D\u00E9mo"), std::string::npos) << ecran;
        EXPECT_EQ(ecran.find("Meilleurs scores"), std::string::npos) << ecran;
        EXPECT_FALSE(fs::exists(racine_ / "etat" / "glouto")) << "la démo a écrit un score";
    }
}

} // namespace
