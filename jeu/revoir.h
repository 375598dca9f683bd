// Revoir une partie enregistrée (glouto --revoir=FICHIER) : la boucle des
// tours rejoue la partie sur les cases et avec la graine du fichier, ses
// touches données par un tampon qui remplace celui de std::cin.
//  - Dans un tube ou un fichier, la sortie est exactement celle que la partie
//    a écrite (ou aurait écrite, jouée dans un terminal) dans un tube.
//  - Dans un terminal, à son rythme (une attente jamais plus longue que
//    ATTENTE_MAX_MS) : Espace met en pause et reprend, « . » ou → joue un
//    coup pendant la pause, + et - doublent ou divisent par deux la vitesse
//    (de ¼ à 16 fois), Q arrête.
//  - Avec --asciicast, l'écran de la partie en asciicast v2 (80 × 24) sur la
//    sortie standard, pour les lecteurs de sessions de terminal.
// À la fin, une ligne dit si la partie rejouée a fini comme le dit le fichier
// (« conforme », statut 0) ou non (fichier abîmé ou retouché, statut 1) ;
// sous le verdict dans un terminal, sur la sortie d'erreur sinon.
#pragma once

#include "jeu/enregistrement.h"

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// L'attente la plus longue entre deux touches d'une partie revue, à la vitesse 1.
inline constexpr std::uint32_t ATTENTE_MAX_MS = 1000;

// Les touches d'une partie enregistrée, données au jeu une à une. Avant
// chacune, `avant` (s'il est donné) reçoit son rang : il peut attendre, ou
// rendre faux pour arrêter la revue (le jeu lit alors la fin de l'entrée).
class EntreeRejouee : public std::streambuf {
public:
    using Avant = std::function<bool(std::size_t)>;
    explicit EntreeRejouee(const std::vector<ToucheLue>& touches, Avant avant = {});

    // Les touches données au jeu, la fin de l'entrée comprise.
    std::size_t Donnees() const { return donnees_; }
    // Le jeu a demandé une touche de plus que le fichier n'en a.
    bool AuDela() const { return auDela_; }
    // `avant` a arrêté la revue.
    bool Arretee() const { return arretee_; }

protected:
    int_type underflow() override;

private:
    const std::vector<ToucheLue>& touches_;
    Avant avant_;
    std::size_t donnees_ = 0;
    bool fin_ = false;
    bool auDela_ = false;
    bool arretee_ = false;
    char octet_ = 0;
};

// Ce que donne la partie rejouée, comparé au fichier.
struct Revue {
    Score attendu;           // le résultat écrit dans le fichier
    Score obtenu;            // celui de la partie rejouée (points, coups, issue)
    std::size_t touches = 0; // les touches du fichier
    std::size_t donnees = 0; // celles que le jeu a lues
    bool auDela = false;
    bool arretee = false;
    Carte finale; // la partie rejouée telle qu'elle a fini
};

// Vrai quand la partie rejouée a fini comme le dit le fichier, toutes ses
// touches lues, rien de plus.
bool Conforme(const Revue& revue);

// La ligne qui le dit (Windows-1252, avec sa fin de ligne).
std::string TexteDeLaRevue(const Revue& revue);

// La carte au début de la partie enregistrée : ses cases, Glouto sur son
// départ avec les points reportés.
Carte CarteDeLaPartie(const PartieEnregistree& partie);

// Ce qu'a donné la partie rejouée (`finale`, `coups`) sous `entree`,
// comparé au fichier.
Revue RevueDe(const PartieEnregistree& partie, const Carte& finale, std::int32_t coups,
              const EntreeRejouee& entree);

// Rejoue la partie dans le processus, la sortie du jeu sur std::cout :
// graine, cases, puis la boucle des tours, std::cin remplacé le temps de la
// partie. Rend ce qu'elle a donné.
Revue Rejouer(const PartieEnregistree& partie, const EntreeRejouee::Avant& avant = {});

// Une chaîne JSON (guillemets compris) en ASCII pour des octets UTF-8 : tout
// caractère hors de l'ASCII imprimable en \uXXXX (paires pour le reste de
// l'Unicode), un octet qui n'est pas de l'UTF-8 valide en U+FFFD. Une suite
// coupée à la fin est gardée dans `reste`, ajoutée devant au prochain appel.
std::string ChaineJson(std::string_view octets, std::string& reste);

// glouto --revoir=FICHIER [--asciicast] : lit le fichier (entrée hostile :
// une ligne d'erreur et le statut 1 pour tout ce qui ne va pas), rejoue la
// partie, dit si elle est conforme. Rend le statut.
int RevoirPartie(const std::string& fichier, bool asciicast);
