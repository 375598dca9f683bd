#include "scores/magasin.h"

#include "scores/format.h"
#include "systeme/erreurs.h"
#include "systeme/lecture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Les tables pleines de NIVEAUX_MAX niveaux, en lignes de LIGNE_MAX octets :
// le plus long contenu qu'écrit une compaction.
constexpr std::size_t TABLES_MAX = NIVEAUX_MAX * TAILLE_TABLE * (LIGNE_MAX + 1);
// Ce que des parties ajoutées au même instant peuvent mettre au-delà de
// TAILLE_AJOUT_MAX (chacune a vu le fichier en deçà) : plus de 300 lignes.
constexpr std::size_t MARGE_AJOUTS = std::size_t{128} * 1024;
// Un fichier qui s'arrête aux ajouts a encore la place de la copie d'une
// compaction dans ce qui est lu.
static_assert(TAILLE_COMPACTION < TAILLE_AJOUT_MAX);
static_assert(TAILLE_AJOUT_MAX + MARGE_AJOUTS + 1 + TABLES_MAX <= TAILLE_LECTURE_MAX);

// La raison d'un échec d'après errno, en français.
std::string Raison(const std::string& chemin, int erreur)
{
    if (erreur == EWOULDBLOCK) {
        return chemin + " : verrou tenu par une autre partie";
    }
    return chemin + " : " + TexteErreur(erreur);
}

// Pose le verrou voulu (LOCK_SH ou LOCK_EX), en attendant au plus
// `attenteMs` ; faux, errno donné, sinon.
bool Verrouiller(int fd, int sorte, int attenteMs)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(attenteMs);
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
bool EcrireA(int fd, std::string_view octets, off_t position)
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
bool FinitParSautDeLigne(int fd, off_t taille)
{
    char dernier = 0;
    return taille == 0 || (::pread(fd, &dernier, 1, taille - 1) == 1 && dernier == '\n');
}

// Faux, errno à EFBIG, quand écrire jusqu'à `fin` dépasserait la limite de
// taille de fichier du processus (ulimit -f) : l'écriture serait coupée.
bool SousLaLimite(off_t fin)
{
    rlimit limite{};
    if (::getrlimit(RLIMIT_FSIZE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(fin) > limite.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// Ajoute `texte` d'une seule écriture à la fin du fichier (O_APPEND) et rend
// la position de sa fin ; -1, errno donné, si l'écriture échoue ou n'écrit
// qu'une partie (ENOSPC). Une écriture coupée laisse un bout de ligne que la
// lecture saute.
off_t Ajouter(int fd, std::string_view texte)
{
    ssize_t n = -1;
    do {
        n = ::write(fd, texte.data(), texte.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return -1;
    }
    if (static_cast<std::size_t>(n) != texte.size()) {
        errno = ENOSPC;
        return -1;
    }
    return ::lseek(fd, 0, SEEK_CUR);
}

// Compacte le fichier si personne d'autre ne le tient : sinon, une partie
// suivante le fera. Sous le verrou exclusif, le fichier est relu, puis
// réécrit comme le dit PreparerCompaction ; chaque écriture est confirmée sur
// le disque (fdatasync) avant la suivante, pour que l'ordre tienne même après
// une coupure de courant. Un échec laisse le fichier lisible, avec toutes les
// parties : rien à dire au joueur, dont la partie est déjà enregistrée.
void Compacter(int fd, std::size_t tailleCompaction)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    struct stat etat {};
    std::string contenu;
    Compaction compaction;
    // Écrire au début demande un fichier sans O_APPEND le temps de la
    // compaction : personne d'autre n'y écrit.
    const int drapeaux = ::fcntl(fd, F_GETFL);
    if (drapeaux >= 0 && ::fstat(fd, &etat) == 0 &&
        static_cast<std::size_t>(etat.st_size) > tailleCompaction && LireDebut(fd, contenu) &&
        PreparerCompaction(contenu, static_cast<std::size_t>(etat.st_size), compaction) &&
        ::fcntl(fd, F_SETFL, drapeaux & ~O_APPEND) == 0) {
        // Les copies sur lesquelles compte la réécriture du début, celles
        // d'avant et celles de l'ajout, sont sur le disque avant elle.
        const off_t taille = etat.st_size;
        if (!SousLaLimite(taille + static_cast<off_t>(compaction.ajout.size())) ||
            !EcrireA(fd, compaction.ajout, taille) || ::fdatasync(fd) != 0) {
            Couper(fd, taille);
        } else if (EcrireA(fd, compaction.debut, 0) && ::fdatasync(fd) == 0) {
            Couper(fd, static_cast<off_t>(compaction.debut.size()));
        }
        ::fcntl(fd, F_SETFL, drapeaux);
    }
    Deverrouiller(fd);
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

// Ce qu'a donné un ajout.
enum class Ajout { FAIT, ATTEND_COMPACTION, ECHEC };

// Sous le verrou partagé (attendu au plus `attenteMs`), ajoute la ligne de
// la partie à la fin du fichier, puis relit le fichier : rend dans `scores`
// les parties lues, la nouvelle comprise, et dans `fin` la fin de sa ligne.
// D'autres parties peuvent ajouter la leur en même temps : chacune n'écrit
// qu'une fois. Sinon, la raison dans `fichier.raison`.
Ajout AjouterPartie(FichierScores& fichier, const Score& partie, int attenteMs,
                    std::vector<Score>& scores, off_t& fin)
{
    if (!Verrouiller(fichier.fd, LOCK_SH, attenteMs)) {
        fichier.raison = Raison(fichier.chemin, errno);
        return Ajout::ECHEC;
    }
    struct stat etat {};
    if (::fstat(fichier.fd, &etat) != 0) {
        fichier.raison = Raison(fichier.chemin, errno);
        Deverrouiller(fichier.fd);
        return Ajout::ECHEC;
    }
    // Une ligne laissée incomplète par une écriture interrompue est finie
    // ici, pour que la nouvelle commence une ligne à elle.
    std::string texte = LigneDeScore(partie);
    if (!FinitParSautDeLigne(fichier.fd, etat.st_size)) {
        texte.insert(0, 1, '\n');
    }
    // Au-delà de TAILLE_AJOUT_MAX, ou si des ajouts au même instant l'ont
    // poussée au-delà de ce qui est lu, elle ne compte pas : le fichier
    // attend sa compaction.
    Ajout ajout = Ajout::ATTEND_COMPACTION;
    fin = -1;
    if (static_cast<std::size_t>(etat.st_size) + texte.size() <= TAILLE_AJOUT_MAX) {
        fin = SousLaLimite(etat.st_size + static_cast<off_t>(texte.size()))
                  ? Ajouter(fichier.fd, texte)
                  : -1;
        if (fin < 0) {
            ajout = Ajout::ECHEC;
            fichier.raison = Raison(fichier.chemin, errno);
        } else if (static_cast<std::size_t>(fin) <= TAILLE_LECTURE_MAX) {
            ajout = Ajout::FAIT;
            fichier.raison.clear();
            // La table montrée : le fichier relu, la nouvelle partie dedans
            // (même si la relecture échoue, elle est enregistrée).
            std::string contenu;
            scores = LireDebut(fichier.fd, contenu) ? LireScores(contenu) : std::vector<Score>{};
            if (std::find(scores.begin(), scores.end(), partie) == scores.end()) {
                scores.push_back(partie);
            }
        }
    }
    if (ajout == Ajout::ATTEND_COMPACTION) {
        fichier.raison = fichier.chemin + " : table trop grande, en attente de compaction";
    }
    Deverrouiller(fichier.fd);
    return ajout;
}

} // namespace

FichierScores OuvrirFichierScores(const std::string& chemin, bool ecrire, bool creer)
{
    FichierScores fichier;
    fichier.chemin = chemin;
    int drapeaux = (ecrire ? O_RDWR | O_APPEND : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    if (creer) {
        drapeaux |= O_CREAT;
    }
    // Un tube nommé à la place du fichier ne fait pas attendre son écrivain.
    const int fd = OuvrirSansAttendre(chemin.c_str(), drapeaux, 0600);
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
    // Un lecteur peut voir une compaction en cours (arrêtée, ou qui tarde) :
    // il la lit comme elle est.
    const bool verrou = Verrouiller(fichier.fd, LOCK_SH, ATTENTE_VERROU_MS);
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
                      const ReglagesMagasin& reglages)
{
    if (fichier.fd < 0) {
        return false;
    }
    const SansSigxfsz sansSigxfsz;
    off_t fin = -1;
    Ajout ajout = AjouterPartie(fichier, partie, reglages.attenteMs, scores, fin);
    if (ajout == Ajout::ATTEND_COMPACTION) {
        // Des compactions arrêtées, ou retardées par un lecteur, ont laissé
        // le fichier à sa borne : une compaction d'abord, si personne ne le
        // tient, puis un second essai.
        Compacter(fichier.fd, reglages.tailleCompaction);
        ajout = AjouterPartie(fichier, partie, reglages.attenteMs, scores, fin);
    }
    if (ajout != Ajout::FAIT) {
        return false;
    }
    if (static_cast<std::size_t>(fin) > reglages.tailleCompaction) {
        Compacter(fichier.fd, reglages.tailleCompaction);
    }
    return true;
}

bool PreparerCompaction(std::string_view contenu, std::size_t taille, Compaction& compaction)
{
    const std::vector<PartieLue> lues = LirePartiesPlacees(contenu);
    std::vector<Score> scores;
    scores.reserve(lues.size());
    for (const PartieLue& lue : lues) {
        scores.push_back(lue.score);
    }
    std::vector<Score> gardees = PartiesGardees(scores);
    Compaction prevue;
    for (const Score& s : gardees) {
        prevue.debut += LigneDeScore(s);
    }
    // Écrire le début n'écrase que [0, debut.size()) : une partie gardée dont
    // la dernière copie entière commence au-delà y survit. Les autres sont
    // d'abord copiées à la fin.
    // `lues` n'a qu'une copie de chaque partie (Identite) : elle en est la clé.
    std::map<decltype(Identite(Score{})), std::size_t> positions;
    for (const PartieLue& lue : lues) {
        positions.emplace(Identite(lue.score), lue.position);
    }
    for (const Score& s : gardees) {
        const auto place = positions.find(Identite(s));
        if (place == positions.end() || place->second < prevue.debut.size()) {
            prevue.ajout += LigneDeScore(s);
        }
    }
    // L'ajout commence une ligne à lui, et tient dans ce qui est lu.
    if (!prevue.ajout.empty() && (taille > contenu.size() || contenu.back() != '\n')) {
        prevue.ajout.insert(0, 1, '\n');
    }
    if (!prevue.ajout.empty() && taille + prevue.ajout.size() > TAILLE_LECTURE_MAX) {
        return false;
    }
    compaction = std::move(prevue);
    return true;
}
