// Lancer le vrai programme glouto comme un joueur ou un script le ferait :
// dans un répertoire neuf qui ne contient que ce que le test y met, l'entrée
// d'un fichier et les sorties dans des fichiers (Glouto::Lancer), ou dans un
// pseudo-terminal neuf dont il est le processus de tête (SessionTerminal).
// Un programme qui attendrait sans fin est tué au bout d'un délai maximal.
#pragma once

#include "transcription.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#ifndef GLOUTO_CHEMIN
#error "GLOUTO_CHEMIN doit donner le chemin du programme glouto construit"
#endif

// Au-delà, le programme est tué (SIGALRM) : un jeu qui attendrait sans fin
// fait échouer le test au lieu de le bloquer.
inline constexpr unsigned DELAI_MAX_SECONDES = 10;
// Dans un pseudo-terminal, le test tient la session (ses attentes ont chacune
// leur délai, et la session tue le programme à sa destruction) : la limite
// n'est qu'un filet, assez large pour que plusieurs parties menées ensemble
// sur une machine chargée ne soient pas tuées en route.
inline constexpr unsigned DELAI_MAX_SESSION_SECONDES = 120;

struct Resultat {
    std::string sortie;
    std::string erreur;
    int statut = -1; // code de sortie, ou 128 + signal si le programme a été tué
    int signal = 0;  // le signal qui l'a tué ; 0 s'il a fini par exit
};

std::string LireFichier(const std::filesystem::path& chemin);
void EcrireFichier(const std::filesystem::path& chemin, const std::string& octets);

// Chaque test a son répertoire temporaire : `jeu/` est le répertoire courant
// du programme (il n'y trouve que le niveau), l'entrée et les deux sorties
// sont des fichiers à côté.
class Glouto : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    void EcrireCarte(const std::string& octets);
    void EcrireCarte(const Plateau& plateau);
    void CreerDossierCarte();

    // Lance glouto dans `jeu/`, `entree` sur son entrée standard, avec
    // `arguments` après le nom du programme, sous LANG=C.UTF-8 (sans LC_ALL
    // ni LC_CTYPE) : nos textes en UTF-8. `dansLeFils`, s'il est donné, est
    // appelé dans le processus fils juste avant le lancement, ses flux déjà en
    // place, pour les changer encore (rien que des appels permis après fork :
    // close, dup2, open, signal, setenv...).
    Resultat Lancer(const std::string& entree, const std::function<void()>& dansLeFils = {},
                    const std::vector<std::string>& arguments = {});

    // Une partie qui se termine normalement : la sortie attendue, rien sur
    // la sortie d'erreur, statut 0.
    void VerifierPartie(const std::string& entree, const Attendu& attendu);

    std::filesystem::path racine_;
    std::filesystem::path jeu_;
    // Le programme que Lancer lance : glouto construit, ou une copie
    // installée ailleurs par le test.
    std::filesystem::path programme_{GLOUTO_CHEMIN};
};

// Glouto dans un pseudo-terminal de `colonnes` × `lignes` dont il est le
// processus de tête (session et terminal de contrôle à lui), lancé dans
// `dossier` avec `arguments`. Son environnement ne contient que PATH,
// TERM=xterm-256color, LANG=C.UTF-8, HOME=`dossier` et `env` (NOM=valeur, qui
// peut remplacer les précédents). Tout ce qu'il écrit est lu au fil de l'eau ; la session se
// termine (le programme tué s'il le faut) à la destruction.
class SessionTerminal {
public:
    SessionTerminal(const std::filesystem::path& dossier, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& env = {}, int colonnes = 80, int lignes = 24);
    ~SessionTerminal();
    SessionTerminal(const SessionTerminal&) = delete;
    SessionTerminal& operator=(const SessionTerminal&) = delete;

    // Des octets tapés au clavier.
    void Taper(const std::string& octets);
    // Attend (10 s au plus) que `texte` paraisse dans ce qu'il a écrit
    // depuis le début ; rend faux sinon.
    bool AttendreTexte(const std::string& texte);
    // Attend (10 s au plus) que `voulu` soit vrai, en lisant ce qu'il écrit ;
    // rend faux sinon.
    bool Attendre(const std::function<bool()>& voulu);
    // Change la taille du terminal (le programme reçoit SIGWINCH).
    void Redimensionner(int colonnes, int lignes);
    // Attend (10 s au plus) la fin du programme et rend ce qu'il a écrit
    // (sur le terminal : `sortie`) et son statut.
    Resultat Finir();
    // Ferme le terminal de ce côté, comme une fenêtre fermée sous le jeu.
    void Raccrocher();
    // Le processus du jeu.
    pid_t Processus() const { return pid_; }
    // Ce qu'il a écrit jusqu'ici.
    const std::string& Ecrit() const { return ecrit_; }

private:
    // Lit ce qui est disponible, en attendant au plus `millisecondes` ; faux
    // quand le terminal est fermé de l'autre côté.
    bool Lire(int millisecondes);

    int maitre_ = -1;
    pid_t pid_ = -1;
    int statut_ = -1;
    int signal_ = 0;
    std::string ecrit_;
};
