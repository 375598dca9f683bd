// Le texte sous le plateau quand curses tient le terminal : score, menu,
// invites, choix illégaux, verdict. Le plateau ne bouge jamais ; sous lui,
// le texte écrit depuis le dernier plateau, coupé aux blancs (jamais au
// milieu d'un mot, sauf un mot plus large que le terminal), dont seules les
// dernières lignes tiennent.
//
// La disposition d'un tour (DisposerTexte), du haut vers le bas :
//   Vous avez 120 points                      Choix illégal (×3), recommencez
//   [E] - Est; [N] - Nord; [O] - Ouest; [S] - Sud; [Q] - Quitter; Votre choix: _
//   (bandeau, en vidéo inverse, quand il a sa ligne)
// La ligne du curseur (le menu et l'invite) est toujours là, et celle qui la
// précède (le score) aussi. La phrase que le jeu répète à chaque choix refusé
// (déclarée par lui, voir PhraseRepetee dans console/terminal.h) ne s'écrit
// pas à la suite de l'invite : une suite de k refus se montre en un seul avis,
// avec son compte quand k > 1. L'avis a sa ligne, sous celle du curseur,
// quand le terminal en a une de plus (24 lignes et plus) ; sinon (78 × 23,
// ou un bandeau qui prend la dernière ligne), il se pose à droite du score,
// raccourci à « Choix illégal (×3) » s'il le faut, et, faute de place même
// ainsi, ne se montre pas : le score et le menu passent avant lui. Un bandeau
// qui n'a pas sa ligne se pose lui aussi à droite du score, au bout.
//
// L'écran de fin (DisposerFin), quand la partie est gagnée ou perdue : le
// plateau tel qu'il est vraiment, puis tout le texte de la fin (le score, le
// verdict, nos lignes : la table des scores...), puis l'invite qui le ferme.
// S'ils ne tiennent pas tous sous le plateau, le plateau ne montre que les
// rangées autour de celle où Glouto a fini (au moins RANGEES_FIN_MIN) ; s'il
// le faut encore, les dernières lignes du texte cèdent leur place.
//
// Le dernier écran, réécrit sur l'écran principal à la fin (TexteEcranFinal) :
// le plateau entier et le texte dans l'ordre où il a été écrit, la suite de
// refus en une seule phrase avec son compte, sur sa ligne, sous l'invite
// (« Choix illégal (×3), recommencez: ») ; jamais l'invite de l'écran de fin
// ni le bandeau.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Les `hauteur` dernières lignes de `texte` coupé à `largeur` colonnes (un
// octet par colonne ; '\n' finit une ligne), aux blancs : une ligne trop
// longue est coupée au dernier blanc qui tient (qui ne s'écrit pas), ou, sans
// blanc, à `largeur`. La dernière est celle du curseur, qui se tient à sa
// fin : elle a toujours moins de `largeur` octets, et elle est vide quand le
// texte finit par un saut de ligne. Une ligne pleine suivie d'un '\n' ne
// laisse pas de ligne vide derrière elle. Seules les lignes du texte qui
// donnent les lignes rendues sont découpées.
std::vector<std::string_view> DernieresLignes(std::string_view texte, std::size_t largeur,
                                              std::size_t hauteur);

// La phrase que le jeu répète à chaque choix refusé, en trois morceaux :
// le jeu écrit avant + apres + fin ; l'avis d'une suite de k refus est
// avant + « (×k) » + apres (sans le compte pour un seul refus), et, dans le
// dernier écran, la suite s'écrit avant + « (×k) » + apres + fin, sur sa
// ligne. Vide : aucune phrase n'est suivie.
struct Repetition {
    std::string avant;  // « Choix illégal »
    std::string apres;  // « , recommencez »
    std::string fin;    // « : »
    std::string phrase; // avant + apres + fin
    char fois = '\xD7'; // le signe du compte : × (Windows-1252), ou x sans lui
};
Repetition FaireRepetition(std::string_view avant, std::string_view apres, std::string_view fin,
                           char fois);

// L'avis d'une suite de `fois` refus (Windows-1252) ; `court` : sans `apres`.
std::string AvisDeRepetition(const Repetition& repetition, std::size_t fois, bool court);

// Un point du texte : sa position, et, quand il tombe à la fin (là où attend
// une suite de refus), combien de refus il avait vus.
struct Repere {
    std::size_t position = 0;
    std::size_t repetitions = 0;
};

// Le texte écrit depuis le dernier plateau. La suite de refus qui le finit
// n'est pas dans `octets` : elle n'est qu'un compte, si longue soit-elle ;
// du texte qui vient après elle l'y écrit d'abord, en une seule phrase
// (EcrireRepetitions).
struct TexteDuTour {
    std::string octets;
    std::size_t repetitions = 0;
    Repere touche; // la dernière touche lue
    Repere vu;     // le dernier envoi à l'écran
};

// Ajoute ce que le jeu écrit ; chaque phrase répétée écrite d'un bloc est
// comptée.
void AjouterTexte(TexteDuTour& texte, std::string_view octets, const Repetition& repetition);

// Le repère de la fin du texte, maintenant.
Repere RepereFinal(const TexteDuTour& texte);

// Écrit dans `octets` la suite de refus qui finit le texte, en une phrase
// avec son compte, sur une ligne à elle (coupée en deux phrases là où un
// repère tombe dedans).
void EcrireRepetitions(TexteDuTour& texte, const Repetition& repetition);

// Un nouveau plateau : ce qui a été vu ou précédait la dernière touche part ;
// ce qui a été écrit après (une ligne d'erreur pas encore montrée) reste,
// au-dessus du score du nouveau tour.
void CommencerTour(TexteDuTour& texte);

// Le texte devenu trop long : ne reste que sa première ligne (le score) et
// ses `hauteur` dernières lignes à `largeur` colonnes ; les repères suivent.
void RaccourcirTexte(TexteDuTour& texte, std::size_t largeur, std::size_t hauteur);

// Ce que montrent les lignes sous le plateau (voir en tête).
struct Disposition {
    std::vector<std::string> lignes; // de haut en bas, au plus `hauteur`
    std::size_t curseurLigne = 0;
    std::size_t curseurColonne = 0;
    std::size_t ligneDuScore = 0; // où se pose ce qui n'a pas de ligne à soi, à droite
};

// Dispose le texte d'un tour sur `hauteur` lignes (au moins 2) de `largeur`
// colonnes ; les `reserve` dernières colonnes de la ligne du score sont
// gardées pour le bandeau.
Disposition DisposerTexte(const TexteDuTour& texte, const Repetition& repetition,
                          std::size_t largeur, std::size_t hauteur, std::size_t reserve);

// Au moins autant de rangées du plateau restent sur l'écran de fin.
inline constexpr std::size_t RANGEES_FIN_MIN = 5;

// L'écran de fin sur `hauteur` lignes de `largeur` colonnes : les rangées du
// plateau montrées (de `premiereRangee`, `rangees` en tout, sur les
// `rangeesPlateau`), puis les lignes du texte et de l'invite, le curseur au
// bout de l'invite. `rangee` : celle de Glouto, qui reste en vue.
struct DispositionFin {
    std::size_t premiereRangee = 0;
    std::size_t rangees = 0;
    std::vector<std::string> lignes;
    std::size_t curseurLigne = 0; // parmi `lignes`
    std::size_t curseurColonne = 0;
};
DispositionFin DisposerFin(std::string_view texte, std::string_view invite, std::size_t largeur,
                           std::size_t hauteur, std::size_t rangeesPlateau, std::size_t rangee);

// Le texte qui suit la dernière touche lue (à la position `derniereTouche`) :
// le verdict, précédé d'un saut de ligne quand la touche n'a pas fini sa
// ligne, comme Entrée l'aurait fait.
std::string TexteApresTouche(std::string_view texte, std::size_t derniereTouche);

// Le dernier écran d'une partie, écrit sur l'écran principal du terminal
// quand curses l'a rendu : les rangées du plateau (`image`, chacune suivie de
// '\n'), puis le texte écrit dessous (la suite de refus déjà écrite en une
// phrase), coupé aux blancs, chaque ligne finie par '\n' ; la ligne du
// curseur n'est écrite que si elle n'est pas vide. La dernière touche lue
// finit sa ligne (voir TexteApresTouche). Plus de `hauteur` lignes : la
// première (le score) reste, suivie des dernières seulement.
std::string TexteEcranFinal(std::string_view image, std::string_view texte,
                            std::size_t derniereTouche, std::size_t largeur, std::size_t hauteur);

// Ce qui reste à garder de `texte` quand il devient trop long : sa première
// ligne (le score), puis ses `hauteur` dernières lignes à `largeur` colonnes.
// Rend où couper : les octets de `debut` à `fin` partent, le reste se découpe
// en lignes comme avant.
struct Coupe {
    std::size_t debut = 0;
    std::size_t fin = 0;
};
Coupe CoupeDuTexte(std::string_view texte, std::size_t largeur, std::size_t hauteur);

// Le message d'un terminal trop petit, en lignes d'au plus `largeur` octets
// (Windows-1252) et au plus `hauteur` lignes : la taille qu'il faut et la
// touche pour partir, ou, s'il n'y a pas la place, la taille seule (78×23),
// coupée seulement quand même elle ne tient pas.
std::vector<std::string> MessageTaille(std::size_t largeur, std::size_t hauteur);

// Le bandeau (« Revue x1 | Espace : pause | … ») réduit à `largeur` octets :
// entier s'il tient, sinon coupé avant le dernier « | » qui le permet, à
// défaut au dernier blanc, jamais au milieu d'un mot s'il y a mieux.
std::string_view BandeauCoupe(std::string_view bandeau, std::size_t largeur);
