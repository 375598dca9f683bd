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
  « pastilles:N » : N déplacements qui mangent chacun une pastille tant qu'il y
  en a une à côté, sinon vont vers la plus proche, calculés sur le niveau
  Niveau1-ANSI.map du répertoire courant (de vrais déplacements, pas des pas
  contre un mur).
--entree : chaque touche est suivie d'Entrée (pour un programme en mode ligne).
Affiche : « octets_par_deplacement ecritures_par_deplacement octets_du_premier_ecran
octets_max_d_un_deplacement ».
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


LARGEUR, HAUTEUR = 78, 21
PAS = {"E": (1, 0), "N": (0, -1), "O": (-1, 0), "S": (0, 1)}


def route_des_pastilles(chemin, n):
    """N lettres depuis P : chaque fois le plus court chemin (bords qui se
    rejoignent) vers la pastille la plus proche, en n'allant que sur le vide
    et les pastilles, comme Glouto."""
    with open(chemin, "rb") as f:
        cases = [c for c in f.read() if c not in (10, 13)][:LARGEUR * HAUTEUR]
    grille = [cases[y * LARGEUR:(y + 1) * LARGEUR] for y in range(HAUTEUR)]
    depart = cases.index(ord("P"))
    x, y = depart % LARGEUR, depart // LARGEUR
    lettres = ""
    while len(lettres) < n:
        vus = {(x, y): ""}
        file = [(x, y)]
        but = None
        while file and but is None:
            suivante = []
            for (cx, cy) in file:
                for lettre, (dx, dy) in PAS.items():
                    v = ((cx + dx) % LARGEUR, (cy + dy) % HAUTEUR)
                    if v in vus or grille[v[1]][v[0]] not in (ord(" "), ord(".")):
                        continue
                    vus[v] = vus[(cx, cy)] + lettre
                    if grille[v[1]][v[0]] == ord("."):
                        but = v
                        break
                    suivante.append(v)
                if but is not None:
                    break
            file = suivante
        if but is None:
            break
        for lettre in vus[but]:
            dx, dy = PAS[lettre]
            x, y = (x + dx) % LARGEUR, (y + dy) % HAUTEUR
            grille[y][x] = ord(" ")
            lettres += lettre
    return lettres[:n]


def lire_jusqu_au_silence(maitre, silence=SILENCE, attente=ATTENTE_MAX):
    """Lit ce qui arrive jusqu'à un silence ; rend le nombre d'octets lus."""
    recu = 0
    delai = attente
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
        delai = silence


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
    if touches.startswith("pastilles:"):
        touches = route_des_pastilles("Niveau1-ANSI.map", int(touches.split(":")[1]))
    colonnes = int(arguments[2]) if len(arguments) > 2 else 80
    lignes = int(arguments[3]) if len(arguments) > 3 else 24
    terminal = arguments[4] if len(arguments) > 4 else "xterm-256color"

    par_tour, ecritures, premier = jouer(programme, touches, entree, colonnes, lignes, terminal)
    # Les écritures des déplacements seuls : celles de la partie moins celles
    # d'une partie sans déplacement (premier écran et verdict).
    _, sans_deplacement, _ = jouer(programme, "", entree, colonnes, lignes, terminal)
    print(f"{sum(par_tour) / len(par_tour):.1f} "
          f"{(ecritures - sans_deplacement) / len(touches):.2f} {premier} {max(par_tour)}")


if __name__ == "__main__":
    main()
