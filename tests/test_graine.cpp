// La graine d'une partie : la ligne qui la dit sur le dernier écran, et la
// commande qui rejoue ses fantômes, le niveau tel qu'il a été donné.
#include "commande/commande.h"
#include "jeu/graine.h"
#include "plateau/carte.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Graine, LigneEtCommandeQuiRejoue)
{
    struct Cas {
        Lancement lancement;
        std::uint32_t graine;
        std::string ligne;
    };
    const Cas cas[] = {
        {{.jouer = true, .niveau = NOM_FICHIER_CARTE},
         1734012345,
         "Graine 1734012345 : glouto --graine=1734012345\n"},
        {{.jouer = true, .niveau = "/usr/share/games/glouto/Niveau3-ANSI.map", .numero = 3},
         0,
         "Graine 0 : glouto --graine=0 -n 3\n"},
        {{.jouer = true, .niveau = "niveaux/mon-niveau_2.map"},
         4294967295U,
         "Graine 4294967295 : glouto --graine=4294967295 niveaux/mon-niveau_2.map\n"},
        // Ce qu'un shell couperait ou changerait, entre apostrophes.
        {{.jouer = true, .niveau = "mon niveau.map"},
         7,
         "Graine 7 : glouto --graine=7 'mon niveau.map'\n"},
        {{.jouer = true, .niveau = "l'autre $HOME.map"},
         7,
         "Graine 7 : glouto --graine=7 'l'\\''autre $HOME.map'\n"},
        {{.jouer = true, .niveau = "\xC3\xA9t\xC3\xA9.map"},
         7,
         "Graine 7 : glouto --graine=7 '\xC3\xA9t\xC3\xA9.map'\n"},
        // Un nom qui se lirait comme une option.
        {{.jouer = true, .niveau = "-n3.map"}, 7, "Graine 7 : glouto --graine=7 -- -n3.map\n"},
        {{.jouer = true, .niveau = "a/Niveau1-ANSI.map", .campagne = true, .numero = 1},
         7,
         "Graine 7 : glouto --graine=7 -c\n"},
        {{.jouer = true, .niveau = "a/Niveau4-ANSI.map", .campagne = true, .numero = 4},
         7,
         "Graine 7 : glouto --graine=7 -c -n 4\n"},
        // La démo : la commande rejoue ses fantômes, pour les affronter soi-même.
        {{.jouer = true, .niveau = "b/Niveau2-ANSI.map", .demo = true, .numero = 2},
         7,
         "Graine 7 : glouto --graine=7 -n 2\n"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(LigneDeLaGraine(c.lancement, c.graine), c.ligne);
    }
    // Les niveaux d'une campagne : graine, graine + 1, ... modulo 2^32.
    EXPECT_EQ(GraineDuNiveau(10, 0), 10U);
    EXPECT_EQ(GraineDuNiveau(10, 3), 13U);
    EXPECT_EQ(GraineDuNiveau(4294967295U, 1), 0U);
    EXPECT_EQ(GraineDuNiveau(4294967294U, 7), 5U);
}

} // namespace
