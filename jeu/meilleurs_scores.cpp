#include "jeu/meilleurs_scores.h"

#include "scores/affichage.h"
#include "scores/emplacement.h"
#include "systeme/lecture.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Au-delà, un niveau livré n'est pas lu plus loin (les nôtres font moins de
// 2 Kio ; les sauts de ligne en trop ne comptent pas dans ses cases).
constexpr std::size_t TAILLE_NIVEAU_MAX = std::size_t{1} << 20;

// Vrai pour un fichier ou un dossier à root, que personne d'autre ne peut
// écrire.
bool ARootSeul(const struct stat& etat)
{
    return etat.st_uid == 0 && (etat.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// La grille du niveau livré `chemin`, lue comme le jeu lit un niveau (les
// cases que le fichier ne donne pas restent vides) ; faux s'il ne s'ouvre
// pas comme un fichier ordinaire, ou, avec `installe`, si lui ou son dossier
// peut être changé par un autre que root. Les vérifications portent sur ce
// qui est ouvert, et la lecture aussi : rien ne peut être échangé entre les
// deux.
bool LireNiveauLivre(const std::string& chemin, bool installe, Grille& grille)
{
    const std::size_t barre = chemin.find_last_of('/');
    const std::string dossier = barre == std::string::npos ? "." : chemin.substr(0, barre + 1);
    const std::string nom = barre == std::string::npos ? chemin : chemin.substr(barre + 1);
    const int dfd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        return false;
    }
    const int fd =
        ::openat(dfd, nom.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat etatDossier {};
    struct stat etatFichier {};
    const bool sur = fd >= 0 && ::fstat(dfd, &etatDossier) == 0 && ::fstat(fd, &etatFichier) == 0 &&
                     S_ISREG(etatFichier.st_mode) &&
                     (!installe || (ARootSeul(etatDossier) && ARootSeul(etatFichier)));
    ::close(dfd);
    // Un niveau qui ne se lit pas jusqu'au bout n'est pas le niveau installé.
    std::string contenu;
    const bool lu = sur && LireTout(fd, TAILLE_NIVEAU_MAX, contenu) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!lu) {
        return false;
    }
    Carte carte;
    for (Rangee& rangee : carte.grille) {
        rangee.fill(VIDE);
    }
    std::istringstream flux(contenu);
    RemplirGrille(carte, flux);
    grille = carte.grille;
    return true;
}

// La partie enregistrée : sa table, et au besoin la ligne qui dit où.
PartieNotee Enregistree(const std::vector<Score>& scores, const Score& partie,
                        const std::string& pourquoi)
{
    PartieNotee notee;
    notee.enregistree = true;
    notee.avis = pourquoi.empty() ? "" : TexteAutreTable(pourquoi);
    const std::vector<Score> table = TableDuNiveau(scores, partie.empreinte);
    notee.table = TexteTable(table, &partie);
    if (std::find(table.begin(), table.end(), partie) == table.end()) {
        notee.table += TexteRang(RangDansSonNiveau(scores, partie));
    }
    return notee;
}

// Garde les parties du niveau de `empreinte`, s'il est donné.
void Filtrer(std::vector<Score>& scores, const std::uint64_t* empreinte)
{
    if (empreinte != nullptr) {
        std::erase_if(scores, [empreinte](const Score& s) { return s.empreinte != *empreinte; });
    }
}

} // namespace

Score PartieFinie(const std::string& niveau, std::uint64_t empreinte, std::int32_t points,
                  std::int32_t coups, Issue issue)
{
    Score partie;
    partie.joueur = NomDuJoueur();
    partie.niveau = NomDuNiveau(niveau);
    partie.empreinte = empreinte;
    partie.points = points;
    partie.coups = coups;
    partie.issue = issue;
    timespec maintenant{};
    ::clock_gettime(CLOCK_REALTIME, &maintenant);
    partie.dateMs =
        static_cast<std::int64_t>(maintenant.tv_sec) * 1000 + maintenant.tv_nsec / 1'000'000;
    partie.numero = static_cast<std::int32_t>(::getpid());
    return partie;
}

std::string NiveauLivreIdentique(const Grille& grille, const std::vector<NiveauLivre>& niveaux,
                                 bool installes)
{
    for (const NiveauLivre& niveau : niveaux) {
        Grille livree{};
        if (LireNiveauLivre(niveau.chemin, installes, livree) && livree == grille) {
            return NomDuNiveau(niveau.chemin);
        }
    }
    return {};
}

bool EmpreintesDesNiveaux(const std::vector<NiveauLivre>& niveaux, bool installes,
                          std::vector<std::uint64_t>& empreintes)
{
    empreintes.clear();
    for (const NiveauLivre& niveau : niveaux) {
        Grille grille{};
        if (!LireNiveauLivre(niveau.chemin, installes, grille)) {
            return false;
        }
        empreintes.push_back(EmpreinteGrille(grille));
    }
    return true;
}

PartieNotee EnregistrerPartie(FichierScores& partage, const Score& partie, bool livre,
                              const ReglagesMagasin& reglages)
{
    std::vector<Score> scores;
    // Pourquoi la table partagée ne prend pas la partie ; vide sans elle.
    std::string pourquoi = partage.raison;
    const bool setgid = partage.fd >= 0 || !partage.raison.empty();
    if (setgid && !livre) {
        pourquoi = "niveau non livr\xE9";
    } else if (partage.fd >= 0) {
        if (EnregistrerScore(partage, partie, scores, reglages)) {
            return Enregistree(scores, partie, "");
        }
        pourquoi = partage.raison;
    }
    FichierScores joueur = OuvrirScoresJoueur(true);
    const bool enregistree = EnregistrerScore(joueur, partie, scores, reglages);
    FermerFichierScores(joueur);
    if (enregistree) {
        return Enregistree(scores, partie, pourquoi);
    }
    PartieNotee notee;
    notee.avis =
        TexteNonEnregistre(pourquoi.empty() ? joueur.raison : pourquoi + " ; " + joueur.raison);
    return notee;
}

void NoterPartie(FichierScores& partage, const Score& partie, bool livre)
{
    if (partie.points <= 0) {
        return;
    }
    const PartieNotee notee = EnregistrerPartie(partage, partie, livre);
    if (::isatty(STDOUT_FILENO) == 1) {
        std::cout << notee.avis << notee.table << std::flush;
    } else if (!notee.avis.empty()) {
        std::cerr << notee.avis << std::flush;
    }
}

std::vector<NiveauNomme> NiveauxNommes(const std::vector<NiveauLivre>& niveaux)
{
    std::vector<NiveauNomme> nommes;
    std::vector<std::uint64_t> empreintes;
    std::vector<bool> lus;
    for (const NiveauLivre& niveau : niveaux) {
        Grille grille{};
        lus.push_back(LireNiveauLivre(niveau.chemin, false, grille));
        empreintes.push_back(EmpreinteGrille(grille));
        if (lus.back()) {
            nommes.push_back({empreintes.back(), niveau.numero, TitreDuNiveau(niveau.numero)});
        }
    }
    // La campagne qui commence au niveau i joue tous ceux qui le suivent.
    for (std::size_t i = 0; i < niveaux.size(); ++i) {
        if (std::all_of(lus.begin() + static_cast<std::ptrdiff_t>(i), lus.end(),
                        [](bool lu) { return lu; })) {
            const std::vector<std::uint64_t> suite(
                empreintes.begin() + static_cast<std::ptrdiff_t>(i), empreintes.end());
            nommes.push_back({EmpreinteCampagne(suite), niveaux[i].numero,
                              TitreDuNiveau(niveaux[i].numero), true});
        }
    }
    return nommes;
}

bool TexteDesScores(FichierScores& partage, FichierScores& joueur, const std::uint64_t* empreinte,
                    const std::vector<NiveauNomme>& livres, std::string& texte, std::string& erreur)
{
    texte.clear();
    erreur.clear();
    const bool setgid = partage.fd >= 0 || !partage.raison.empty();
    std::vector<Score> partagees;
    if (setgid && !LireFichierScores(partage, partagees)) {
        erreur += "Scores illisibles : " + partage.raison + "\n";
    } else if (setgid) {
        Filtrer(partagees, empreinte);
        texte = TexteDesTables(MeilleuresParties(partagees), livres);
    }
    // La table du joueur : un fichier qui n'existe pas encore n'a simplement
    // aucune partie.
    std::vector<Score> personnelles;
    if (joueur.erreur != ENOENT && !LireFichierScores(joueur, personnelles)) {
        erreur += "Scores illisibles : " + joueur.raison + "\n";
        return false;
    }
    Filtrer(personnelles, empreinte);
    if (!setgid) {
        texte = TexteDesTables(MeilleuresParties(personnelles), livres);
    } else if (!personnelles.empty()) {
        texte += (texte.empty() ? "" : "\n") + std::string("Votre table personnelle\n") +
                 TexteDesTables(MeilleuresParties(personnelles), livres);
    }
    return erreur.empty();
}

int ListerScores(FichierScores& partage, const char* niveau)
{
    std::uint64_t empreinte = 0;
    if (niveau != nullptr) {
        const Carte carte = LireCarte(niveau);
        if (!carte.valide) {
            return EXIT_FAILURE;
        }
        empreinte = EmpreinteGrille(carte.grille);
    }
    FichierScores joueur = OuvrirScoresJoueur(false);
    std::string texte;
    std::string erreur;
    const bool lu = TexteDesScores(partage, joueur, niveau != nullptr ? &empreinte : nullptr,
                                   NiveauxNommes(NiveauxLivres()), texte, erreur);
    FermerFichierScores(joueur);
    std::cout << texte << std::flush;
    if (!lu) {
        std::cerr << erreur << std::flush;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
