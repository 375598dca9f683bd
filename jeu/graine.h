// La graine d'une partie : le nombre qui sème le hasard des fantômes
// (std::srand). La même graine, le même niveau et les mêmes touches donnent
// la même partie, octet pour octet, sur toute machine qui a la même
// bibliothèque C. Sans --graine, elle vient de l'horloge, et reste un nombre
// que le dernier écran d'une partie dans un terminal peut dire.
#pragma once

#include "commande/commande.h"

#include <cstdint>
#include <string>

// La graine de l'horloge : les secondes depuis 1970, modulo 2^32.
std::uint32_t GraineDeLHorloge();

// La graine du niveau `rang` d'une campagne (0 pour le premier joué) :
// (graine + rang) modulo 2^32, pour que chaque niveau se rejoue seul avec la
// sienne.
std::uint32_t GraineDuNiveau(std::uint32_t graine, std::size_t rang);

// Un argument tel qu'un shell le relit : tel quel s'il n'a que des lettres,
// chiffres et « _-./+,:=@% », sinon entre apostrophes.
std::string ArgumentDuShell(const std::string& argument);

// La ligne qui dit la graine et la commande qui rejoue les fantômes de la
// partie, le niveau tel qu'il a été donné (-n N, le FICHIER, rien pour le
// niveau par défaut, -c pour une campagne) : « Graine 1734012345 : glouto
// --graine=1734012345 -n 3 », saut de ligne compris, en Windows-1252.
std::string LigneDeLaGraine(const Lancement& lancement, std::uint32_t graine);

// Sur l'écran plein terminal seulement (le transcript d'une partie vers un
// fichier ou un tube ne change pas d'un octet), écrit LigneDeLaGraine sous la
// fin de la partie, parmi nos textes.
void DireLaGraine(const Lancement& lancement, std::uint32_t graine);
