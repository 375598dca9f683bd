// L'écran plein terminal, ses parties sans terminal : ce que donne chaque
// touche, et le texte sous le plateau (lignes visibles, dernier écran).
#include "console/touches.h"
#include "console/zone_texte.h"

#include <gtest/gtest.h>

#include <curses.h>
#include <string>
#include <vector>

namespace {

TEST(Touches, OctetDeChaqueTouche)
{
    struct Cas {
        bool fonction;
        unsigned code;
        int octet;
    };
    const Cas cas[] = {
        // Les lettres et les blancs restent eux-mêmes : le jeu en décide.
        {false, 'e', 'e'},
        {false, 'N', 'N'},
        {false, 'q', 'q'},
        {false, 'x', 'x'},
        {false, ' ', ' '},
        {false, '\r', '\r'},
        {false, '\n', '\n'},
        {false, 27, 27}, // Échap seule : un choix illégal
        // Les flèches jouent ; les autres touches de fonction sont illégales.
        {true, KEY_LEFT, 'O'},
        {true, KEY_UP, 'N'},
        {true, KEY_RIGHT, 'E'},
        {true, KEY_DOWN, 'S'},
        {true, KEY_ENTER, '\n'},
        {true, KEY_F(2), OCTET_ILLEGAL},
        {true, KEY_HOME, OCTET_ILLEGAL},
        {true, KEY_BACKSPACE, OCTET_ILLEGAL},
        // Un caractère hors de l'ASCII : un seul choix illégal.
        {false, 0xE9, OCTET_ILLEGAL},
        {false, 0x263A, OCTET_ILLEGAL},
        // Les commandes de l'écran.
        {false, 4, TOUCHE_FIN},
        {false, 12, TOUCHE_REDESSINER},
        {true, KEY_RESIZE, TOUCHE_TAILLE},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(OctetDeTouche(c.fonction, c.code), c.octet) << c.fonction << " " << c.code;
    }
}

TEST(Touches, SequencesDEchappementInconnues)
{
    struct Cas {
        std::u32string apres;
        bool complete;
    };
    const Cas cas[] = {
        {U"", false},  {U"[", false},    {U"[1", false},  {U"[1;5", false},
        {U"[C", true}, {U"[1;5C", true}, {U"[15~", true}, {U"[\u001b", true},
        {U"O", false}, {U"OQ", true},    {U"n", true},    {U"\uFFFF", true},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(SequenceComplete(c.apres), c.complete) << c.apres.size();
    }
}

std::vector<std::string> Lignes(std::string_view texte, std::size_t largeur, std::size_t hauteur)
{
    std::vector<std::string> lignes;
    for (const std::string_view l : DernieresLignes(texte, largeur, hauteur)) {
        lignes.emplace_back(l);
    }
    return lignes;
}

// Le texte coupé à la largeur ; la dernière ligne est celle du curseur.
TEST(ZoneTexte, DernieresLignes)
{
    struct Cas {
        std::string texte;
        std::size_t hauteur;
        std::vector<std::string> lignes;
    };
    const Cas cas[] = {
        {"", 3, {""}},
        {"abc", 3, {"abc"}},
        {"abc\n", 3, {"abc", ""}},
        {"abcdefgh", 3, {"abcde", "fgh"}},
        // Une ligne pleine : le curseur passe à la suivante, sans ligne vide
        // quand un saut de ligne la suit.
        {"abcde", 3, {"abcde", ""}},
        {"abcde\nf", 3, {"abcde", "f"}},
        {"abcdefghij", 3, {"abcde", "fghij", ""}},
        {"a\n\nb", 3, {"a", "", "b"}},
        // Seules les dernières tiennent sous le plateau.
        {"1\n2\n3\n4\n5", 3, {"3", "4", "5"}},
        {"abcdefghijklm", 2, {"fghij", "klm"}},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Lignes(c.texte, 5, c.hauteur), c.lignes) << c.texte;
    }
}

// Le dernier écran : le plateau, le texte, et le verdict sur une ligne à lui
// (la touche qui a fini la partie fait office d'Entrée).
TEST(ZoneTexte, DernierEcran)
{
    const std::string plateau = "##\n##\n";
    const std::string invite = "Score\nMenu: ";
    struct Cas {
        std::string texte;
        std::size_t derniereTouche;
        std::size_t hauteur;
        std::string ecran;
    };
    const Cas cas[] = {
        // q tapé à l'invite, puis le verdict.
        {invite + "Perdu\n", invite.size(), 10, plateau + "Score\nMenu: \nPerdu\n"},
        // Ctrl-D : le jeu passe lui-même à la ligne avant le verdict.
        {invite + "\nPerdu\n", invite.size(), 10, plateau + "Score\nMenu: \nPerdu\n"},
        // Des choix illégaux avant : ils restent à la suite de l'invite.
        {invite + "Non: Non: Perdu\n", invite.size() + 10, 10,
         plateau + "Score\nMenu: Non: Non: \nPerdu\n"},
        // Un texte sans fin de ligne finit tout de même sa ligne.
        {"Menu: ", 6, 10, plateau + "Menu: \n"},
        // Une avalanche : seules les dernières lignes.
        {"a\nb\nc\nd: Fin\n", 9, 3, plateau + "d: \nFin\n"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TexteEcranFinal(plateau, c.texte, c.derniereTouche, 80, c.hauteur), c.ecran)
            << c.texte;
    }
}

} // namespace
