#!/usr/bin/env python3
"""Mesure de ce que les tests remarquent : des mutants de la couche terminal.

Chaque mutant change une seule chose dans un fichier de console/ (un
opérateur de comparaison ou de logique, une constante, un booléen, une
instruction supprimée). Pour chacun : le fichier est changé, le programme et
les exécutables des tests sont reconstruits, ctest les lance (arrêt au
premier échec), puis le fichier d'origine est remis, quoi qu'il arrive. Un
mutant est « tué » si un test échoue (ou dépasse son délai), « survivant »
sinon ; un mutant qui ne compile pas n'est pas compté.

    python3 bench/mutations.py --construction build-mutation --nombre 60
    python3 bench/mutations.py --liste                  # les mutants possibles
    python3 bench/mutations.py --mutant console/secours.cpp:118:1:suppression

Le répertoire de construction est configuré s'il n'existe pas (Ninja). Le
tirage est fixé par --graine : deux mesures du même code tirent les mêmes
mutants. Lourd : une construction et toute la suite par mutant, un seul
processus à la fois (--parallele 1 par défaut) ; compter une à deux minutes
par mutant sur deux cœurs. Le rapport (un mutant par ligne, puis les
totaux) s'écrit aussi dans --rapport. Les fichiers de l'arbre où se trouve
ce script sont changés le temps de chaque mutant : n'y travaillez pas
pendant la mesure (ou lancez-la depuis une copie de l'arbre).
"""

import argparse
import collections
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Opérateurs remplacés : (nom, motif, remplacement). Les motifs ne prennent
# que les opérateurs binaires entourés de blancs (clang-format les écrit
# ainsi), jamais les < > des gabarits ni les << des flux.
REMPLACEMENTS = [
    ("egal", re.compile(r"(?<=\s)==(?=\s)"), "!="),
    ("different", re.compile(r"(?<=\s)!=(?=\s)"), "=="),
    ("inf-egal", re.compile(r"(?<=\s)<=(?=\s)"), "<"),
    ("sup-egal", re.compile(r"(?<=\s)>=(?=\s)"), ">"),
    ("inf", re.compile(r"(?<=\s)<(?=\s)"), "<="),
    ("sup", re.compile(r"(?<=\s)>(?=\s)"), ">="),
    ("et", re.compile(r"(?<=\s)&&(?=\s)"), "||"),
    ("ou", re.compile(r"(?<=\s)\|\|(?=\s)"), "&&"),
    ("plus", re.compile(r"(?<=\s)\+(?=\s)"), "-"),
    ("moins", re.compile(r"(?<=\s)-(?=\s)"), "+"),
    ("non", re.compile(r"!(?=[A-Za-z_(:])"), ""),
    ("vrai", re.compile(r"\btrue\b"), "false"),
    ("faux", re.compile(r"\bfalse\b"), "true"),
    ("increment", re.compile(r"\+\+"), "--"),
]
# Une constante entière décimale : 0 devient 1, toute autre n devient n + 1.
CONSTANTE = re.compile(r"(?<![\w.'\\])(\d+)(?![\w.'])")
# Une instruction entière sur sa ligne : appel, affectation, incrément,
# return sans valeur, break, continue. (Sans son return, une fonction qui
# rend une valeur n'a plus de sens : ce mutant-là n'est pas fait.)
INSTRUCTION = re.compile(
    r"^\s*((::)?[A-Za-z_][\w:.\->\[\]]*\s*(\(|=[^=]|\+=|-=|\|=|&=|\+\+|--)|return;|break;|continue;)"
)


def Masquer(ligne):
    """La ligne sans ses chaînes, caractères et commentaires (remplacés par
    des blancs, aux mêmes colonnes)."""
    sortie = []
    i = 0
    while i < len(ligne):
        c = ligne[i]
        if ligne.startswith("//", i):
            sortie.append(" " * (len(ligne) - i))
            break
        if c in "\"'":
            fin = i + 1
            while fin < len(ligne) and ligne[fin] != c:
                fin += 2 if ligne[fin] == "\\" else 1
            fin = min(fin, len(ligne))
            sortie.append(c + " " * (fin - i - 1) + (c if fin < len(ligne) else ""))
            i = fin + 1
            continue
        sortie.append(c)
        i += 1
    return "".join(sortie)


def Mutants(chemin):
    """Tous les mutants d'un fichier : (id, ligne, colonne, nom, avant, après)."""
    with open(os.path.join(RACINE, chemin), encoding="utf-8") as f:
        lignes = f.read().split("\n")
    mutants = []
    dans_commentaire = False
    precedente = ";"
    for numero, brute in enumerate(lignes, 1):
        texte = Masquer(brute)
        nette = texte.strip()
        if dans_commentaire:
            dans_commentaire = "*/" not in texte
            continue
        if nette.startswith("/*"):
            dans_commentaire = "*/" not in nette
            continue
        if not nette or nette.startswith("#"):
            continue
        for nom, motif, remplacement in REMPLACEMENTS:
            for m in motif.finditer(texte):
                mutants.append((numero, m.start(), nom, m.group(0), remplacement))
        for m in CONSTANTE.finditer(texte):
            valeur = int(m.group(1))
            nouvelle = str(1 if valeur == 0 else valeur + 1)
            mutants.append((numero, m.start(), "constante", m.group(1), nouvelle))
        if (
            INSTRUCTION.match(texte)
            and nette.endswith(";")
            and precedente[-1:] in (";", "{", "}", ":")
            and not nette.startswith(("const ", "constexpr ", "static ", "std::", "auto "))
        ):
            mutants.append((numero, 0, "suppression", brute, ""))
        precedente = nette
    return [
        ("%s:%d:%d:%s" % (chemin, n, col + 1, nom), n, col, nom, avant, apres)
        for (n, col, nom, avant, apres) in mutants
    ]


def Appliquer(chemin, mutant):
    """Le texte du fichier avec le mutant appliqué."""
    _, numero, colonne, nom, avant, apres = mutant
    with open(os.path.join(RACINE, chemin), encoding="utf-8") as f:
        lignes = f.read().split("\n")
    ligne = lignes[numero - 1]
    if nom == "suppression":
        lignes[numero - 1] = ""
    else:
        assert ligne[colonne : colonne + len(avant)] == avant, (mutant, ligne)
        lignes[numero - 1] = ligne[:colonne] + apres + ligne[colonne + len(avant) :]
    return "\n".join(lignes)


def Executer(commande, delai):
    """Lance `commande` ; rend (code, sortie), code None si le délai passe."""
    processus = subprocess.Popen(
        commande, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True
    )
    try:
        sortie, _ = processus.communicate(timeout=delai)
        return processus.returncode, sortie.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        os.killpg(processus.pid, signal.SIGKILL)
        processus.communicate()
        return None, ""


def Cibles(construction):
    """Le programme, le programme qui plante exprès et les exécutables que
    ctest lance."""
    code, sortie = Executer(["ctest", "--test-dir", construction, "--show-only=json-v1"], 120)
    cibles = {"glouto", "plantage"}
    if code == 0:
        for test in json.loads(sortie).get("tests", []):
            commande = test.get("command") or []
            # Pas encore construits, les exécutables de GoogleTest n'ont
            # qu'un test « NOM_NOT_BUILT ».
            if test.get("name", "").endswith("_NOT_BUILT"):
                cibles.add(test["name"][: -len("_NOT_BUILT")])
            elif commande and commande[0].startswith(construction):
                cibles.add(os.path.basename(commande[0]))
    return sorted(cibles)


def Configurer(construction):
    """Configure le répertoire de construction s'il ne l'est pas."""
    if not os.path.exists(os.path.join(construction, "build.ninja")):
        code, sortie = Executer(
            [
                "cmake",
                "-S",
                RACINE,
                "-B",
                construction,
                "-G",
                "Ninja",
                "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
            ],
            600,
        )
        if code != 0:
            sys.exit("configuration impossible :\n" + sortie)


def Construire(construction, cibles, parallele):
    """Reconstruit les cibles ; rend (code, sortie)."""
    commande = ["cmake", "--build", construction, "--parallel", str(parallele), "--target"]
    return Executer(commande + cibles, 1800)


def Tester(construction, parallele, delai):
    """Rend le premier test qui échoue (ou le délai dépassé), ou None."""
    # Arrêté au premier échec, ctest note les tests déjà passés et les
    # sauterait à la fois suivante : chaque mutant a toute la suite.
    reprise = os.path.join(construction, "Testing", "Temporary", "CTestCheckpoint.txt")
    if os.path.exists(reprise):
        os.remove(reprise)
    code, sortie = Executer(
        [
            "ctest",
            "--test-dir",
            construction,
            "--parallel",
            str(parallele),
            "--stop-on-failure",
            "--timeout",
            "120",
        ],
        delai,
    )
    if code is None:
        return "délai de la suite dépassé"
    if code == 0:
        return None
    echecs = re.findall(r"\d+ - (\S+) \(", sortie)
    return echecs[0] if echecs else "échec de ctest (code %d)" % code


def Tirer(candidats, nombre, graine):
    """Un échantillon réparti sur les fichiers, en proportion de leurs
    mutants, trois au moins par fichier."""
    hasard = random.Random(graine)
    par_fichier = collections.OrderedDict()
    for m in candidats:
        par_fichier.setdefault(m[0].split(":")[0], []).append(m)
    choisis = []
    for liste in par_fichier.values():
        part = max(3, round(nombre * len(liste) / len(candidats)))
        choisis += hasard.sample(liste, min(part, len(liste)))
    hasard.shuffle(choisis)
    return choisis


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--construction", default=os.path.join(RACINE, "build-mutation"))
    parser.add_argument("--fichiers", nargs="*", help="fichiers à muter (console/*.cpp)")
    parser.add_argument("--nombre", type=int, default=60)
    parser.add_argument("--graine", type=int, default=1)
    parser.add_argument("--parallele", type=int, default=1)
    parser.add_argument("--delai", type=int, default=1200, help="délai de la suite (s)")
    parser.add_argument("--liste", action="store_true", help="liste les mutants possibles")
    parser.add_argument("--mutant", action="append", help="lance ce mutant (son id) seul")
    parser.add_argument("--rapport", default=None)
    arguments = parser.parse_args()
    # Arrêté par un signal, le script remet tout de même le fichier muté.
    for arret in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(arret, lambda numero, _: sys.exit(128 + numero))

    fichiers = arguments.fichiers or sorted(
        "console/" + f for f in os.listdir(os.path.join(RACINE, "console")) if f.endswith(".cpp")
    )
    candidats = [m for f in fichiers for m in Mutants(f)]
    if arguments.liste:
        for m in candidats:
            print(m[0], repr(m[4].strip()), "->", repr(m[5]))
        print(len(candidats), "mutants possibles")
        return
    if arguments.mutant:
        voulus = set(arguments.mutant)
        choisis = [m for m in candidats if m[0] in voulus]
        if len(choisis) != len(voulus):
            sys.exit("mutant inconnu : " + ", ".join(voulus - {m[0] for m in choisis}))
    else:
        choisis = Tirer(candidats, arguments.nombre, arguments.graine)

    construction = os.path.abspath(arguments.construction)
    Configurer(construction)
    cibles = Cibles(construction)
    code, sortie = Construire(construction, cibles, arguments.parallele)
    if code != 0:
        sys.exit("le code d'origine ne se construit pas :\n" + sortie[-3000:])
    if Tester(construction, arguments.parallele, arguments.delai) is not None:
        sys.exit("la suite échoue déjà sur le code d'origine")

    rapport = open(arguments.rapport, "w", encoding="utf-8") if arguments.rapport else None

    def Ecrire(texte):
        print(texte, flush=True)
        if rapport:
            rapport.write(texte + "\n")
            rapport.flush()

    resultats = []
    for i, mutant in enumerate(choisis, 1):
        chemin = mutant[0].split(":")[0]
        complet = os.path.join(RACINE, chemin)
        with open(complet, encoding="utf-8") as f:
            original = f.read()
        debut = time.time()
        try:
            mute = Appliquer(chemin, mutant)
            with open(complet, "w", encoding="utf-8") as f:
                f.write(mute)
            code, _ = Construire(construction, cibles, arguments.parallele)
            if code != 0:
                verdict, par = "non compilé", ""
            else:
                echec = Tester(construction, arguments.parallele, arguments.delai)
                verdict, par = ("tué", echec) if echec else ("SURVIVANT", "")
        finally:
            # Le fichier d'origine remis, même interrompu (Ctrl-C).
            with open(complet, "w", encoding="utf-8") as f:
                f.write(original)
        resultats.append((mutant, verdict))
        Ecrire(
            "[%d/%d] %s %s : %r -> %r  %s (%ds)"
            % (i, len(choisis), verdict, mutant[0], mutant[4].strip(), mutant[5], par,
               time.time() - debut)
        )
    # Le programme reconstruit tel qu'il est, pour la suite.
    Construire(construction, cibles, arguments.parallele)

    comptes = collections.Counter(v for _, v in resultats)
    tues, survivants = comptes["tué"], comptes["SURVIVANT"]
    Ecrire("")
    par_fichier = collections.defaultdict(collections.Counter)
    for mutant, verdict in resultats:
        par_fichier[mutant[0].split(":")[0]][verdict] += 1
    for fichier, c in sorted(par_fichier.items()):
        Ecrire(
            "%-24s tués %2d  survivants %2d  non compilés %2d"
            % (fichier, c["tué"], c["SURVIVANT"], c["non compilé"])
        )
    if tues + survivants:
        Ecrire(
            "Total : %d mutants compilés, %d tués (%.0f %%), %d survivants ; %d non compilés"
            % (tues + survivants, tues, 100.0 * tues / (tues + survivants), survivants,
               comptes["non compilé"])
        )
    for mutant, verdict in resultats:
        if verdict == "SURVIVANT":
            Ecrire("survivant : %s %r -> %r" % (mutant[0], mutant[4].strip(), mutant[5]))


if __name__ == "__main__":
    main()
