#!/usr/bin/env bash
# Le paquet Debian comme un joueur l'aurait : construit par CPack dans un
# répertoire de construction, installé avec apt-get, joué par la commande
# installée depuis un répertoire vide (le niveau installé) puis depuis un
# répertoire qui a son propre niveau, page de manuel vérifiée (mandoc, man),
# paquet vérifié (lintian) ; une partie jouée dans un terminal par un joueur
# sans privilège (nobody) entre dans la table des scores partagée, qu'il ne
# peut pas écrire lui-même ; puis le paquet est purgé sans rien laisser
# derrière lui.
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

man -w glouto >/dev/null
echo "man glouto : $(man -w glouto)"

# Le programme setgid games, la table partagée que seul ce groupe écrit.
programme=/usr/libexec/glouto/glouto
table=/var/games/glouto/scores
[ "$(stat -c '%U:%G %a' "$programme")" = "root:games 2755" ] ||
    { echo "programme : $(stat -c '%U:%G %a' "$programme")" >&2; exit 1; }
[ "$(stat -c '%U:%G %a' "$table")" = "root:games 664" ] ||
    { echo "table : $(stat -c '%U:%G %a' "$table")" >&2; exit 1; }
[ "$(stat -c '%U:%G %a' /var/games/glouto)" = "root:root 755" ] ||
    { echo "dossier : $(stat -c '%U:%G %a' /var/games/glouto)" >&2; exit 1; }
echo "setgid : $programme root:games 2755, $table root:games 664"

# Une partie de nobody, dans un terminal (script), depuis un répertoire vide :
# un pas vers l'est (une pastille), puis Q. Sa table personnelle n'est pas
# utilisée : son HOME n'existe pas.
vide="$parties/nobody"
mkdir -p "$vide" && chmod 755 "$parties" "$vide"
avant=$(wc -l <"$table")
printf 'e
q
' | (cd "$vide" && runuser -u nobody -- env -i PATH=/usr/bin:/bin TERM=dumb \
    HOME=/nonexistent LANG=C.UTF-8 script -qec /usr/games/glouto /dev/null) >"$parties/nobody.sortie"
grep -q 'Meilleurs scores' "$parties/nobody.sortie" ||
    { cat "$parties/nobody.sortie" >&2; echo "nobody : pas de table sous le verdict" >&2; exit 1; }
[ "$(wc -l <"$table")" -eq $((avant + 1)) ] || { echo "nobody : partie absente de $table" >&2; exit 1; }
grep -q ' 10 1 D [0-9]* [0-9]* nobody Niveau1-ANSI.map ' "$table" ||
    { cat "$table" >&2; echo "nobody : ligne inattendue" >&2; exit 1; }
(cd "$vide" && runuser -u nobody -- /usr/games/glouto -s) | grep -q '    10 points     1 coups .* nobody'
if runuser -u nobody -- sh -c "echo falsifie >>$table" 2>/dev/null; then
    echo "nobody écrit directement dans $table" >&2
    exit 1
fi
echo "scores : la partie de nobody est dans la table partagée, qu'il ne peut pas écrire"

apt-get purge -y -qq glouto >/dev/null
restes=0
while IFS= read -r chemin; do
    # Les fichiers du paquet et ses dossiers à lui (…/glouto) ; pas /usr.
    if [ -e "$chemin" ] && { ! [ -d "$chemin" ] || [[ "$chemin" == */glouto ]]; }; then
        echo "reste après la désinstallation : $chemin" >&2
        restes=1
    fi
done <<<"$installes"
if [ -e /var/games/glouto ] || dpkg-statoverride --list "$programme" >/dev/null; then
    echo "reste après la purge : /var/games/glouto ou le réglage setgid" >&2
    restes=1
fi
[ "$restes" -eq 0 ]
echo "purgé : aucun fichier du paquet ne reste, ni la table des scores"
