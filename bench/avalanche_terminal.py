#!/usr/bin/env python3
"""Une avalanche de touches collées, puis un changement de taille, dans un
pseudo-terminal de 80 × 24 (TERM=xterm-256color) : temps processeur du jeu et
octets reçus.

Le programme est lancé dans le répertoire courant, qui doit contenir le
niveau. Mesures :
  - N touches illégales collées d'un coup (x), puis un déplacement (e), lues
    jusqu'au silence : octets reçus ;
  - Ctrl-L (un repeint complet), puis un changement de taille (81 × 24) :
    octets reçus pour chacun ;
  - à la fin (q), le temps processeur total du jeu (utilisateur + système),
    et celui d'une partie sans avalanche, pour la différence.

Usage : avalanche_terminal.py PROGRAMME [N]   (N : 100000 par défaut)
Affiche : « cpu_avalanche_s octets_avalanche octets_ctrl_l octets_taille ».
"""
import fcntl
import os
import select
import struct
import sys
import termios
import time

import octets_terminal  # le même dossier (bench/)

SILENCE = 0.3
ATTENTE_MAX = 60.0


def lire_jusqu_au_silence(maitre, silence=SILENCE):
    """Lit ce qui arrive jusqu'à un silence ; rend le nombre d'octets lus."""
    return octets_terminal.lire_jusqu_au_silence(maitre, silence, ATTENTE_MAX)


def taper(maitre, octets):
    """Écrit tout en lisant ce qui arrive, pour que le jeu ne bloque jamais."""
    recu = 0
    envoye = 0
    while envoye < len(octets):
        _, prets, _ = select.select([], [maitre], [], ATTENTE_MAX)
        if prets:
            envoye += os.write(maitre, octets[envoye:envoye + 4096])
        while select.select([maitre], [], [], 0)[0]:
            recu += len(os.read(maitre, 1 << 16))
    return recu


def jouer(programme, n):
    maitre, esclave = os.openpty()
    fcntl.ioctl(esclave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(esclave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(esclave, fd)
        os.close(maitre)
        env = dict(os.environ, TERM="xterm-256color")
        env.pop("NO_COLOR", None)
        os.execve(programme, [programme], env)
    os.close(esclave)
    lire_jusqu_au_silence(maitre)
    avalanche = taper(maitre, b"x" * n + b"e")
    avalanche += lire_jusqu_au_silence(maitre)
    os.write(maitre, b"\x0c")
    ctrl_l = lire_jusqu_au_silence(maitre)
    fcntl.ioctl(maitre, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 81, 0, 0))
    taille = lire_jusqu_au_silence(maitre)
    os.write(maitre, b"q")
    lire_jusqu_au_silence(maitre)
    _, _, usage = os.wait4(pid, 0)
    os.close(maitre)
    return usage.ru_utime + usage.ru_stime, avalanche, ctrl_l, taille


def main():
    programme = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    cpu, avalanche, ctrl_l, taille = jouer(programme, n)
    cpu_sans, _, _, _ = jouer(programme, 0)
    print(f"{cpu - cpu_sans:.2f} {avalanche} {ctrl_l} {taille}")


if __name__ == "__main__":
    main()
