// Le mode ligne : les flux standard sur leurs descripteurs, sans aucune
// séquence d'échappement. C'est le mode d'une sortie vers un fichier ou un
// tube (les octets du jeu tels quels), et celui d'un terminal que curses ne
// peut pas tenir (TERM=dumb, inconnu) ou dont seule l'entrée ou seule la
// sortie est le terminal : le texte y est converti dans son jeu de caractères
// et le joueur valide ses lettres par Entrée.
//
// La sortie standard est retenue en mémoire et ne part vers le système, d'une
// seule écriture, qu'au moment où le jeu attend une lettre (ou avant une ligne
// d'erreur, ou à la fin) : un tour part d'un seul tenant. Une ligne d'erreur
// part elle aussi d'une seule écriture, une fois finie.
#pragma once

#include "console/caracteres.h"

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

// Tampon de sortie vers un descripteur. Les octets du jeu sont convertis par
// `jeu` s'il est donné (un terminal), et passent tels quels sinon ; nos
// textes, quand ChoisirTextes les demande, sont convertis par `textes`
// (console/caracteres.h). Les octets s'accumulent et partent d'une seule
// écriture quand Emettre() est appelée. Deux usages :
//  - la sortie standard est « différée » : un vidage du flux (std::endl) ne
//    fait que garder les octets ; c'est la lecture de l'entrée qui les envoie ;
//  - la sortie d'erreur part ligne par ligne : un vidage n'envoie que des
//    lignes finies, précédées de tout ce qui attend sur la sortie standard
//    (`devant`), pour qu'une ligne d'erreur ne la double jamais.
class TamponSortie : public std::streambuf {
public:
    TamponSortie(int fd, const JeuDeCaracteres* jeu, const JeuDesTextes& textes, bool differe,
                 TamponSortie* devant = nullptr);

    // Ce qui s'écrit à partir de maintenant : nos textes (`nosTextes`) ou
    // ceux du jeu. Ce qui est déjà écrit garde la conversion d'avant.
    void ChoisirTextes(bool nosTextes);

    // Ajoute l'image du plateau d'un tour. Le début d'un tour est le bon
    // moment pour envoyer ce qui s'est accumulé quand le joueur a tapé
    // beaucoup de lettres d'avance : aucun tour n'est coupé en deux écritures.
    void AjouterPlateau(std::string_view image);

    // Ajoute des octets du jeu (le dernier écran du terminal), quels que
    // soient les textes choisis.
    void AjouterDuJeu(std::string_view octets);

    // Envoie au système tout ce qui attend, en une écriture ; faux si le
    // système a refusé une écriture, maintenant ou plus tôt.
    bool Emettre();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    int sync() override;

private:
    // Au-delà de ces tailles, ce qui attend part sans attendre la lecture :
    // au début d'un tour (LIMITE_TOURS), ou à n'importe quel vidage si le jeu
    // écrit beaucoup sans dessiner de plateau (LIMITE_SECURITE).
    static constexpr std::size_t LIMITE_TOURS = std::size_t{1} << 16;
    static constexpr std::size_t LIMITE_SECURITE = std::size_t{1} << 20;
    // Au plus autant d'octets pour un octet du jeu converti pour le terminal.
    static constexpr std::size_t OCTETS_PAR_CARACTERE_MAX = 16;

    // Passe le contenu de la zone d'écriture dans l'attente, converti au besoin.
    void Recueillir();
    void Ajouter(std::string_view octets);

    int fd_;
    const JeuDeCaracteres* jeu_;
    ConversionDesTextes textes_;
    bool nosTextes_ = false;
    bool differe_;
    TamponSortie* devant_;
    bool echec_ = false;
    char zone_[4096];
    std::string attente_;
};

// Tampon d'entrée sur le descripteur 0 : avant chaque lecture, ce qui attend
// sur la sortie standard part vers l'écran.
class TamponEntree : public std::streambuf {
public:
    explicit TamponEntree(TamponSortie& sortie);

    // Attend au plus `delaiMs` (-1 : sans fin) qu'un octet soit là à lire,
    // ce qui attend sur la sortie standard parti d'abord ; vrai s'il y en a
    // un (ou si l'entrée est finie : la lecture le dira).
    bool Attendre(int delaiMs);

protected:
    int_type underflow() override;

private:
    // Attend l'entrée au plus `delaiMs` ; vrai si elle a quelque chose à
    // lire, ou si Ctrl-C est arrivé, pris comme la fin de l'entrée
    // (InterruptionDouce, console/signaux.h) : la lecture suivante la rend.
    bool Guetter(int delaiMs);

    TamponSortie& sortie_;
    bool interrompu_ = false;
    char zone_[4096];
};
