#include "jeu/demo.h"

#include "console/terminal.h"
#include "jeu/partie.h"
#include "jeu/pilote.h"

#include <algorithm>
#include <iostream>
#include <streambuf>

namespace {

// Entre deux niveaux d'une démo de campagne.
constexpr int PAUSE_DEMO_MS = 2000;

// Le clavier du pilote : un tampon d'entrée dont chaque octet est une lettre
// choisie par le pilote sur la carte, au moment où la boucle la lit.
class ClavierDuPilote : public std::streambuf {
public:
    // `delaiMs` : l'attente avant chaque coup, pendant laquelle une touche
    // arrête la démo ; négatif, aucune (les lettres viennent aussitôt).
    ClavierDuPilote(const Carte& carte, int delaiMs) : carte_(carte), delaiMs_(delaiMs) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        // Une sortie qui refuse d'écrire (le vidage du score l'a dit) arrête
        // la partie, comme elle arrête la lecture du clavier.
        if (fini_ || !std::cout) {
            return traits_type::eof();
        }
        if (carte_.glouto.points != pointsVus_) {
            pointsVus_ = carte_.glouto.points;
            sansPastille_ = 0;
        }
        // La partie finie (ou sans espoir), la boucle lit encore une lettre
        // avant le verdict : Q, comme le joueur qui s'en va.
        if (carte_.glouto.gagne || !carte_.glouto.vivant ||
            sansPastille_ >= DEMO_COUPS_SANS_PASTILLE_MAX) {
            fini_ = true;
            return Donner('Q');
        }
        if (delaiMs_ >= 0 && AttendreTouche(delaiMs_) != AUCUNE_TOUCHE) {
            // Une touche, Ctrl-C ou la fin de l'entrée : la démo s'arrête
            // comme une entrée qui s'épuise.
            fini_ = true;
            return traits_type::eof();
        }
        ++sansPastille_;
        return Donner(ChoisirCoup(pilote_, carte_));
    }

private:
    int_type Donner(char lettre)
    {
        lettre_ = lettre;
        setg(&lettre_, &lettre_, &lettre_ + 1);
        return traits_type::to_int_type(lettre_);
    }

    const Carte& carte_;
    int delaiMs_;
    Pilote pilote_;
    std::int32_t pointsVus_ = 0;
    std::int32_t sansPastille_ = 0;
    bool fini_ = false;
    char lettre_ = 0;
};

// Sur l'écran plein terminal, le bandeau de la démo, et Ctrl-C pris comme
// une touche qui l'arrête : jusqu'à la fin du programme, pour qu'un Ctrl-C
// arrivé après la dernière lettre ne tue pas la fin de la démo (verdict,
// écran rendu, statut 0). Vers un fichier ou un tube, la démo ne lit rien :
// Ctrl-C l'arrête comme tout programme.
void PreparerEcranDeDemo()
{
    AfficherBandeau(BANDEAU_DEMO);
    InterruptionCommeTouche(true);
}

} // namespace

int JouerDemo(Carte& carte, int vitesse, std::int32_t& coups)
{
    const bool enEcran = ConsoleEnEcran();
    if (enEcran) {
        PreparerEcranDeDemo();
    }
    ClavierDuPilote clavier(carte, enEcran ? 1000 / std::max(vitesse, 1) : -1);
    int statut = 0;
    {
        const EntreeRemplacee entree(clavier);
        statut = JouerPartie(carte, coups);
    }
    if (enEcran) {
        AfficherBandeau("");
    }
    return statut;
}

bool PauseDeDemo()
{
    if (!ConsoleEnEcran()) {
        return true;
    }
    PreparerEcranDeDemo();
    const bool continuer = AttendreTouche(PAUSE_DEMO_MS) == AUCUNE_TOUCHE;
    AfficherBandeau("");
    return continuer;
}
