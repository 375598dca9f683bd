#include "console/terminal.h"

#include "console/caracteres.h"
#include "console/ecran.h"
#include "console/ligne.h"
#include "console/signaux.h"

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Le texte que le jeu écrit pendant que l'écran plein terminal est ouvert.
class TamponEcran : public std::streambuf {
public:
    TamponEcran() { setp(zone_, zone_ + sizeof zone_); }

    // Passe à l'écran ce que le jeu a écrit.
    void Vider()
    {
        if (pptr() != pbase()) {
            EcranTexte({pbase(), static_cast<std::size_t>(pptr() - pbase())});
        }
        setp(zone_, zone_ + sizeof zone_);
    }

protected:
    int_type overflow(int_type c) override
    {
        Vider();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override
    {
        Vider();
        return 0;
    }

private:
    char zone_[1024];
};

// L'entrée de la console, celle de std::cin du début à la fin : en mode
// ligne, les octets lus sur le descripteur 0 par paquets (TamponEntree) ;
// sur l'écran plein terminal, les touches, une par lecture.
class EntreeConsole : public TamponEntree {
public:
    EntreeConsole(TamponSortie& sortie, TamponEcran& texte, const ModeConsole& mode)
        : TamponEntree(sortie), texte_(texte), mode_(mode)
    {
    }

    // Une touche, attendue au plus `delaiMs` : voir AttendreTouche.
    int Attendre(int delaiMs)
    {
        if (gptr() == egptr()) {
            if (mode_ == ModeConsole::ECRAN) {
                texte_.Vider();
                return EcranAttendreTouche(delaiMs);
            }
            if (!TamponEntree::Attendre(delaiMs)) {
                return AUCUNE_TOUCHE;
            }
        }
        const int_type octet = sbumpc();
        return traits_type::eq_int_type(octet, traits_type::eof())
                   ? -1
                   : static_cast<unsigned char>(traits_type::to_char_type(octet));
    }

protected:
    int_type underflow() override
    {
        if (mode_ != ModeConsole::ECRAN) {
            return TamponEntree::underflow();
        }
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        texte_.Vider();
        const int octet = EcranLireOctet();
        if (octet < 0) {
            return traits_type::eof();
        }
        touche_ = static_cast<char>(octet);
        setg(&touche_, &touche_, &touche_ + 1);
        return traits_type::to_int_type(touche_);
    }

private:
    TamponEcran& texte_;
    const ModeConsole& mode_;
    char touche_ = 0;
};

const JeuDeCaracteres* JeuSiTerminal(int fd)
{
    return ::isatty(fd) == 1 ? &JeuDuTerminal() : nullptr;
}

// La console installée ; à la fin du programme (retour de main ou exit), tout
// ce qui attend est écrit et les flux retrouvent leurs tampons d'origine.
struct Console {
    TamponSortie sortie{STDOUT_FILENO, JeuSiTerminal(STDOUT_FILENO),
                        JeuDesTextesPour(::isatty(STDOUT_FILENO) == 1), true};
    TamponSortie erreur{STDERR_FILENO, JeuSiTerminal(STDERR_FILENO),
                        JeuDesTextesPour(::isatty(STDERR_FILENO) == 1), false, &sortie};
    TamponEcran texte;
    // Le mode, que seules Ouvrir et Terminer changent (voir ModeConsole).
    ModeConsole mode = EcranPossible() ? ModeConsole::ECRAN_A_VENIR : ModeConsole::LIGNE;
    EntreeConsole entree{sortie, texte, mode};
    std::streambuf* origineSortie = nullptr;
    std::streambuf* origineErreur = nullptr;
    std::streambuf* origineEntree = nullptr;

    Console()
    {
        origineSortie = std::cout.rdbuf(&sortie);
        origineErreur = std::cerr.rdbuf(&erreur);
        origineEntree = std::cin.rdbuf(&entree);
    }

    ~Console()
    {
        Terminer();
        std::cout.flush();
        sortie.Emettre();
        erreur.Emettre();
        std::cout.rdbuf(origineSortie);
        std::cerr.rdbuf(origineErreur);
        std::cin.rdbuf(origineEntree);
    }

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Au premier plateau, l'écran plein terminal prend la sortie : le texte
    // du jeu et ses lignes d'erreur (si elles vont au même terminal)
    // s'écrivent sous le plateau ; l'entrée lit les touches.
    void Ouvrir()
    {
        mode = ModeConsole::LIGNE;
        std::cout.flush();
        sortie.Emettre();
        if (!OuvrirEcran()) {
            return;
        }
        mode = ModeConsole::ECRAN;
        std::cout.rdbuf(&texte);
        if (::isatty(STDERR_FILENO) == 1) {
            std::cerr.rdbuf(&texte);
        }
    }

    // Au lieu de l'écran du terminal : l'écran virtuel, qui prend le texte du
    // jeu (ses lignes d'erreur restent sur la sortie d'erreur, celle du
    // programme) ; rien n'est lu du clavier.
    bool OuvrirVirtuel(std::string_view terminal, int colonnes, int lignes)
    {
        if (mode == ModeConsole::ECRAN && !EcranEnMemoire()) {
            return false;
        }
        std::cout.flush();
        if (mode != ModeConsole::ECRAN) {
            sortie.Emettre();
        }
        if (!OuvrirEcranEnMemoire(std::string(terminal), colonnes, lignes)) {
            if (mode == ModeConsole::ECRAN) {
                // L'ancien écran virtuel est fermé : la sortie revient.
                mode = ModeConsole::FERMEE;
                std::cout.rdbuf(&sortie);
            }
            return false;
        }
        mode = ModeConsole::ECRAN;
        std::cout.rdbuf(&texte);
        return true;
    }

    // Ferme l'écran plein terminal et réécrit son dernier écran en lignes.
    void Terminer()
    {
        if (mode != ModeConsole::ECRAN) {
            mode = mode == ModeConsole::LIGNE ? mode : ModeConsole::FERMEE;
            return;
        }
        std::cout.flush();
        texte.Vider();
        const std::string dernierEcran = FermerEcran();
        mode = ModeConsole::FERMEE;
        std::cout.rdbuf(&sortie);
        std::cerr.rdbuf(&erreur);
        sortie.AjouterDuJeu(dernierEcran);
    }
};

Console* console = nullptr;

} // namespace

void InstallerConsole()
{
    static Console instance;
    console = &instance;
}

void ChoisirTextes(Textes textes)
{
    if (console == nullptr) {
        return;
    }
    std::cout.flush();
    std::cerr.flush();
    console->sortie.ChoisirTextes(textes == Textes::NOTRES);
    console->erreur.ChoisirTextes(textes == Textes::NOTRES);
}

bool TerminerConsole()
{
    if (console != nullptr) {
        console->Terminer();
    }
    const bool vide = static_cast<bool>(std::cout.flush());
    if (console != nullptr && std::cout.rdbuf() == &console->sortie) {
        return console->sortie.Emettre() && vide;
    }
    return vide;
}

ModeConsole ModeDeLaConsole()
{
    return console == nullptr ? ModeConsole::LIGNE : console->mode;
}

bool ConsoleEnEcran()
{
    const ModeConsole mode = ModeDeLaConsole();
    return mode == ModeConsole::ECRAN || mode == ModeConsole::ECRAN_A_VENIR;
}

int AttendreTouche(int delaiMs)
{
    if (console == nullptr) {
        const int octet = std::cin.get();
        return octet == std::char_traits<char>::eof() ? -1 : octet;
    }
    std::cout.flush();
    return console->entree.Attendre(delaiMs);
}

void AfficherBandeau(std::string_view texte)
{
    // Avant le premier plateau aussi : l'écran le montrera en s'ouvrant.
    if (ConsoleEnEcran()) {
        EcranBandeau(texte);
    }
}

void InterruptionCommeTouche(bool oui)
{
    PrendreInterruption(oui);
}

bool OuvrirEcranVirtuel(std::string_view terminal, int colonnes, int lignes)
{
    return console != nullptr && console->OuvrirVirtuel(terminal, colonnes, lignes);
}

std::string OctetsEcranVirtuel()
{
    if (console == nullptr || console->mode != ModeConsole::ECRAN || !EcranEnMemoire()) {
        return {};
    }
    std::cout.flush();
    console->texte.Vider();
    return OctetsEcranEnMemoire();
}

void AfficherPlateau(std::string_view image)
{
    // Le plateau va là où est la sortie standard : sur l'écran plein
    // terminal (ouvert ici au premier plateau), ou en lignes. Un programme
    // qui a pris std::cout pour lui (un test) le reçoit tel quel.
    if (console != nullptr && console->mode == ModeConsole::ECRAN_A_VENIR &&
        std::cout.rdbuf() == &console->sortie) {
        console->Ouvrir();
    }
    if (console != nullptr && console->mode == ModeConsole::ECRAN &&
        std::cout.rdbuf() == &console->texte) {
        console->texte.Vider();
        EcranPlateau(image);
    } else if (console != nullptr && std::cout.rdbuf() == &console->sortie) {
        console->sortie.AjouterPlateau(image);
    } else {
        std::cout.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
}
