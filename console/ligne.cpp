#include "console/ligne.h"

#include "console/signaux.h"
#include "systeme/ecriture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

TamponSortie::TamponSortie(int fd, const JeuDeCaracteres* jeu, const JeuDesTextes& textes,
                           bool differe, TamponSortie* devant)
    : fd_(fd), jeu_(jeu), textes_(textes), differe_(differe), devant_(devant)
{
    setp(zone_, zone_ + sizeof zone_);
}

void TamponSortie::ChoisirTextes(bool nosTextes)
{
    Recueillir();
    if (nosTextes_) {
        textes_.Finir(attente_);
    }
    nosTextes_ = nosTextes;
}

void TamponSortie::AjouterPlateau(std::string_view image)
{
    Recueillir();
    if (attente_.size() >= LIMITE_TOURS) {
        Emettre();
    }
    AjouterDuJeu(image);
}

void TamponSortie::AjouterDuJeu(std::string_view octets)
{
    Recueillir();
    if (nosTextes_) {
        textes_.Finir(attente_);
    }
    if (jeu_ == nullptr) {
        attente_.append(octets);
        return;
    }
    for (const char c : octets) {
        attente_ += jeu_->octets[static_cast<unsigned char>(c)];
    }
}

bool TamponSortie::Emettre()
{
    Recueillir();
    if (nosTextes_) {
        textes_.Finir(attente_);
    }
    if (attente_.empty()) {
        return !echec_;
    }
    if (devant_ != nullptr) {
        devant_->Emettre();
    }
    if (!echec_ && !EcrireTout(fd_, attente_)) {
        echec_ = true;
    }
    attente_.clear();
    return !echec_;
}

TamponSortie::int_type TamponSortie::overflow(int_type c)
{
    Recueillir();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return echec_ ? traits_type::eof() : traits_type::not_eof(c);
}

std::streamsize TamponSortie::xsputn(const char_type* s, std::streamsize n)
{
    // Un texte du jeu passe d'un bloc : copié dans la zone d'écriture s'il y
    // tient, sinon recueilli avec elle.
    const auto taille = static_cast<std::size_t>(n);
    if (taille <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, taille);
        pbump(static_cast<int>(n));
        return n;
    }
    Recueillir();
    Ajouter({s, taille});
    return echec_ ? 0 : n;
}

int TamponSortie::sync()
{
    // La sortie différée garde ce qui a été écrit jusqu'à la lecture : tant
    // que la limite est loin, même une fois la zone d'écriture recueillie et
    // convertie, celle-ci reste telle quelle, et un vidage par ligne du jeu ne
    // coûte presque rien.
    if (differe_ && attente_.size() + sizeof zone_ * OCTETS_PAR_CARACTERE_MAX < LIMITE_SECURITE) {
        return echec_ ? -1 : 0;
    }
    Recueillir();
    const bool garder = differe_ ? attente_.size() < LIMITE_SECURITE
                                 : !attente_.empty() && attente_.back() != '\n' &&
                                       attente_.size() < LIMITE_SECURITE;
    if (garder) {
        return echec_ ? -1 : 0;
    }
    return Emettre() ? 0 : -1;
}

void TamponSortie::Recueillir()
{
    Ajouter({pbase(), static_cast<std::size_t>(pptr() - pbase())});
    setp(zone_, zone_ + sizeof zone_);
}

void TamponSortie::Ajouter(std::string_view octets)
{
    if (nosTextes_) {
        textes_.Ajouter(octets, attente_);
    } else if (jeu_ == nullptr) {
        attente_.append(octets);
    } else {
        for (const char c : octets) {
            attente_ += jeu_->octets[static_cast<unsigned char>(c)];
        }
    }
}

TamponEntree::TamponEntree(TamponSortie& sortie) : sortie_(sortie)
{
    setg(zone_, zone_, zone_);
}

TamponEntree::int_type TamponEntree::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // Si l'écran ne reçoit plus rien (sortie fermée), personne ne peut plus
    // jouer : l'entrée est considérée comme terminée.
    if (!sortie_.Emettre()) {
        return traits_type::eof();
    }
    // Ctrl-C pris comme la fin de l'entrée : l'attente guette aussi le signal.
    if (!interrompu_ && InterruptionDouce()) {
        Guetter(-1);
    }
    if (interrompu_) {
        interrompu_ = false;
        return traits_type::eof();
    }
    ssize_t n = -1;
    do {
        n = ::read(0, zone_, sizeof zone_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return traits_type::eof();
    }
    setg(zone_, zone_, zone_ + n);
    return traits_type::to_int_type(*gptr());
}

bool TamponEntree::Attendre(int delaiMs)
{
    if (gptr() < egptr() || interrompu_) {
        return true;
    }
    if (!sortie_.Emettre()) {
        return true;
    }
    return Guetter(delaiMs);
}

bool TamponEntree::Guetter(int delaiMs)
{
    const bool douce = InterruptionDouce();
    pollfd attente[2] = {{0, POLLIN, 0}, {douce ? DescripteurReveil() : -1, POLLIN, 0}};
    for (;;) {
        const int pret = ::poll(attente, 2, delaiMs);
        if (douce) {
            for (int signal = ProchainSignal(); signal != 0; signal = ProchainSignal()) {
                // Seul SIGINT est pris en mode ligne : la lecture qui suit
                // rend la fin de l'entrée.
                interrompu_ = interrompu_ || signal == SIGINT;
            }
            if (interrompu_) {
                return true;
            }
        }
        if (pret >= 0 || errno != EINTR) {
            return pret != 0;
        }
    }
}
