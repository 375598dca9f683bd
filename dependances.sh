#!/bin/sh
# Installe, avec apt-get, les paquets Debian qui manquent pour construire
# Glouto, le jouer et lancer toute sa suite de tests ; ne fait rien, sans rien
# écrire, quand rien ne manque. Les commandes du README l'appellent d'abord.
#
# Chaque paquet est reconnu à ce qu'il apporte (une commande, un en-tête, un
# fichier), si bien qu'un outil installé autrement (une autre version de
# CMake, par exemple) n'est pas réinstallé. Ceux des tests :
#   tmux           les parties jouées dans un vrai terminal ;
#   ncurses-term   la description terminfo de putty, pour le test des touches ;
#   locales        localedef et ses sources, pour le terminal en ISO-8859-1 ;
#   asciinema      le lecteur qui lit l'asciicast d'une partie revue.
# libbenchmark-dev fait construire aussi les mesures de bench/ (CTest ne les
# lance pas), comme l'intégration continue.
set -eu

manquants=""
manque() {
    manquants="$manquants $1"
}

command -v cmake >/dev/null 2>&1 || manque cmake
command -v make >/dev/null 2>&1 || manque make
command -v g++ >/dev/null 2>&1 || manque g++
[ -f /usr/include/ncursesw/curses.h ] || manque libncurses-dev
[ -f /usr/include/gtest/gtest.h ] || manque libgtest-dev
[ -f /usr/include/gmock/gmock.h ] || manque libgmock-dev
[ -f /usr/include/benchmark/benchmark.h ] || manque libbenchmark-dev
command -v tmux >/dev/null 2>&1 || manque tmux
[ -f /usr/share/terminfo/p/putty ] || manque ncurses-term
{ command -v localedef >/dev/null 2>&1 && [ -d /usr/share/i18n/locales ]; } || manque locales
command -v asciinema >/dev/null 2>&1 || manque asciinema

[ -n "$manquants" ] || exit 0

echo "Paquets Debian à installer :$manquants"
if ! command -v apt-get >/dev/null 2>&1; then
    echo "apt-get introuvable : installez ces paquets (ou leurs pareils) à la main." >&2
    exit 1
fi
# root installe lui-même ; un autre utilisateur passe par sudo, qui ne garde
# pas l'environnement : DEBIAN_FRONTEND est donné par env, après sudo.
if [ "$(id -u)" -eq 0 ]; then
    root=""
elif command -v sudo >/dev/null 2>&1; then
    root="sudo"
else
    echo "Ni root ni sudo : lancez « su -c ./dependances.sh » (en root), puis recommencez." >&2
    exit 1
fi
$root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# Les noms, séparés par des espaces, sont voulus comme autant de mots.
# shellcheck disable=SC2086
$root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $manquants
