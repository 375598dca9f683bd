#!/usr/bin/env python3
"""Octets et écritures par tour d'une partie jouée dans un pseudo-terminal.

Le programme est lancé dans un pseudo-terminal de la taille voulue, sous
strace (qui compte ses appels write), dans le répertoire courant, qui doit
contenir le niveau. Une touche est tapée, puis tout ce que le programme envoie
est lu jusqu'à ce qu'il se taise (il attend alors la touche suivante) : ce sont
les octets de ce tour. Le premier écran et le dernier (le verdict) ne comptent
pas parmi les déplacements : les écritures par déplacement sont celles de la
partie moins celles d'une partie sans déplacement, divisées par le nombre de
déplacements.

Usage : octets_terminal.py [--entree] PROGRAMME TOUCHES [COLONNES LIGNES TERM]
TOUCHES : les touches des déplacements, par exemple SEEEE ; un q final est ajouté.
--entree : chaque touche est suivie d'Entrée (pour un programme en mode ligne).
Affiche : « octets_par_deplacement ecritures_par_deplacement octets_du_premier_ecran ».
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import termios

SILENCE = 0.15  # secondes sans rien recevoir : le tour est fini
ATTENTE_MAX = 10.0


def lire_jusqu_au_silence(maitre):
    """Lit ce qui arrive jusqu'à un silence ; rend le nombre d'octets lus."""
    recu = 0
    delai = ATTENTE_MAX
    while True:
        prets, _, _ = select.select([maitre], [], [], delai)
        if not prets:
            return recu
        try:
            morceau = os.read(maitre, 1 << 16)
        except OSError:
            return recu
        if not morceau:
            return recu
        recu += len(morceau)
        delai = SILENCE


def jouer(programme, touches, entree, colonnes, lignes, terminal):
    """Joue les touches puis q ; rend (octets de chaque tour, écritures, premier écran)."""
    maitre, esclave = os.openpty()
    fcntl.ioctl(esclave, termios.TIOCSWINSZ, struct.pack("HHHH", lignes, colonnes, 0, 0))
    stats = tempfile.NamedTemporaryFile(prefix="strace-", delete=False).name
    env = dict(os.environ, TERM=terminal)
    env.pop("NO_COLOR", None)
    jeu = subprocess.Popen(
        ["strace", "-f", "-c", "-e", "trace=write", "-o", stats, programme],
        stdin=esclave, stdout=esclave, stderr=esclave, env=env, start_new_session=True,
        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(esclave)

    premier = lire_jusqu_au_silence(maitre)
    par_tour = []
    for touche in touches:
        os.write(maitre, touche.encode() + entree)
        par_tour.append(lire_jusqu_au_silence(maitre))
    os.write(maitre, b"q" + entree)
    lire_jusqu_au_silence(maitre)
    jeu.wait(timeout=ATTENTE_MAX)
    os.close(maitre)

    ecritures = 0
    with open(stats, encoding="utf-8") as f:
        for ligne in f:
            champs = ligne.split()
            if champs and champs[-1] == "write":
                ecritures = int(champs[3])
    os.unlink(stats)
    return par_tour, ecritures, premier


def main():
    arguments = sys.argv[1:]
    entree = b""
    if arguments and arguments[0] == "--entree":
        entree = b"\r"
        arguments = arguments[1:]
    programme, touches = arguments[0], arguments[1]
    colonnes = int(arguments[2]) if len(arguments) > 2 else 80
    lignes = int(arguments[3]) if len(arguments) > 3 else 24
    terminal = arguments[4] if len(arguments) > 4 else "xterm-256color"

    par_tour, ecritures, premier = jouer(programme, touches, entree, colonnes, lignes, terminal)
    # Les écritures des déplacements seuls : celles de la partie moins celles
    # d'une partie sans déplacement (premier écran et verdict).
    _, sans_deplacement, _ = jouer(programme, "", entree, colonnes, lignes, terminal)
    print(f"{sum(par_tour) / len(par_tour):.1f} "
          f"{(ecritures - sans_deplacement) / len(touches):.2f} {premier}")


if __name__ == "__main__":
    main()
