// Fuzzing d'une partie enregistrée, l'entrée hostile de glouto --revoir : des
// octets quelconques à la place du fichier, lus par LirePartie. Ce qui doit
// tenir, quelle que soit l'entrée :
//  - un fichier refusé l'est en une ligne ; l'en-tête seul se lit sans
//    planter, et, si le fichier entier se lit, à l'identique ;
//  - un fichier lu se réécrit en un texte qui se relit à l'identique ;
//  - rejouée, la partie lit exactement les touches que la revue lui donne,
//    dans l'ordre, sans rien écrire sur la sortie d'erreur, et finit sur son
//    verdict ; la grille n'a perdu que des pastilles, dix points chacune ; la
//    revue n'est conforme qu'avec toutes les touches lues et le résultat du
//    fichier.
#include "commun.h"

#include "jeu/enregistrement.h"
#include "jeu/partie.h"
#include "jeu/revoir.h"

#include <iostream>
#include <sstream>

namespace {

constexpr std::string_view VICTOIRE = "F\xE9licitations pour cette belle victoire!\n";
constexpr std::string_view DEFAITE = "\xC2pre d\xE9"
                                     "faite...\n";

bool MemesParties(const PartieEnregistree& a, const PartieEnregistree& b)
{
    return a.score.joueur == b.score.joueur && a.score.niveau == b.score.niveau &&
           Identite(a.score) == Identite(b.score) && a.graine == b.graine &&
           a.reportes == b.reportes && a.cases == b.cases && a.touches == b.touches;
}

bool FinitPar(const std::string& texte, std::string_view fin)
{
    return texte.size() >= fin.size() &&
           texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    static Puits sortie;
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);

    PartieEnregistree partie;
    const std::string probleme = LirePartie(octets, partie);
    PartieEnregistree entete;
    const std::string problemeEnTete = LirePartie(octets, entete, true);
    if (!probleme.empty()) {
        EXIGER(probleme.find('\n') == std::string::npos);
        return 0;
    }
    EXIGER(problemeEnTete.empty());
    EXIGER(Identite(entete.score) == Identite(partie.score) && entete.cases == partie.cases);
    EXIGER(partie.touches.size() <= TOUCHES_MAX);
    EXIGER(partie.score.empreinte == EmpreinteGrille(partie.cases));

    PartieEnregistree relue;
    EXIGER(LirePartie(TexteDePartie(partie), relue).empty());
    EXIGER(MemesParties(partie, relue));

    // La revue, comme Rejouer la fait, avec un enregistrement par-dessus.
    std::ostringstream erreur;
    std::streambuf* const origineSortie = std::cout.rdbuf(&sortie);
    std::streambuf* const origineErreur = std::cerr.rdbuf(erreur.rdbuf());
    std::cout.clear();
    sortie.Vider();
    Carte carte = CarteDeLaPartie(partie);
    EntreeRejouee rejouee(partie.touches);
    EntreeEnregistree enregistree(&rejouee);
    std::streambuf* const origineEntree = std::cin.rdbuf(&enregistree);
    std::cin.clear();
    std::srand(partie.graine);
    std::int32_t coups = 0;
    EXIGER(JouerPartie(carte, coups) == 0);
    std::cin.rdbuf(origineEntree);
    std::cin.clear();
    std::cout.rdbuf(origineSortie);
    std::cerr.rdbuf(origineErreur);

    EXIGER(erreur.str().empty());
    EXIGER(FinitPar(sortie.fin, carte.glouto.gagne ? VICTOIRE : DEFAITE));
    // Ce que le jeu a lu : les touches données, dans l'ordre, pas une de plus.
    const std::vector<ToucheLue>& lues = enregistree.Touches();
    EXIGER(lues.size() == rejouee.Donnees() + (rejouee.AuDela() ? 1 : 0));
    for (std::size_t i = 0; i < rejouee.Donnees(); ++i) {
        EXIGER(lues[i].octet == partie.touches[i].octet);
    }
    EXIGER(!rejouee.AuDela() || lues.back().octet == FIN_DE_L_ENTREE);
    // La grille ne perd que des pastilles, dix points chacune.
    std::int32_t mangees = 0;
    for (std::size_t y = 0; y < HAUTEUR; ++y) {
        for (std::size_t x = 0; x < LARGEUR; ++x) {
            const Case avant = partie.cases[y][x];
            const Case apres = carte.grille[y][x];
            EXIGER(apres == avant || (avant == PASTILLE && apres == VIDE));
            mangees += apres != avant ? 1 : 0;
        }
    }
    EXIGER(carte.glouto.points == partie.reportes + 10 * mangees);

    const Revue revue = RevueDe(partie, carte, coups, rejouee);
    if (Conforme(revue)) {
        EXIGER(revue.donnees == partie.touches.size());
        EXIGER(carte.glouto.points == partie.score.points && coups == partie.score.coups);
    }
    EXIGER(!TexteDeLaRevue(revue).empty());
    return 0;
}
