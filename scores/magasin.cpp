#include "scores/magasin.h"

#include "scores/format.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Les tables pleines de NIVEAUX_MAX niveaux, en lignes de LIGNE_MAX octets.
constexpr std::size_t TABLES_MAX = NIVEAUX_MAX * TAILLE_TABLE * (LIGNE_MAX + 1);
// Avant une compaction, le fichier tient au plus ces tables ou la borne de
// compaction, et un bout de ligne ; la copie ajoutée derrière doit rester
// entière dans ce qui est lu.
static_assert(std::max(TABLES_MAX, TAILLE_COMPACTION) + LIGNE_MAX + 2 + TABLES_MAX <=
              TAILLE_LECTURE_MAX);

// La raison d'un échec d'après errno.
std::string Raison(const std::string& chemin, int erreur)
{
    return chemin + " : " + std::strerror(erreur);
}

// Pose le verrou voulu (LOCK_SH ou LOCK_EX), en attendant au plus
// ATTENTE_VERROU_MS ; faux, errno donné, sinon.
bool Verrouiller(int fd, int sorte)
{
    const auto limite =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ATTENTE_VERROU_MS);
    for (;;) {
        if (::flock(fd, sorte | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() > limite) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Ôte le verrou.
void Deverrouiller(int fd)
{
    ::flock(fd, LOCK_UN);
}

// Écrit tous les octets à partir de `position` ; faux, errno donné, sinon
// (ENOSPC pour une écriture courte).
bool EcrireA(int fd, const std::string& octets, off_t position)
{
    std::size_t fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::pwrite(fd, octets.data() + fait, octets.size() - fait,
                                   position + static_cast<off_t>(fait));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        fait += static_cast<std::size_t>(n);
    }
    return true;
}

// Ramène le fichier à `taille` octets. Un échec ne laisse derrière que des
// lignes entières ou une ligne coupée, que la lecture saute : il est ignoré.
void Couper(int fd, off_t taille)
{
    if (::ftruncate(fd, taille) != 0) {
        return;
    }
}

// Lit au plus TAILLE_LECTURE_MAX octets depuis le début ; faux, errno donné,
// sinon.
bool LireDebut(int fd, std::string& contenu)
{
    contenu.clear();
    char tampon[65536];
    while (contenu.size() < TAILLE_LECTURE_MAX) {
        const std::size_t voulu = std::min(sizeof tampon, TAILLE_LECTURE_MAX - contenu.size());
        const ssize_t n = ::pread(fd, tampon, voulu, static_cast<off_t>(contenu.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        contenu.append(tampon, static_cast<std::size_t>(n));
    }
    return true;
}

// Vrai quand le fichier de `taille` octets finit par un saut de ligne (ou
// est vide) : une nouvelle ligne peut s'écrire derrière.
bool FinitParSautDeLigne(int fd, off_t taille, const std::string& debut)
{
    if (taille == 0) {
        return true;
    }
    if (static_cast<std::size_t>(taille) <= debut.size()) {
        return debut[static_cast<std::size_t>(taille) - 1] == '\n';
    }
    char dernier = 0;
    return ::pread(fd, &dernier, 1, taille - 1) == 1 && dernier == '\n';
}

// Réécrit le fichier avec les seules parties des tables. Le nouveau contenu
// est d'abord ajouté à la fin, puis écrit au début, puis le fichier est coupé
// à sa longueur : à tout moment, chaque partie gardée a une copie entière
// dans le fichier (une ligne coupée par un arrêt brutal échoue à sa somme, et
// une ligne présente deux fois n'est lue qu'une fois). Faux, errno donné, si
// le contenu n'a pas pu être ajouté ; le fichier est alors rendu tel quel.
bool Compacter(int fd, off_t taille, bool finComplete, const std::vector<Score>& scores)
{
    std::string nouveau;
    for (const Score& s : PartiesGardees(scores)) {
        nouveau += LigneDeScore(s);
    }
    const std::string copie = finComplete ? nouveau : "\n" + nouveau;
    if (!EcrireA(fd, copie, taille) || ::fdatasync(fd) != 0) {
        const int erreur = errno;
        Couper(fd, taille);
        errno = erreur;
        return false;
    }
    // La copie de la fin tient la partie : ce qui suit ne peut plus la perdre.
    if (EcrireA(fd, nouveau, 0) && ::fdatasync(fd) == 0) {
        Couper(fd, static_cast<off_t>(nouveau.size()));
    }
    return true;
}

// SIGXFSZ ignoré le temps d'un enregistrement : une limite de taille de
// fichier (ulimit -f) atteinte fait échouer l'écriture (EFBIG) au lieu de
// tuer le jeu.
class SansSigxfsz {
public:
    SansSigxfsz()
    {
        struct sigaction ignorer {};
        ignorer.sa_handler = SIG_IGN;
        sigemptyset(&ignorer.sa_mask);
        ::sigaction(SIGXFSZ, &ignorer, &avant_);
    }
    ~SansSigxfsz() { ::sigaction(SIGXFSZ, &avant_, nullptr); }
    SansSigxfsz(const SansSigxfsz&) = delete;
    SansSigxfsz& operator=(const SansSigxfsz&) = delete;
    SansSigxfsz(SansSigxfsz&&) = delete;
    SansSigxfsz& operator=(SansSigxfsz&&) = delete;

private:
    struct sigaction avant_ {};
};

} // namespace

FichierScores OuvrirFichierScores(const std::string& chemin, bool ecrire, bool creer)
{
    FichierScores fichier;
    fichier.chemin = chemin;
    int drapeaux = (ecrire ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (creer) {
        drapeaux |= O_CREAT;
    }
    const int fd = ::open(chemin.c_str(), drapeaux, 0600);
    if (fd < 0) {
        fichier.erreur = errno;
        fichier.raison = Raison(chemin, errno);
        return fichier;
    }
    struct stat etat {};
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        fichier.raison = chemin + " : pas un fichier ordinaire";
        ::close(fd);
        return fichier;
    }
    // Un fichier ordinaire ne bloque jamais : O_NONBLOCK n'y sert plus.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fichier.fd = fd;
    return fichier;
}

void FermerFichierScores(FichierScores& fichier)
{
    if (fichier.fd >= 0) {
        ::close(fichier.fd);
        fichier.fd = -1;
    }
}

bool LireFichierScores(FichierScores& fichier, std::vector<Score>& scores)
{
    if (fichier.fd < 0) {
        return false;
    }
    // Un lecteur peut voir une compaction en cours : il la lit comme elle est.
    const bool verrou = Verrouiller(fichier.fd, LOCK_SH);
    std::string contenu;
    const bool lu = LireDebut(fichier.fd, contenu);
    const int erreur = errno;
    if (verrou) {
        Deverrouiller(fichier.fd);
    }
    if (!lu) {
        fichier.raison = Raison(fichier.chemin, erreur);
        return false;
    }
    scores = LireScores(contenu);
    return true;
}

bool EnregistrerScore(FichierScores& fichier, const Score& partie, std::vector<Score>& scores,
                      std::size_t tailleCompaction)
{
    if (fichier.fd < 0) {
        return false;
    }
    const SansSigxfsz sansSigxfsz;
    if (!Verrouiller(fichier.fd, LOCK_EX)) {
        fichier.raison = Raison(fichier.chemin, errno);
        return false;
    }
    struct stat etat {};
    std::string contenu;
    if (::fstat(fichier.fd, &etat) != 0 || !LireDebut(fichier.fd, contenu)) {
        fichier.raison = Raison(fichier.chemin, errno);
        Deverrouiller(fichier.fd);
        return false;
    }
    scores = LireScores(contenu);
    if (std::find(scores.begin(), scores.end(), partie) == scores.end()) {
        scores.push_back(partie);
    }
    const std::string ligne = LigneDeScore(partie);
    const off_t taille = etat.st_size;
    // Une ligne laissée incomplète par une écriture interrompue est finie
    // ici, pour que la nouvelle commence une ligne à elle.
    const bool finComplete = FinitParSautDeLigne(fichier.fd, taille, contenu);
    bool fait = false;
    if (static_cast<std::size_t>(taille) + ligne.size() > tailleCompaction) {
        fait = Compacter(fichier.fd, taille, finComplete, scores);
    } else {
        fait = EcrireA(fichier.fd, finComplete ? ligne : "\n" + ligne, taille);
        if (!fait) {
            const int erreur = errno;
            Couper(fichier.fd, taille);
            errno = erreur;
        }
    }
    if (!fait) {
        fichier.raison = Raison(fichier.chemin, errno);
    }
    Deverrouiller(fichier.fd);
    return fait;
}
