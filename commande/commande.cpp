/*
 * Turns the command line into a Lancement. LireOptions fills an Options; PreparerLancement then
 * checks it in a fixed order: usage error, help, version, level list, verification, replay,
 * recorded games. Each of these ends with a Lancement made by Fin, whose jouer stays false.
 * Otherwise it picks a level (-n N, a file, level 1 for a campaign, or the current directory's
 * default) and checks that it can be read. It then either turns the request into a score listing
 * or copies the game options onto it. Problems are written to the error output through Erreur,
 * with STATUT_ECHEC or STATUT_USAGE.
 */
#include "commande/commande.h"

#include "commande/niveaux.h"
#include "commande/options.h"
#include "commande/verification.h"
#include "plateau/carte.h"
#include "plateau/case.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <sys/stat.h>

#ifndef GLOUTO_VERSION
#error "GLOUTO_VERSION doit donner la version du jeu"
#endif
#ifndef GLOUTO_LICENCE
#error "GLOUTO_LICENCE doit nommer la licence du jeu"
#endif

namespace {

// Some literals are split right after an escape, as in "\xE9" "faut", because a hex escape would
// otherwise swallow the hex letters that follow it (a to f).
constexpr const char* AIDE =
    "Jeu de labyrinthe au tour par tour pour la console.\n"
    "\n"
    "Sans argument, glouto joue le niveau Niveau1-ANSI.map du r\xE9pertoire courant.\n"
    "\n"
    "  FICHIER              joue ce fichier de niveau\n"
    "  -n, --niveau=N       joue le niveau N des niveaux livr\xE9s avec le jeu\n"
    "  -l, --niveaux        les niveaux livr\xE9s : num\xE9ro, nom, fichier, pastilles\n"
    "      --verifier FICHIER...\n"
    "                       v\xE9rifie des fichiers de niveau, sans jouer\n"
    "  -c, --campagne       joue les niveaux livr\xE9s \xE0 la suite (depuis -n N)\n"
    "      --graine=N       le hasard des fant\xF4mes (0 \xE0 4294967295) : m\xEAme graine,\n"
    "                       m\xEAmes touches, m\xEAme partie\n"
    "      --demo           le jeu joue seul ; une touche l'arr\xEAte\n"
    "      --vitesse=N      coups par seconde de la d\xE9mo (1 \xE0 50, 8 par d\xE9"
    "faut)\n"
    "      --enregistrer=FICHIER\n"
    "                       enregistre la partie dans FICHIER\n"
    "      --revoir=FICHIER revoit une partie enregistr\xE9"
    "e\n"
    "      --asciicast      avec --revoir : l'\xE9"
    "cran en asciicast sur la sortie\n"
    "      --parties        liste les parties enregistr\xE9"
    "es\n"
    "  -s, --scores         les meilleurs scores (du seul niveau de -n N ou FICHIER)\n"
    "  -h, --help, --aide   affiche cette aide\n"
    "  -V, --version        affiche la version\n"
    "\n"
    "Touches : E (est), N (nord), O (ouest), S (sud) ou les fl\xE8"
    "ches ; Q quitte.\n"
    "Statut de sortie : 0 apr\xE8s le verdict, 1 pour un niveau introuvable, illisible\n"
    "ou \xE0 revoir, 2 pour une ligne de commande fautive, 255 pour un niveau sans\n"
    "exactement un P et un F.\n"
    "Voir aussi : man glouto\n";

// Une ligne d'erreur de la ligne de commande, sur la sortie d'erreur.
void Erreur(const std::string& texte)
{
    // std::endl flushes each error line at once.
    std::cerr << "glouto : " << texte << std::endl;
}

Lancement Fin(int statut)
{
    // Every other field keeps its default, so jouer is false and the caller stops with this
    // statut.
    return Lancement{.statut = statut};
}

// Le nombre de niveaux livrés, pour une erreur.
std::string Combien(const std::vector<NiveauLivre>& niveaux)
{
    // Relies on the list being sorted by number: with levels 1 to 8 it reads "il y a 8 niveaux, de
    // 1 à 8".
    if (niveaux.empty()) {
        return "aucun niveau n'est install\xE9";
    }
    if (niveaux.size() == 1) {
        return "il y a 1 niveau, le " + std::to_string(niveaux.front().numero);
    }
    return "il y a " + std::to_string(niveaux.size()) + " niveaux, de " +
           std::to_string(niveaux.front().numero) + " \xE0 " +
           std::to_string(niveaux.back().numero);
}

// Un niveau à jouer, livré ou donné par le joueur : il doit au moins se lire.
Lancement NiveauLisible(const std::string& chemin)
{
    // Empty when the file opens and is not a directory; the content itself is not checked here.
    const std::string probleme = ProblemeDeLecture(chemin);
    if (!probleme.empty()) {
        Erreur("impossible de lire \xAB " + chemin + " \xBB : " + probleme);
        return Fin(STATUT_ECHEC);
    }
    return Lancement{.jouer = true, .niveau = chemin};
}

// Vrai quand les deux chemins mènent au même fichier existant.
bool MemeFichier(const std::string& a, const std::string& b)
{
    struct stat ea {};
    struct stat eb {};
    // Compares device and inode, so two spellings or links to one file match. If either stat
    // fails, for example because the recording file does not exist yet, the answer is false.
    return ::stat(a.c_str(), &ea) == 0 && ::stat(b.c_str(), &eb) == 0 && ea.st_dev == eb.st_dev &&
           ea.st_ino == eb.st_ino;
}

// -n N : le fichier du niveau livré N.
Lancement NiveauNumero(const std::string& texte)
{
    const std::vector<NiveauLivre> niveaux = NiveauxLivres();
    // Unreadable text gives number 0, and NiveauxDuDossier keeps only numbers above 0, so the
    // lookup returns nullptr and the error lists what exists.
    const NiveauLivre* niveau = TrouverNiveau(niveaux, LireNumeroDeNiveau(texte));
    if (niveau == nullptr) {
        Erreur("pas de niveau \xAB " + texte + " \xBB : " + Combien(niveaux));
        return Fin(STATUT_ECHEC);
    }
    Lancement lancement = NiveauLisible(niveau->chemin);
    // Set even on failure; jouer is false then and the number goes unused.
    lancement.numero = niveau->numero;
    return lancement;
}

// -l : une ligne par niveau livré, son numéro, son titre, son fichier, ses
// pastilles, en colonnes ; un niveau illisible y est dit, avec sa raison, et
// fait échouer la liste.
Lancement Lister()
{
    const std::vector<NiveauLivre> niveaux = NiveauxLivres();
    if (niveaux.empty()) {
        Erreur("aucun niveau n'est install\xE9");
        return Fin(STATUT_ECHEC);
    }
    // Les titres en Windows-1252, un octet par colonne.
    const std::size_t chiffres = std::to_string(niveaux.back().numero).size();
    std::size_t largeurTitre = 0;
    for (const NiveauLivre& niveau : niveaux) {
        // size() counts bytes, which matches columns only because each title character is one
        // byte.
        largeurTitre = std::max(largeurTitre, TitreDuNiveau(niveau.numero).size());
    }
    bool lisibles = true;
    for (const NiveauLivre& niveau : niveaux) {
        std::string numero = std::to_string(niveau.numero);
        numero.insert(0, chiffres - numero.size(), ' ');
        std::string titre = TitreDuNiveau(niveau.numero);
        titre.resize(largeurTitre, ' ');
        std::cout << numero << "  " << titre << "  " << niveau.chemin << "  ";
        const std::string probleme = ProblemeDeLecture(niveau.chemin);
        if (!probleme.empty()) {
            std::cout << "illisible (" << probleme << ")\n";
            lisibles = false;
            continue;
        }
        // Opening succeeded, but LireCarte can still reject the content.
        const Carte carte = LireCarte(niveau.chemin);
        if (!carte.valide) {
            std::cout << "illisible (erreur de lecture)\n";
            lisibles = false;
            continue;
        }
        const std::int32_t pastilles = CompterCases(carte, PASTILLE);
        // 0 and 1 take the singular, as in French.
        std::cout << pastilles << (pastilles < 2 ? " pastille\n" : " pastilles\n");
    }
    return Fin(lisibles ? 0 : STATUT_ECHEC);
}

// --verifier FICHIER... : un rapport par fichier.
Lancement Verifier(const std::vector<std::string>& fichiers)
{
    bool sains = true;
    for (const std::string& fichier : fichiers) {
        // sains comes second so that every file is verified even after a failure; written first,
        // && would skip the rest.
        sains = VerifierFichier(fichier, std::cout) && sains;
    }
    return Fin(sains ? 0 : STATUT_ECHEC);
}

} // namespace

Lancement PreparerLancement(int argc, char* argv[])
{
    Options options;
    const std::string probleme = LireOptions(argc, argv, options);
    if (!probleme.empty()) {
        Erreur(probleme);
        std::cerr << LIGNE_USAGE << std::endl;
        return Fin(STATUT_USAGE);
    }
    if (options.aide) {
        std::cout << LIGNE_USAGE << '\n' << AIDE;
        return Fin(0);
    }
    if (options.version) {
        std::cout << "glouto " GLOUTO_VERSION "\nLicence " GLOUTO_LICENCE "\n";
        return Fin(0);
    }
    if (options.lister) {
        return Lister();
    }
    if (options.verifier) {
        return Verifier(options.fichiers);
    }
    // Replay and the list of recorded games win over any level or play options.
    if (options.revoir) {
        Lancement revoir = Fin(0);
        revoir.revoir = *options.revoir;
        revoir.asciicast = options.asciicast;
        return revoir;
    }
    if (options.parties) {
        Lancement parties = Fin(0);
        parties.parties = true;
        return parties;
    }
    // Le niveau : -n N, FICHIER, le premier des niveaux livrés pour une
    // campagne, ou celui du répertoire courant ; pour les scores, aucun
    // (toutes les tables).
    Lancement lancement = Lancement{.jouer = true, .niveau = NOM_FICHIER_CARTE};
    // -n comes before a file and before --campagne, so a campaign with -n N starts at N instead of
    // 1.
    if (options.niveau) {
        lancement = NiveauNumero(*options.niveau);
    } else if (!options.fichiers.empty()) {
        lancement = NiveauLisible(options.fichiers.front());
    } else if (options.campagne) {
        lancement = NiveauNumero("1");
    } else if (options.scores) {
        // An empty niveau asks for every score table.
        lancement.niveau.clear();
    }
    // A level that is missing or unreadable returns its own STATUT_ECHEC here.
    if (!lancement.jouer) {
        return lancement;
    }
    // With scores, the checked level only selects its table; nothing is played.
    if (options.scores) {
        lancement.jouer = false;
        lancement.scores = true;
        return lancement;
    }
    lancement.graine = options.graine;
    lancement.demo = options.demo;
    lancement.vitesse = options.vitesse.value_or(VITESSE_DEMO);
    lancement.campagne = options.campagne;
    lancement.enregistrer = options.enregistrer.value_or("");
    // La partie enregistrée n'écrase pas le niveau qu'elle joue.
    if (!lancement.enregistrer.empty() && MemeFichier(lancement.enregistrer, lancement.niveau)) {
        Erreur("\xAB " + lancement.enregistrer +
               " \xBB est le niveau jou\xE9 : la partie ne "
               "s'enregistre pas par-dessus");
        return Fin(STATUT_ECHEC);
    }
    return lancement;
}
