// Les niveaux livrés avec le jeu et les fichiers de niveau donnés par le
// joueur : où les trouver, s'ils se lisent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Un niveau livré : son numéro N (le fichier s'appelle NiveauN-ANSI.map) et
// son chemin.
struct NiveauLivre {
    int numero = 0;
    std::string chemin;
};

// Le nom du niveau livré numéro `numero` (« Les chambres »), en Windows-1252 ;
// une chaîne vide pour un numéro qui n'en a pas (un niveau ajouté au dossier).
std::string TitreDuNiveau(int numero);

// Le numéro d'un niveau tel qu'il s'écrit, dans -n N comme dans le nom
// NiveauN-ANSI.map : des chiffres décimaux sans signe (des zéros devant ne
// comptent pas), de 1 à 999999 ; 0 pour tout autre texte.
int LireNumeroDeNiveau(std::string_view texte);

// Les niveaux NiveauN-ANSI.map d'un dossier, par numéro croissant, un par
// numéro (Niveau3 plutôt que Niveau03) ; aucun si le dossier n'existe pas.
std::vector<NiveauLivre> NiveauxDuDossier(const std::string& dossier);

// Les niveaux livrés, cherchés à partir du programme lui-même : le dossier
// niveaux/ à côté de lui (répertoire de construction), sinon le dossier des
// niveaux installés (PREFIX/share/games/glouto pour PREFIX/libexec/glouto/glouto).
// Le premier dossier qui contient au moins un niveau l'emporte.
std::vector<NiveauLivre> NiveauxLivres();

// Le niveau livré numéro `numero` ; nullptr s'il n'y en a pas.
const NiveauLivre* TrouverNiveau(const std::vector<NiveauLivre>& niveaux, int numero);

// Conventions d'erreur : systeme/erreurs.h (un problème non vide).
// Pourquoi le fichier ne peut pas être lu comme un niveau (en français,
// TexteErreur) ; une chaîne vide s'il s'ouvre en lecture. Un tube nommé n'est pas
// attendu : il s'ouvre sans bloquer.
std::string ProblemeDeLecture(const std::string& chemin);
