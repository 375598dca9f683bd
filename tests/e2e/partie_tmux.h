// Le jeu dans un vrai terminal (tmux) : ce que les tests en attendent (le
// niveau du couloir, les textes tels que tmux les montre en UTF-8), un
// répertoire neuf par test qui contient le niveau, et la fenêtre où le jouer.
#pragma once

#include "processus.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#ifndef GLOUTO_CHEMIN
#error "GLOUTO_CHEMIN doit donner le chemin du programme glouto construit"
#endif

inline const std::string GLOUTO = GLOUTO_CHEMIN;
// tmux ôte les blancs en fin de ligne de ce qu'il montre.
inline const std::string INVITE_ECRAN = "Votre choix:";
inline const std::string DEFAITE_ECRAN = "\u00C2pre d\u00E9faite...";
inline const std::string SYMBOLE_GLOUTO = "\u263B";

// Le niveau du couloir : des pastilles sur la rangée 10, Glouto au milieu ;
// les fantômes emmurés autour de leur générateur, en (40, 3).
inline constexpr int RANGEE_COULOIR = 10;
inline constexpr std::size_t COLONNE_DEPART = 40;
std::string NiveauCouloir();
// La victoire en deux pas vers l'est : Glouto en (1, 10), les deux dernières
// pastilles à sa droite ; les fantômes emmurés autour de leur générateur.
std::string NiveauVictoire();

// La rangée `numero` (0 en haut) d'un écran.
std::string Ligne(const std::string& ecran, std::size_t numero);

// Ce qui suit la dernière occurrence de `repere`, ou rien.
std::string Apres(const std::string& texte, const std::string& repere);

// Le premier enfant de `parent` (le jeu lancé par un script), ou -1.
pid_t PremierEnfant(pid_t parent);

// Ce que le noyau dit d'un processus : son état (R, S, T... ; « ? » s'il
// n'est plus), ses lectures (syscr de /proc/PID/io) et le temps processeur
// qu'il a pris (utime + stime, en tops d'horloge) ; -1 s'il n'est plus.
char EtatDe(pid_t pid);
long LecturesDe(pid_t pid);
long TempsProcesseurDe(pid_t pid);

// Chaque test : un répertoire neuf qui contient le niveau (Niveau(), le
// couloir sauf mention contraire), et une fenêtre tmux qui s'y ouvre. Sans
// tmux, le test est sauté.
class PartieTmux : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Le niveau écrit dans le répertoire du test.
    virtual std::string Niveau() const { return NiveauCouloir(); }

    // Ouvre la fenêtre de `colonnes` × `lignes` (LignesParDefaut() si -1),
    // avec `env` en plus.
    Tmux& Ouvrir(const std::vector<std::string>& env = {}, int colonnes = 80, int lignes = -1);
    virtual int LignesParDefaut() const { return 24; }

    // Le script qui a lancé le jeu (bash -c '…; echo $? >statut; stty -g
    // >apres', après stty -g >avant) est fini : le statut du jeu, et le
    // terminal rendu tel qu'il était (modes, écran principal).
    void VerifierTerminalRendu(int statut) const;

    // Le jeu, enfant du script que le shell de la fenêtre a lancé.
    pid_t ProcessusDuJeu() const { return PremierEnfant(tmux_->ProcessusLance()); }

    std::filesystem::path racine_;
    std::unique_ptr<Tmux> tmux_;
};
