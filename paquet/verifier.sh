#!/usr/bin/env bash
# Le paquet Debian comme un joueur l'aurait : construit par CPack dans un
# répertoire de construction, installé avec apt-get, joué par la commande
# installée depuis un répertoire vide (le niveau installé) puis depuis un
# répertoire qui a son propre niveau, niveaux installés listés (-l) et l'un
# d'eux joué (-n 2), page de manuel vérifiée (mandoc, man),
# paquet vérifié (lintian), puis désinstallé sans rien laisser derrière lui.
#
# Usage (root, comme en intégration continue) : paquet/verifier.sh [construction]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
construction="$(cd "${1:-$racine/build}" && pwd)"
export DEBIAN_FRONTEND=noninteractive

rm -f "$construction"/glouto_*.deb
(cd "$construction" && cpack -G DEB >/dev/null 2>&1)
paquet=$(ls "$construction"/glouto_*_*.deb)
echo "paquet : $(basename "$paquet")"

parties=$(mktemp -d)
trap 'rm -rf "$parties"' EXIT

# Aucune erreur ni aucun avertissement de lintian ; ses informations (I:)
# sont montrées, et expliquées dans le README.
if ! lintian --fail-on error,warning --display-info "$paquet" >"$parties/lintian" 2>&1; then
    cat "$parties/lintian" >&2
    exit 1
fi
grep -v '^running with root privileges' "$parties/lintian" || true
echo "lintian : ni erreur ni avertissement"
mandoc -T lint "$construction/paquet/glouto.6"
echo "mandoc -T lint : rien à signaler"

apt-get install -y -qq "$paquet" >/dev/null
installes=$(dpkg -L glouto)

# Une courte partie écrite d'avance, sortie dans un fichier : la commande
# installée, puis le programme construit dans un répertoire qui a le même
# niveau ; les deux sorties doivent être identiques, octet pour octet.
comparer() {
    local nom="$1" niveau="$2" ici="$parties/$1-installe" attendu="$parties/$1-attendu"
    mkdir -p "$ici" "$attendu"
    [ -n "$niveau" ] && cp "$niveau" "$ici/Niveau1-ANSI.map"
    cp "${niveau:-$racine/Niveau1-ANSI.map}" "$attendu/Niveau1-ANSI.map"
    local statut=0
    (cd "$ici" && printf 'e\nq\n' | /usr/games/glouto >"$parties/$nom.sortie") || statut=$?
    (cd "$attendu" && printf 'e\nq\n' | "$construction/glouto" >"$parties/$nom.attendu")
    [ "$statut" -eq 0 ] || { echo "$nom : statut $statut" >&2; exit 1; }
    cmp "$parties/$nom.sortie" "$parties/$nom.attendu"
    tail -n 1 "$parties/$nom.sortie" | grep -q 'faite\.\.\.$'
    echo "$nom : partie identique, verdict, statut 0"
}
comparer "repertoire-vide" ""
comparer "niveau-du-joueur" "$racine/bench/Niveau-mesure.map"

# Les niveaux installés, depuis un répertoire vide : -l les liste tous, et
# -n 2 (le premier s'il n'y en a qu'un) se joue jusqu'au verdict, sans erreur.
vide="$parties/niveaux-installes"
mkdir -p "$vide"
attendus=$(find "$racine/niveaux" -maxdepth 1 -name 'Niveau*-ANSI.map' | wc -l)
(cd "$vide" && /usr/games/glouto -l >"$parties/liste" 2>"$parties/liste.erreur")
[ "$(wc -l <"$parties/liste")" -eq "$attendus" ] && [ ! -s "$parties/liste.erreur" ] ||
    { echo "glouto -l :" >&2; cat "$parties/liste" "$parties/liste.erreur" >&2; exit 1; }
grep -q "^1  /usr/share/games/glouto/Niveau1-ANSI.map  [0-9]* pastilles$" "$parties/liste"
echo "glouto -l : $attendus niveaux"
numero=2
[ "$attendus" -ge 2 ] || numero=1
statut=0
(cd "$vide" && printf 'e\nn\no\ns\nq\n' | /usr/games/glouto -n "$numero" >"$parties/niveau" 2>"$parties/niveau.erreur") ||
    statut=$?
[ "$statut" -eq 0 ] && [ ! -s "$parties/niveau.erreur" ] ||
    { echo "glouto -n $numero : statut $statut" >&2; cat "$parties/niveau.erreur" >&2; exit 1; }
tail -n 1 "$parties/niveau" | grep -q -e 'faite\.\.\.$' -e 'victoire!$'
echo "glouto -n $numero : partie jouée, verdict, statut 0"

man -w glouto >/dev/null
echo "man glouto : $(man -w glouto)"

apt-get remove -y -qq glouto >/dev/null
restes=0
while IFS= read -r chemin; do
    # Les fichiers du paquet et ses dossiers à lui (…/glouto) ; pas /usr.
    if [ -e "$chemin" ] && { ! [ -d "$chemin" ] || [[ "$chemin" == */glouto ]]; }; then
        echo "reste après la désinstallation : $chemin" >&2
        restes=1
    fi
done <<<"$installes"
[ "$restes" -eq 0 ]
echo "désinstallé : aucun fichier du paquet ne reste"
