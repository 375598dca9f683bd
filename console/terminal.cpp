#include "console/terminal.h"

#include "console/caracteres.h"
#include "console/ecran.h"
#include "console/ligne.h"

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

// Les touches, une par lecture, quand l'écran plein terminal est ouvert.
class EntreeEcran : public std::streambuf {
public:
    explicit EntreeEcran(TamponEcran& texte) : texte_(texte) { setg(&octet_, &octet_, &octet_); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        texte_.Vider();
        const int octet = EcranLireOctet();
        if (octet < 0) {
            return traits_type::eof();
        }
        octet_ = static_cast<char>(octet);
        setg(&octet_, &octet_, &octet_ + 1);
        return traits_type::to_int_type(octet_);
    }

private:
    TamponEcran& texte_;
    char octet_ = 0;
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
    TamponEntree entree{sortie};
    TamponEcran texte;
    EntreeEcran touches{texte};
    bool ecranVoulu = EcranPossible();
    bool ecranOuvert = false;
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

    // Au premier plateau, l'écran plein terminal prend les flux : le texte
    // du jeu et ses lignes d'erreur (si elles vont au même terminal) s'écrivent
    // sous le plateau, les touches remplacent les lignes lues.
    void Ouvrir()
    {
        ecranVoulu = false;
        std::cout.flush();
        sortie.Emettre();
        if (!OuvrirEcran()) {
            return;
        }
        ecranOuvert = true;
        std::cout.rdbuf(&texte);
        if (::isatty(STDERR_FILENO) == 1) {
            std::cerr.rdbuf(&texte);
        }
        std::cin.rdbuf(&touches);
    }

    // Ferme l'écran plein terminal et réécrit son dernier écran en lignes.
    void Terminer()
    {
        if (!ecranOuvert) {
            return;
        }
        std::cout.flush();
        texte.Vider();
        const std::string dernierEcran = FermerEcran();
        ecranOuvert = false;
        std::cout.rdbuf(&sortie);
        std::cerr.rdbuf(&erreur);
        std::cin.rdbuf(&entree);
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

void AfficherPlateau(std::string_view image)
{
    if (console != nullptr && console->ecranVoulu && std::cout.rdbuf() == &console->sortie) {
        console->Ouvrir();
    }
    if (console != nullptr && std::cout.rdbuf() == &console->texte) {
        console->texte.Vider();
        EcranPlateau(image);
    } else if (console != nullptr && std::cout.rdbuf() == &console->sortie) {
        console->sortie.AjouterPlateau(image);
    } else {
        std::cout.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
}
