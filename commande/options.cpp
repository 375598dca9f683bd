#include "commande/options.h"

#include "systeme/nombres.h"

#include <cstdint>
#include <getopt.h>
#include <optional>
#include <string_view>

const char* const LIGNE_USAGE =
    "Usage : glouto [--graine=N] [--enregistrer=FICHIER] [-n N | FICHIER]\n"
    "        glouto -c [-n N] [--graine=N]\n"
    "        glouto --demo [-c] [-n N | FICHIER] [--graine=N] [--vitesse=N]\n"
    "        glouto --revoir=FICHIER [--asciicast] | --parties\n"
    "        glouto -s [-n N | FICHIER]\n"
    "        glouto -l | --verifier FICHIER... | -h | -V";

namespace {

// Valeurs rendues par getopt_long pour les options qui n'ont pas de forme
// courte.
enum : int {
    OPTION_VERIFIER = 256,
    OPTION_GRAINE,
    OPTION_DEMO,
    OPTION_VITESSE,
    OPTION_ENREGISTRER,
    OPTION_REVOIR,
    OPTION_ASCIICAST,
    OPTION_PARTIES,
};

// Les bornes des nombres des options.
constexpr std::uint32_t GRAINE_MAX = 4294967295U;
constexpr int VITESSE_MIN = 1;
constexpr int VITESSE_MAX = 50;

// Une option reconnue : son nom long, la valeur que rend getopt_long (la
// lettre de sa forme courte quand elle en a une), et si elle prend un argument.
struct OptionConnue {
    const char* nom;
    int valeur;
    bool courte;
    bool argument;
};

// La table des options, la seule : les formes longues et les formes courtes
// en sont tirées.
constexpr OptionConnue OPTIONS_CONNUES[] = {
    {"niveau", 'n', true, true},
    {"niveaux", 'l', true, false},
    {"verifier", OPTION_VERIFIER, false, false},
    {"scores", 's', true, false},
    {"help", 'h', true, false},
    {"aide", 'h', false, false},
    {"version", 'V', true, false},
    {"graine", OPTION_GRAINE, false, true},
    {"demo", OPTION_DEMO, false, false},
    {"campagne", 'c', true, false},
    {"vitesse", OPTION_VITESSE, false, true},
    {"enregistrer", OPTION_ENREGISTRER, false, true},
    {"revoir", OPTION_REVOIR, false, true},
    {"asciicast", OPTION_ASCIICAST, false, false},
    {"parties", OPTION_PARTIES, false, false},
};

// Les options courtes pour getopt_long : « : » d'abord, pour distinguer un
// argument manquant (':') d'une option inconnue ('?').
std::string OptionsCourtes()
{
    std::string courtes = ":";
    for (const OptionConnue& o : OPTIONS_CONNUES) {
        if (o.courte) {
            courtes += static_cast<char>(o.valeur);
            if (o.argument) {
                courtes += ':';
            }
        }
    }
    return courtes;
}

// Les options longues pour getopt_long, finies par une entrée nulle.
std::vector<option> OptionsLongues()
{
    std::vector<option> longues;
    for (const OptionConnue& o : OPTIONS_CONNUES) {
        longues.push_back({o.nom, o.argument ? required_argument : no_argument, nullptr, o.valeur});
    }
    longues.push_back({nullptr, 0, nullptr, 0});
    return longues;
}

// Une option entre guillemets, comme le joueur l'a écrite : « -x », ou le
// nom long sans ce qui suit « = ».
std::string Citer(std::string_view texte)
{
    if (texte.starts_with("--")) {
        texte = texte.substr(0, texte.find('='));
    }
    return "\xAB " + std::string(texte) + " \xBB";
}

std::string CiterCourte(int lettre)
{
    return Citer(std::string{'-', static_cast<char>(lettre)});
}

// Vrai quand getopt_long vient de lire une option longue : il est passé à
// l'argument suivant (`avant` : optind avant l'appel) et celui qu'il quitte
// commence par « -- ». Au milieu d'options courtes groupées (-lx), optind
// n'a pas bougé.
bool OptionLongue(char* argv[], int avant)
{
    return optind > avant && std::string_view(argv[optind - 1]).starts_with("--");
}

// L'option que getopt_long vient de refuser, citée.
std::string OptionRefusee(char* argv[], int avant, int lettre)
{
    if (OptionLongue(argv, avant)) {
        return Citer(argv[optind - 1]);
    }
    return CiterCourte(lettre);
}

// « « a » et « b » ne vont pas ensemble ».
std::string PasEnsemble(std::string_view a, std::string_view b)
{
    return "\xAB " + std::string(a) + " \xBB et \xAB " + std::string(b) +
           " \xBB ne vont pas ensemble";
}

// Deux niveaux demandés quand un seul se joue.
std::string UnSeulNiveau(std::string_view a, std::string_view b)
{
    return "un seul niveau \xE0 la fois : \xAB " + std::string(a) + " \xBB et \xAB " +
           std::string(b) + " \xBB";
}

// Les demandes qui se font seules (lister, vérifier, les scores, revoir une
// partie, les parties enregistrées), et ce qui change une partie (démo,
// campagne, graine, vitesse, enregistrement) : la première de chaque sorte
// que la ligne de commande donne, telle qu'on l'écrit ; vide si aucune.
std::string DemandeSeule(const Options& o)
{
    if (o.lister) {
        return "-l";
    }
    if (o.verifier) {
        return "--verifier";
    }
    if (o.scores) {
        return "-s";
    }
    if (o.revoir) {
        return "--revoir";
    }
    return o.parties ? "--parties" : "";
}

std::string ChangementDePartie(const Options& o)
{
    if (o.demo) {
        return "--demo";
    }
    if (o.campagne) {
        return "--campagne";
    }
    if (o.graine) {
        return "--graine";
    }
    if (o.vitesse) {
        return "--vitesse";
    }
    return o.enregistrer ? "--enregistrer" : "";
}

// Ce qui ne va pas avec les options d'une partie autrement jouée, de revoir
// une partie et de lister les parties ; vide si tout va.
std::string IncompatibilitesDUnePartie(const Options& o)
{
    const std::string seule = DemandeSeule(o);
    const std::string changement = ChangementDePartie(o);
    if (o.revoir && o.parties) {
        return PasEnsemble("--revoir", "--parties");
    }
    if ((o.revoir || o.parties) && (o.lister || o.verifier || o.scores)) {
        return PasEnsemble(seule, o.revoir ? "--revoir" : "--parties");
    }
    if (!seule.empty() && !changement.empty()) {
        return PasEnsemble(seule, changement);
    }
    if ((o.revoir || o.parties) && o.niveau) {
        return PasEnsemble(seule, "-n " + *o.niveau);
    }
    if ((o.revoir || o.parties) && !o.fichiers.empty()) {
        return PasEnsemble(seule, o.fichiers.front());
    }
    if (o.asciicast && !o.revoir) {
        return "\xAB --asciicast \xBB va avec \xAB --revoir \xBB";
    }
    if (o.vitesse && !o.demo) {
        return "\xAB --vitesse \xBB va avec \xAB --demo \xBB";
    }
    // Un fichier de partie tient un niveau joué au clavier : ni une démo, ni
    // une campagne (dont chaque niveau joué au clavier est gardé à part, dans
    // le dossier des parties).
    if (o.enregistrer && (o.demo || o.campagne)) {
        return PasEnsemble(o.demo ? "--demo" : "--campagne", "--enregistrer");
    }
    if (o.campagne && !o.fichiers.empty()) {
        return "\xAB --campagne \xBB joue les niveaux livr\xE9s, pas \xAB " + o.fichiers.front() +
               " \xBB";
    }
    return {};
}

// Deux demandes de la ligne de commande qui ne vont pas ensemble ; vide si
// tout va.
std::string Incompatibilites(const Options& o)
{
    const std::string niveau = "-n " + o.niveau.value_or("");
    if (o.scores && (o.lister || o.verifier)) {
        return PasEnsemble("-s", o.lister ? "-l" : "--verifier");
    }
    if (o.lister && o.verifier) {
        return PasEnsemble("-l", "--verifier");
    }
    if (o.lister && o.niveau) {
        return PasEnsemble("-l", niveau);
    }
    if (o.lister && !o.fichiers.empty()) {
        return PasEnsemble("-l", o.fichiers.front());
    }
    if (o.verifier && o.niveau) {
        return PasEnsemble("--verifier", niveau);
    }
    if (o.verifier && o.fichiers.empty()) {
        return "\xAB --verifier \xBB demande au moins un fichier";
    }
    if (o.verifier) {
        return {};
    }
    if (o.niveau && !o.fichiers.empty()) {
        return UnSeulNiveau(niveau, o.fichiers.front());
    }
    if (o.fichiers.size() > 1) {
        return UnSeulNiveau(o.fichiers[0], o.fichiers[1]);
    }
    return IncompatibilitesDUnePartie(o);
}

} // namespace

std::string LireOptions(int argc, char* argv[], Options& options)
{
    const std::string courtes = OptionsCourtes();
    const std::vector<option> longues = OptionsLongues();
    // getopt_long garde son état entre deux appels : 0 le remet à neuf
    // (glibc) ; ses propres messages, en anglais, sont tus.
    optind = 0;
    opterr = 0;
    std::optional<std::string> deuxiemeNiveau;
    int avant = optind;
    int lettre = 0;
    while ((lettre = getopt_long(argc, argv, courtes.c_str(), longues.data(), nullptr)) != -1) {
        switch (lettre) {
        case 'n':
            if (!options.niveau) {
                options.niveau = optarg;
            } else if (!deuxiemeNiveau) {
                deuxiemeNiveau = optarg;
            }
            break;
        case 'l':
            options.lister = true;
            break;
        case OPTION_VERIFIER:
            options.verifier = true;
            break;
        case 's':
            options.scores = true;
            break;
        case 'h':
            options.aide = true;
            break;
        case 'V':
            options.version = true;
            break;
        case OPTION_GRAINE: {
            std::uint64_t graine = 0;
            if (!LireNombre(optarg, GRAINE_MAX, graine)) {
                return "\xAB --graine \xBB demande un nombre de 0 \xE0 4294967295, pas \xAB " +
                       std::string(optarg) + " \xBB";
            }
            options.graine = static_cast<std::uint32_t>(graine);
            break;
        }
        case OPTION_DEMO:
            options.demo = true;
            break;
        case 'c':
            options.campagne = true;
            break;
        case OPTION_VITESSE: {
            std::uint64_t vitesse = 0;
            if (!LireNombre(optarg, VITESSE_MAX, vitesse) || vitesse < VITESSE_MIN) {
                return "\xAB --vitesse \xBB demande de 1 \xE0 50 coups par seconde, pas \xAB " +
                       std::string(optarg) + " \xBB";
            }
            options.vitesse = static_cast<int>(vitesse);
            break;
        }
        case OPTION_ENREGISTRER:
        case OPTION_REVOIR: {
            const char* nom = lettre == OPTION_REVOIR ? "--revoir" : "--enregistrer";
            if (*optarg == '\0') {
                return "\xAB " + std::string(nom) + " \xBB demande un fichier";
            }
            (lettre == OPTION_REVOIR ? options.revoir : options.enregistrer) = optarg;
            break;
        }
        case OPTION_ASCIICAST:
            options.asciicast = true;
            break;
        case OPTION_PARTIES:
            options.parties = true;
            break;
        case ':':
            return "l'option " + OptionRefusee(argv, avant, optopt) + " demande un argument";
        default:
            if (!OptionLongue(argv, avant)) {
                return "option inconnue " + CiterCourte(optopt);
            }
            // Une option longue connue suivie de « =valeur » : optopt est sa
            // valeur ; une option longue inconnue, ou un début de nom qui en
            // désigne plusieurs : optopt est nul.
            if (optopt != 0) {
                return "l'option " + OptionRefusee(argv, avant, optopt) +
                       " ne prend pas d'argument";
            }
            return "option inconnue ou ambigu\xEB " + OptionRefusee(argv, avant, optopt);
        }
        avant = optind;
    }
    for (int i = optind; i < argc; ++i) {
        options.fichiers.emplace_back(argv[i]);
    }
    if (deuxiemeNiveau) {
        return UnSeulNiveau("-n " + *options.niveau, "-n " + *deuxiemeNiveau);
    }
    if (options.aide || options.version) {
        return {};
    }
    return Incompatibilites(options);
}
