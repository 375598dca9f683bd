// Lire un fichier entier : l'ouvrir sans attendre l'écrivain d'un tube
// nommé, puis le lire jusqu'au bout, borné ; le seul endroit du jeu qui
// boucle sur read(2) pour un fichier entier (niveaux installés, parties
// enregistrées, niveaux vérifiés).
#pragma once

#include <cstddef>
#include <string>

// Lit dans `contenu` ce que donne le descripteur jusqu'à sa fin, au plus
// `borne` octets (un appelant qui veut savoir qu'un fichier est trop grand
// demande un octet de plus que sa taille admise). Reprend après un signal.
// Rend 0, ou l'errno de la lecture qui a échoué. Ne ferme pas le descripteur.
int LireTout(int fd, std::size_t borne, std::string& contenu);

// open(2) qui n'attend pas à l'ouverture d'un tube nommé (O_NONBLOCK le temps
// de l'ouvrir, retiré ensuite) : un tube sans écrivain se lit vide, un tube
// sans lecteur ne s'ouvre pas en écriture (ENXIO) ; un tube vivant se lit et
// s'écrit comme d'habitude. Rend le descripteur, ou -1 (errno).
int OuvrirSansAttendre(const char* chemin, int drapeaux, unsigned mode = 0);
