/*
 * Saves, lists and prunes a player's recorded games as files in the "parties" folder of the
 * player's own folder. RangerPartie writes each game under a new name and then rereads the folder
 * (capped by FICHIERS_LUS_MAX and ENTETE_MAX); PartiesAEffacer picks older readable files that no
 * score table still lists, and those are unlinked. GarderPartie sends a finished game to an
 * explicit file, to that folder, or to both, and gathers every failure into one message.
 * ListerParties and TexteDesParties build the listing. JouerPartieGardee records keystrokes by
 * routing std::cin through an EntreeEnregistree for the length of the game.
 */
#include "jeu/parties.h"

#include "jeu/demo.h"
#include "jeu/partie.h"
#include "scores/affichage.h"
#include "scores/emplacement.h"
#include "systeme/ecriture.h"
#include "systeme/erreurs.h"
#include "systeme/lecture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Ce qui est lu d'un fichier du dossier pour le lister ou l'élaguer : l'en-tête
// et les cases y tiennent (moins de 6 Kio, cases écrites %XX comprises).
constexpr std::size_t ENTETE_MAX = std::size_t{16} * 1024;
// Au plus autant de fichiers du dossier sont regardés : un dossier encombré
// ne fait pas attendre la fin d'une partie.
constexpr std::size_t FICHIERS_LUS_MAX = 10'000;
// Au plus autant de noms essayés pour une partie (« -2 », « -3 »…).
constexpr int ESSAIS_DE_NOM = 1000;
// Caps the level part of the name built by NomDeFichierDePartie; the cap is applied after
// characters are replaced, so it counts bytes of the cleaned name.
constexpr std::size_t NOM_DU_NIVEAU_MAX = 40;

// Vrai pour le nom d'un fichier de partie : « .partie » au bout, pas de
// point au début (les fichiers cachés ne sont pas à nous).
bool NomDePartie(const std::string& nom)
{
    const std::string_view extension = EXTENSION_PARTIE;
    // The size test requires at least one character before the extension, so a name that is only
    // the extension is rejected.
    return nom.size() > extension.size() && nom.front() != '.' && nom.ends_with(extension);
}

// Lit au plus `borne` octets du fichier `nom` du dossier `dfd`, un fichier
// ordinaire, sans suivre de lien ; faux, la raison donnée, sinon.
bool LireDansLeDossier(int dfd, const std::string& nom, std::size_t borne, std::string& contenu,
                       std::string& raison)
{
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from blocking the
    // open.
    const int fd =
        ::openat(dfd, nom.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        raison = TexteErreur(errno);
        return false;
    }
    struct stat etat {};
    // The type check runs on the open descriptor, so the file checked is the file read, even if
    // the name is replaced in between.
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        ::close(fd);
        raison = "pas un fichier ordinaire";
        return false;
    }
    // Any nonzero code from LireTout becomes the reason, and the file counts as unreadable.
    const int erreur = LireTout(fd, borne, contenu);
    ::close(fd);
    if (erreur != 0) {
        raison = TexteErreur(erreur);
        return false;
    }
    return true;
}

// Le dossier ouvert, fermé à la fin de la portée.
struct Dossier {
    DIR* dir = nullptr;
    explicit Dossier(const std::string& chemin) : dir(::opendir(chemin.c_str())) {}
    ~Dossier()
    {
        if (dir != nullptr) {
            ::closedir(dir);
        }
    }
    // Copying is deleted so that closedir runs exactly once for each opendir.
    Dossier(const Dossier&) = delete;
    Dossier& operator=(const Dossier&) = delete;
};

// Les fichiers de parties d'un dossier ouvert, lus (en-tête et cases).
std::vector<FichierDePartie> LireLesParties(DIR* dir)
{
    std::vector<FichierDePartie> fichiers;
    // This descriptor belongs to `dir` and is closed with it, never here.
    const int dfd = ::dirfd(dir);
    std::string contenu;
    // The cap counts only entries whose name passes NomDePartie, readable or not; other names are
    // skipped without counting.
    while (fichiers.size() < FICHIERS_LUS_MAX) {
        const dirent* entree = ::readdir(dir);
        if (entree == nullptr) {
            break;
        }
        FichierDePartie fichier;
        fichier.nom = entree->d_name;
        if (!NomDePartie(fichier.nom)) {
            continue;
        }
        // When the file cannot be read, the reason is already set and the entry is still kept, so
        // the listing can show it as unreadable.
        if (LireDansLeDossier(dfd, fichier.nom, ENTETE_MAX, contenu, fichier.raison)) {
            PartieEnregistree partie;
            // LirePartie returns an empty string on success, which is what makes the file
            // readable.
            fichier.raison = LirePartie(contenu, partie, true);
            fichier.lisible = fichier.raison.empty();
            fichier.score = partie.score;
        }
        fichiers.push_back(std::move(fichier));
    }
    return fichiers;
}

// La plus récente d'abord : la fin de la partie, puis le nom.
bool PlusRecente(const FichierDePartie& a, const FichierDePartie& b)
{
    // Sorts in descending order by date, then by name: two games with the same dateMs put
    // "b.partie" before "a.partie".
    return std::tie(a.score.dateMs, a.nom) > std::tie(b.score.dateMs, b.nom);
}

// Les parties des tables des scores du joueur : la sienne, et la table
// partagée si le programme l'a ouverte.
std::vector<Score> PartiesDesTables(FichierScores& partage)
{
    std::vector<Score> toutes;
    std::vector<Score> lues;
    FichierScores joueur = OuvrirScoresJoueur(false);
    // An unreadable table contributes nothing, so none of its games protect a file from deletion.
    if (joueur.fd >= 0 && LireFichierScores(joueur, lues)) {
        toutes = MeilleuresParties(lues);
    }
    FermerFichierScores(joueur);
    if (partage.fd >= 0 && LireFichierScores(partage, lues)) {
        const std::vector<Score> partagees = MeilleuresParties(lues);
        toutes.insert(toutes.end(), partagees.begin(), partagees.end());
    }
    return toutes;
}

// « dossier/nom : raison ».
std::string Probleme(const std::string& dossier, const std::string& nom, int erreur)
{
    std::string texte = dossier;
    texte += '/';
    texte += nom;
    texte += " : ";
    texte += TexteErreur(erreur);
    return texte;
}

} // namespace

std::string DossierDesParties()
{
    const std::string dossier = DossierDuJoueur();
    return dossier.empty() ? dossier : dossier + "/parties";
}

std::string EcrirePartie(const std::string& chemin, const PartieEnregistree& partie)
{
    // O_TRUNC overwrites an existing file, unlike RangerPartie, which never reuses a name; the
    // 0666 mode is reduced by the umask.
    const int fd = OuvrirSansAttendre(chemin.c_str(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENXIO, ici : un tube nommé que personne ne lit.
        return chemin + " : " +
               (errno == ENXIO ? std::string("personne ne lit au bout du tube")
                               : TexteErreur(errno));
    }
    const bool ecrit = EcrireTout(fd, TexteDePartie(partie));
    // errno is saved right after the write, because close can change it.
    const int erreur = errno;
    // If the write succeeded and close failed, close's errno is reported; otherwise the saved
    // errno from the write is reported.
    if (::close(fd) != 0 || !ecrit) {
        return chemin + " : " + TexteErreur(ecrit ? errno : erreur);
    }
    return {};
}

void GarderPartie(const PartieEnregistree& partie, bool complete, const std::string& fichier,
                  bool auClavier, FichierScores& partage)
{
    std::string problemes;
    const auto noter = [&problemes](const std::string& probleme) {
        if (!probleme.empty()) {
            problemes += "Partie non enregistr\xE9"
                         "e : " +
                         probleme + "\n";
        }
    };
    // A recording that exceeded TOUCHES_MAX keys is not written anywhere, not even to `fichier`.
    if (!complete) {
        noter("plus de " + std::to_string(TOUCHES_MAX) + " touches");
    } else {
        if (!fichier.empty()) {
            noter(EcrirePartie(fichier, partie));
        }
        // Both destinations are tried independently, and each failure adds its own line.
        if (auClavier) {
            noter(RangerPartie(partie, partage));
        }
    }
    if (problemes.empty()) {
        return;
    }
    (::isatty(STDOUT_FILENO) == 1 ? std::cout : std::cerr) << problemes << std::flush;
}

// Example: level "mon niveau!.map" loses ".map", becomes "mon_niveau_", and is appended after the
// date and "_"; an empty level name gives "_".
std::string NomDeFichierDePartie(const Score& score)
{
    std::string niveau = score.niveau;
    if (niveau.ends_with(".map")) {
        niveau.resize(niveau.size() - 4);
    }
    for (char& c : niveau) {
        const bool permis = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        c = permis ? c : '_';
    }
    niveau.resize(std::min(niveau.size(), NOM_DU_NIVEAU_MAX));
    return DateLocale(score.dateMs, "%Y-%m-%d_%H-%M-%S") + "_" + (niveau.empty() ? "_" : niveau);
}

std::string RangerPartie(const PartieEnregistree& partie, FichierScores& partage)
{
    const std::string dossier = DossierDesParties();
    if (dossier.empty()) {
        return "aucun dossier personnel (HOME)";
    }
    if (!CreerDossiersPrives(dossier)) {
        return dossier + " : " + TexteErreur(errno);
    }
    Dossier ouvert(dossier);
    if (ouvert.dir == nullptr) {
        return dossier + " : " + TexteErreur(errno);
    }
    // Every open and unlink below is made relative to this descriptor, so the path is resolved
    // only once.
    const int dfd = ::dirfd(ouvert.dir);
    // Un nom neuf : la partie ne remplace jamais une autre.
    const std::string base = NomDeFichierDePartie(partie.score);
    std::string nom;
    int fd = -1;
    // Try 1 uses base plus the extension; try 2 uses base-2, and so on up to base-1000. O_EXCL
    // fails with EEXIST on any existing name, and any other error stops the loop at once.
    for (int essai = 1; essai <= ESSAIS_DE_NOM && fd < 0; ++essai) {
        nom = base + (essai > 1 ? "-" + std::to_string(essai) : "") + EXTENSION_PARTIE;
        fd = ::openat(dfd, nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return Probleme(dossier, nom, errno);
        }
    }
    // All 1000 names were taken; the error names the last one tried.
    if (fd < 0) {
        return Probleme(dossier, nom, EEXIST);
    }
    const bool ecrit = EcrireTout(fd, TexteDePartie(partie));
    const int erreur = errno;
    if (::close(fd) != 0 || !ecrit) {
        const int raison = ecrit ? errno : erreur;
        // Une partie à moitié écrite ne reste pas.
        ::unlinkat(dfd, nom.c_str(), 0);
        return Probleme(dossier, nom, raison);
    }
    // Pruning runs after the new file is written, so the reread folder includes it among the
    // candidates.
    std::vector<FichierDePartie> fichiers = LireLesParties(ouvert.dir);
    for (const std::string& vieux : PartiesAEffacer(fichiers, PartiesDesTables(partage))) {
        ::unlinkat(dfd, vieux.c_str(), 0);
    }
    return {};
}

std::vector<std::string> PartiesAEffacer(std::vector<FichierDePartie> fichiers,
                                         const std::vector<Score>& tables, std::size_t gardees)
{
    // Unreadable files are never candidates, so they are never deleted here.
    std::erase_if(fichiers, [](const FichierDePartie& f) { return !f.lisible; });
    std::sort(fichiers.begin(), fichiers.end(), PlusRecente);
    std::set<decltype(Identite(Score{}))> dansUneTable;
    for (const Score& s : tables) {
        dansUneTable.insert(Identite(s));
    }
    std::vector<std::string> aEffacer;
    // The first `gardees` readable files, newest first, are always kept. Example: with gardees 3
    // and five files, only positions 3 and 4 can be deleted, and each is deleted only if its
    // identity is in no table.
    for (std::size_t i = gardees; i < fichiers.size(); ++i) {
        if (!dansUneTable.contains(Identite(fichiers[i].score))) {
            aEffacer.push_back(fichiers[i].nom);
        }
    }
    return aEffacer;
}

std::string TexteDesParties(const std::string& dossier, std::vector<FichierDePartie> fichiers)
{
    if (fichiers.empty()) {
        return "Aucune partie enregistr\xE9"
               "e.\n";
    }
    // Les lisibles d'abord, la plus récente en tête ; les autres par nom.
    std::sort(fichiers.begin(), fichiers.end(),
              [](const FichierDePartie& a, const FichierDePartie& b) {
                  // Readable files sort before unreadable ones.
                  if (a.lisible != b.lisible) {
                      return a.lisible;
                  }
                  return a.lisible ? PlusRecente(a, b) : a.nom < b.nom;
              });
    std::string texte;
    for (const FichierDePartie& f : fichiers) {
        const std::string chemin = dossier + "/" + f.nom;
        if (!f.lisible) {
            texte += "illisible : " + f.raison + "  " + chemin + "\n";
            continue;
        }
        char ligne[128];
        // snprintf cuts the line to fit 128 bytes. "point" is used for any total below 2,
        // including 0.
        std::snprintf(ligne, sizeof ligne, "%s  %5d %-6s  %-8s  ",
                      DateLocale(f.score.dateMs, "%d/%m/%Y %H:%M").c_str(), f.score.points,
                      f.score.points < 2 ? "point" : "points", NomDeLIssue(f.score.issue));
        std::string niveau = f.score.niveau;
        // Pads the level name to 18 columns with spaces; a longer name is kept whole.
        niveau.resize(std::max<std::size_t>(niveau.size(), 18), ' ');
        texte += ligne;
        texte += niveau;
        texte += "  ";
        texte += chemin;
        texte += '\n';
    }
    return texte;
}

int ListerParties()
{
    const std::string dossier = DossierDesParties();
    std::vector<FichierDePartie> fichiers;
    if (!dossier.empty()) {
        Dossier ouvert(dossier);
        // errno is read right after the constructor's opendir; it only matters when dir is null.
        const int erreur = errno;
        // A folder that does not exist yet, or an empty path when there is no home folder, lists
        // as "Aucune partie enregistrée." and still succeeds.
        if (ouvert.dir == nullptr && erreur != ENOENT) {
            std::cerr << "Parties illisibles : " << dossier << " : " << TexteErreur(erreur)
                      << std::endl;
            return EXIT_FAILURE;
        }
        if (ouvert.dir != nullptr) {
            fichiers = LireLesParties(ouvert.dir);
        }
    }
    std::cout << TexteDesParties(dossier, fichiers) << std::flush;
    const bool illisible = std::any_of(fichiers.begin(), fichiers.end(),
                                       [](const FichierDePartie& f) { return !f.lisible; });
    // The listing is printed in full first; any unreadable file still makes the exit status a
    // failure.
    return illisible ? EXIT_FAILURE : EXIT_SUCCESS;
}

int JouerPartieGardee(Carte& carte, std::int32_t& coups, TouchesGardees& gardees)
{
    EntreeEnregistree entree(std::cin.rdbuf());
    int statut = 0;
    {
        // The inner block ends before Complete and PrendreTouches are called, so std::cin reads
        // its previous buffer again by then.
        const EntreeRemplacee remplacee(entree);
        statut = JouerPartie(carte, coups);
        if (SurEcranDeFin(carte)) {
            entree.NoterFin();
        }
    }
    gardees.complete = entree.Complete();
    gardees.touches = entree.PrendreTouches();
    return statut;
}

int JouerPartieDe(Carte& carte, const Lancement& lancement, bool garder, std::int32_t& coups,
                  TouchesGardees& gardees)
{
    // In demo mode, as in the plain path, `gardees` is left untouched.
    if (lancement.demo) {
        return JouerDemo(carte, lancement.vitesse, coups);
    }
    return garder ? JouerPartieGardee(carte, coups, gardees) : JouerPartie(carte, coups);
}
