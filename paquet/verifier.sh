#!/usr/bin/env bash
# Le paquet Debian comme un joueur l'aurait : construit par CPack dans un
# répertoire de construction, installé avec apt-get, joué par la commande
# installée depuis un répertoire vide (le niveau installé) puis depuis un
# répertoire qui a son propre niveau, niveaux installés listés (-l) et l'un
# d'eux joué (-n 2), page de manuel vérifiée (mandoc, man),
# paquet vérifié (lintian, droits, copyright, entrée du menu, AppStream) ; une
# partie jouée dans un terminal par un joueur sans privilège (nobody) entre
# dans la table des scores partagée, qu'il ne peut pas écrire lui-même, même
# quand un autre processus en tient le verrou partagé, mais pas une partie sur
# un niveau à lui ; puis
# le paquet est purgé sans rien laisser derrière lui, table des scores
# comprise. Enfin, le paquet est construit deux fois de plus depuis le dernier
# commit, dans deux autres dossiers et sous deux umask : les deux .deb doivent
# être identiques octet pour octet.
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
installe=0
# En cas d'échec aussi, le paquet installé ici est désinstallé.
nettoyer() {
    if [ "$installe" -eq 1 ] && dpkg -s glouto >/dev/null 2>&1; then
        apt-get purge -y -qq -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 glouto </dev/null >/dev/null || true
    fi
    rm -rf "$parties"
}
trap nettoyer EXIT

# Aucune erreur ni aucun avertissement de lintian ; ses informations (I:)
# sont montrées, et expliquées dans docs/paquet.md.
if ! lintian --fail-on error,warning --display-info "$paquet" >"$parties/lintian" 2>&1; then
    cat "$parties/lintian" >&2
    exit 1
fi
grep -v '^running with root privileges' "$parties/lintian" || true
echo "lintian : ni erreur ni avertissement"
# La description du paquet entière, ses points-virgules compris.
if ! dpkg-deb -f "$paquet" Description | grep -qx ' plain text, so it can be scripted. Several levels come with the game;'; then
    dpkg-deb -f "$paquet" Description >&2
    echo "description du paquet incomplète" >&2
    exit 1
fi
mandoc -T lint "$construction/paquet/en/glouto.6" "$construction/paquet/fr/glouto.6"
echo "mandoc -T lint : rien à signaler (pages en anglais et en français)"

# Droits : dossiers 755, fichiers 644 ou 755, tout à root, sauf les chemins
# auxquels CPACK_GLOUTO_DROITS donne des droits particuliers (voir
# paquet/installation.cmake), qui doivent avoir exactement ceux-là.
droits_en_texte() { # type (d ou -) et droits en octal -> « drwxr-sr-x »
    local m=$((8#$2)) lettres=rwxrwxrwx texte="$1" i c
    for i in 0 1 2 3 4 5 6 7 8; do
        c=-
        (((m >> (8 - i)) & 1)) && c=${lettres:i:1}
        case $i in
            2) ((m & 04000)) && { [ "$c" = x ] && c=s || c=S; } ;;
            5) ((m & 02000)) && { [ "$c" = x ] && c=s || c=S; } ;;
            8) ((m & 01000)) && { [ "$c" = x ] && c=t || c=T; } ;;
        esac
        texte+=$c
    done
    echo "$texte"
}
declare -A particuliers=()
droits=$(sed -n 's/^set(CPACK_GLOUTO_DROITS "\(.*\)")$/\1/p' "$construction/CPackConfig.cmake")
IFS=';' read -r -a paires <<<"$droits"
for paire in "${paires[@]}"; do
    chemin=${paire#*:}
    [[ "$chemin" == /* ]] || chemin="/usr/$chemin"
    particuliers[".$chemin"]=${paire%%:*}
done
mauvais=0
while read -r mode proprietaire _ _ _ chemin; do
    chemin=${chemin%/}
    attendus=("drwxr-xr-x" "-rw-r--r--" "-rwxr-xr-x")
    if [ -n "${particuliers[$chemin]:-}" ]; then
        attendus=("$(droits_en_texte "${mode:0:1}" "${particuliers[$chemin]}")")
    fi
    if [ "$proprietaire" != root/root ] || [[ " ${attendus[*]} " != *" $mode "* ]]; then
        echo "droits inattendus : $mode $proprietaire $chemin (attendu : ${attendus[*]})" >&2
        mauvais=1
    fi
done < <(dpkg-deb -c "$paquet")
[ "$mauvais" -eq 0 ]
echo "droits : dossiers 755, fichiers 644 ou 755${droits:+, particuliers $droits}"

# Ce que le paquet livre : le copyright au format DEP-5, dont la licence est
# celle de LICENSE ; l'entrée du menu et les métadonnées AppStream validées.
dpkg-deb -x "$paquet" "$parties/contenu"
/usr/bin/python3 - "$parties/contenu/usr/share/doc/glouto/copyright" "$racine/LICENSE" <<'PYTHON'
import sys
from debian import copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = copyright.Copyright(f, strict=True)
paragraphe = c.find_files_paragraph("jeu/main.cpp")
assert paragraphe is not None, "aucun paragraphe Files: pour les sources"
nom = paragraphe.license.synopsis
assert nom == "Expat", f"licence {nom}, Expat attendue"
textes = [p.license.text for p in c.all_license_paragraphs() if p.license.synopsis == nom]
assert len(textes) == 1, f"{len(textes)} paragraphes License: {nom}"
with open(sys.argv[2], encoding="utf-8") as f:
    licence = f.read()
mots = lambda t: " ".join(t.split())
assert mots(textes[0]) in mots(licence), "le texte de la licence n'est pas celui de LICENSE"
print(f"copyright : DEP-5, {c.header.upstream_name}, Files: * sous {nom}, texte de LICENSE")
PYTHON
desktop-file-validate "$parties/contenu/usr/share/applications/glouto.desktop"
echo "desktop-file-validate : rien à signaler"
appstreamcli validate --no-net --pedantic "$parties"/contenu/usr/share/metainfo/*.metainfo.xml

# dpkg sans pseudo-terminal (Dpkg::Use-Pty=0) : lancé sans terminal ou en
# arrière-plan, il ne doit pas être arrêté par le contrôle des tâches ; le
# verrou de dpkg, qu'une autre installation peut tenir, est attendu.
installe=1
apt-get install -y -qq -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 "$paquet" </dev/null >/dev/null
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
nombre_de_niveaux=$(find "$racine/niveaux" -maxdepth 1 -name 'Niveau*-ANSI.map' | wc -l)
(cd "$vide" && /usr/games/glouto -l >"$parties/liste" 2>"$parties/liste.erreur")
[ "$(wc -l <"$parties/liste")" -eq "$nombre_de_niveaux" ] && [ ! -s "$parties/liste.erreur" ] ||
    { echo "glouto -l :" >&2; cat "$parties/liste" "$parties/liste.erreur" >&2; exit 1; }
grep -q "^1  Les .*lots  *  /usr/share/games/glouto/Niveau1-ANSI.map  [0-9]* pastilles$" "$parties/liste"
echo "glouto -l : $nombre_de_niveaux niveaux"
numero=2
[ "$nombre_de_niveaux" -ge 2 ] || numero=1
statut=0
(cd "$vide" && printf 'e\nn\no\ns\nq\n' | /usr/games/glouto -n "$numero" >"$parties/niveau" 2>"$parties/niveau.erreur") ||
    statut=$?
[ "$statut" -eq 0 ] && [ ! -s "$parties/niveau.erreur" ] ||
    { echo "glouto -n $numero : statut $statut" >&2; cat "$parties/niveau.erreur" >&2; exit 1; }
tail -n 1 "$parties/niveau" | grep -q -e 'faite\.\.\.$' -e 'victoire!$'
echo "glouto -n $numero : partie jouée, verdict, statut 0"

# La page en anglais par défaut, la page en français dans une locale
# française (que man ne reconnaît que si elle existe : localedef la crée).
locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$' || localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
for locale_man in C:/usr/share/man/man6/glouto.6.gz fr_FR.UTF-8:/usr/share/man/fr/man6/glouto.6.gz; do
    trouvee=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="${locale_man%%:*}" man -w glouto)
    [ "$trouvee" = "${locale_man#*:}" ] ||
        { echo "man glouto (LANG=${locale_man%%:*}) : $trouvee" >&2; exit 1; }
    echo "man glouto (LANG=${locale_man%%:*}) : $trouvee"
done

# Le programme setgid games, la table partagée que seul ce groupe écrit.
programme=/usr/libexec/glouto/glouto
table=/var/games/glouto/scores
[ "$(stat -c '%U:%G %a' "$programme")" = "root:games 2755" ] ||
    { echo "programme : $(stat -c '%U:%G %a' "$programme")" >&2; exit 1; }
[ "$(stat -c '%U:%G %a' "$table")" = "root:games 660" ] ||
    { echo "table : $(stat -c '%U:%G %a' "$table")" >&2; exit 1; }
[ "$(stat -c '%U:%G %a' /var/games/glouto)" = "root:root 755" ] ||
    { echo "dossier : $(stat -c '%U:%G %a' /var/games/glouto)" >&2; exit 1; }
echo "setgid : $programme root:games 2755, $table root:games 660"

# Une partie de nobody, dans un terminal (script), depuis un répertoire vide :
# un pas vers l'est (une pastille), puis Q : un abandon. Sa table personnelle n'est pas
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
grep -q ' 10 1 A [0-9]* [0-9]* nobody Niveau1-ANSI.map ' "$table" ||
    { cat "$table" >&2; echo "nobody : ligne inattendue" >&2; exit 1; }
(cd "$vide" && runuser -u nobody -- /usr/games/glouto -s) | grep -q ' 10 points  *1 coup  .* nobody'
if runuser -u nobody -- sh -c "echo falsifie >>$table" 2>/dev/null; then
    echo "nobody écrit directement dans $table" >&2
    exit 1
fi
echo "scores : la partie de nobody est dans la table partagée, qu'il ne peut pas écrire"

# La même partie pendant qu'un autre processus tient le verrou partagé de la
# table (comme un glouto -s arrêté par kill -STOP) : elle y entre quand même.
avant=$(wc -l <"$table")
flock -s "$table" sh -c "printf 'e\nq\n' | (cd '$vide' && runuser -u nobody -- env -i PATH=/usr/bin:/bin \
    TERM=dumb HOME=/nonexistent LANG=C.UTF-8 script -qec /usr/games/glouto /dev/null)" >"$parties/verrou.sortie"
if ! grep -q 'Meilleurs scores' "$parties/verrou.sortie" || [ "$(wc -l <"$table")" -ne $((avant + 1)) ]; then
    cat "$parties/verrou.sortie" >&2
    echo "verrou partagé tenu : partie absente de $table" >&2
    exit 1
fi
echo "scores : une partie entre dans la table partagée pendant qu'un autre en tient le verrou partagé"

# Une partie de nobody sur un niveau à lui (le premier niveau livré, une case
# changée) : elle n'entre pas dans la table partagée, et la ligne sous le
# verdict dit pourquoi ; son HOME n'existe pas, il n'a pas de table à lui.
sien="$parties/nobody-niveau"
mkdir -p "$sien" && chmod 755 "$sien"
sed '2s/^|\./| /' /usr/share/games/glouto/Niveau1-ANSI.map >"$sien/Niveau1-ANSI.map"
chmod 644 "$sien/Niveau1-ANSI.map"
cmp -s "$sien/Niveau1-ANSI.map" /usr/share/games/glouto/Niveau1-ANSI.map && { echo "niveau inchangé" >&2; exit 1; }
avant=$(wc -l <"$table")
printf 'e\nq\n' | (cd "$sien" && runuser -u nobody -- env -i PATH=/usr/bin:/bin TERM=dumb \
    HOME=/nonexistent LANG=C.UTF-8 script -qec /usr/games/glouto /dev/null) >"$parties/nobody-niveau.sortie"
grep -q 'Score non enregistré : niveau non livré ; ' "$parties/nobody-niveau.sortie" ||
    { cat "$parties/nobody-niveau.sortie" >&2; echo "nobody, son niveau : ligne attendue absente" >&2; exit 1; }
[ "$(wc -l <"$table")" -eq "$avant" ] || { echo "nobody, son niveau : entré dans $table" >&2; exit 1; }
echo "scores : la partie de nobody sur un niveau à lui reste hors de la table partagée, et le verdict dit pourquoi"

apt-get purge -y -qq -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 glouto </dev/null >/dev/null
installe=0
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

# Paquet reproductible : deux copies du dernier commit, l'une construite dans
# ses sources sous umask 022, l'autre hors de ses sources sous umask 077, dans
# des dossiers de noms et de longueurs différents. Le jeu et ce que le paquet
# demande seulement (ni tests ni mesures). Chaque fichier du paquet est daté du
# dernier commit (ou de SOURCE_DATE_EPOCH), jamais de la construction.
commit=$(git -C "$racine" rev-parse HEAD)
date_attendue=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(git -C "$racine" log -1 --format=%ct)}" '+%Y-%m-%d %H:%M:%S')
generateur=()
command -v ninja >/dev/null && generateur=(-G Ninja)
construire_copie() { # umask, sources, construction
    (
        umask "$1"
        git clone -q --no-checkout "$racine" "$2"
        git -C "$2" -c advice.detachedHead=false checkout -q "$commit"
        cmake -S "$2" -B "$3" "${generateur[@]}" -DGLOUTO_TESTS=OFF \
            -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
        cmake --build "$3" --parallel "$(nproc)" >/dev/null
        cd "$3" && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
    )
}
construire_copie 022 "$parties/r1/glouto" "$parties/r1/glouto/build"
construire_copie 077 "$parties/reproduction-2/sources" "$parties/reproduction-2/construction-bis"
premier=$(ls "$parties"/r1/glouto/build/glouto_*.deb)
second=$(ls "$parties"/reproduction-2/construction-bis/glouto_*.deb)
cmp "$premier" "$second"
dates=$(dpkg-deb --fsys-tarfile "$premier" | tar -tv --full-time --utc | awk '{print $4 " " $5}' | sort -u)
if [ "$dates" != "$date_attendue" ]; then
    echo "dates des fichiers du paquet : $dates ; attendue : $date_attendue" >&2
    exit 1
fi
echo "reproductible : deux constructions de ${commit:0:12} (umask 022 et 077) donnent le même paquet, daté du $date_attendue UTC ($(sha256sum "$premier" | cut -c1-16))"
