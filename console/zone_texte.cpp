#include "console/zone_texte.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// La première ligne reste entière dans un texte raccourci si elle n'est pas
// plus longue que ceci (le score l'est toujours bien moins).
constexpr std::size_t TETE_MAX = 256; // (sans saut de ligne, find rend npos, plus grand)

// Le début de la ligne (après le '\n' qui la précède) qui finit en `fin`.
std::size_t DebutDeLigne(std::string_view texte, std::size_t fin)
{
    const void* saut = fin == 0 ? nullptr : ::memrchr(texte.data(), '\n', fin);
    return saut == nullptr
               ? 0
               : static_cast<std::size_t>(static_cast<const char*>(saut) - texte.data()) + 1;
}

// Coupe une ligne (sans '\n') à `largeur` colonnes, au dernier blanc qui
// tient (qui ne s'écrit pas), sinon à `largeur` ; ajoute ses morceaux à
// `morceaux`. Le dernier morceau de la ligne du curseur (`curseur`) a moins de
// `largeur` octets, vide s'il le faut ; une autre ligne peut remplir le sien.
void Envelopper(std::string_view ligne, std::size_t largeur, bool curseur,
                std::vector<std::string_view>& morceaux)
{
    for (;;) {
        if (ligne.size() < largeur || (!curseur && ligne.size() == largeur)) {
            morceaux.push_back(ligne);
            return;
        }
        const std::size_t blanc = ligne.rfind(' ', largeur);
        if (blanc == std::string_view::npos || blanc == 0) {
            morceaux.push_back(ligne.substr(0, largeur));
            ligne.remove_prefix(largeur);
        } else {
            morceaux.push_back(ligne.substr(0, blanc));
            ligne.remove_prefix(blanc + 1);
        }
    }
}

// Les `hauteur` dernières lignes de `texte` à `largeur` colonnes ; `curseur` :
// sa dernière ligne est celle du curseur (voir Envelopper).
std::vector<std::string_view> Dernieres(std::string_view texte, std::size_t largeur,
                                        std::size_t hauteur, bool curseur)
{
    largeur = std::max<std::size_t>(largeur, 1);
    // Les lignes se prennent à rebours, de la fin vers le début, jusqu'à en
    // avoir assez ; chacune est coupée du début, aux blancs.
    std::vector<std::string_view> lignes;
    std::vector<std::string_view> morceaux;
    std::size_t fin = texte.size();
    while (lignes.size() < hauteur) {
        const std::size_t debut = DebutDeLigne(texte, fin);
        morceaux.clear();
        Envelopper(texte.substr(debut, fin - debut), largeur, curseur, morceaux);
        for (auto m = morceaux.rbegin(); m != morceaux.rend() && lignes.size() < hauteur; ++m) {
            lignes.push_back(*m);
        }
        if (debut == 0) {
            break;
        }
        fin = debut - 1;
        curseur = false;
    }
    std::reverse(lignes.begin(), lignes.end());
    return lignes;
}

// Le plus tardif de deux repères.
const Repere& PlusTardif(const Repere& a, const Repere& b)
{
    if (a.position != b.position) {
        return a.position > b.position ? a : b;
    }
    return a.repetitions >= b.repetitions ? a : b;
}

} // namespace

std::vector<std::string_view> DernieresLignes(std::string_view texte, std::size_t largeur,
                                              std::size_t hauteur)
{
    return Dernieres(texte, largeur, hauteur, true);
}

Repetition FaireRepetition(std::string_view avant, std::string_view apres, std::string_view fin,
                           char fois)
{
    Repetition r;
    r.avant = avant;
    r.apres = apres;
    r.fin = fin;
    r.phrase = r.avant + r.apres + r.fin;
    r.fois = fois;
    return r;
}

std::string AvisDeRepetition(const Repetition& repetition, std::size_t fois, bool court)
{
    std::string avis = repetition.avant;
    if (fois > 1) {
        avis += " (";
        avis += repetition.fois;
        avis += std::to_string(fois);
        avis += ')';
    }
    if (!court) {
        avis += repetition.apres;
    }
    return avis;
}

Repere RepereFinal(const TexteDuTour& texte)
{
    return {texte.octets.size(), texte.repetitions};
}

void EcrireRepetitions(TexteDuTour& texte, const Repetition& repetition)
{
    const std::size_t fois = texte.repetitions;
    if (fois == 0) {
        return;
    }
    // Les repères qui tombent dans la suite la coupent : ce qui les précède
    // s'écrit avant eux.
    const std::size_t base = texte.octets.size();
    std::array<Repere*, 2> reperes = {&texte.touche, &texte.vu};
    std::vector<std::size_t> coupes = {0, fois};
    for (const Repere* r : reperes) {
        if (r->position == base) {
            coupes.push_back(std::min(r->repetitions, fois));
        }
    }
    std::sort(coupes.begin(), coupes.end());
    coupes.erase(std::unique(coupes.begin(), coupes.end()), coupes.end());
    std::vector<std::size_t> positions(coupes.size(), base);
    for (std::size_t i = 1; i < coupes.size(); ++i) {
        // Chaque phrase sur sa ligne, comme l'avis à l'écran.
        if (!texte.octets.empty() && texte.octets.back() != '\n') {
            texte.octets += '\n';
        }
        texte.octets += AvisDeRepetition(repetition, coupes[i] - coupes[i - 1], false);
        texte.octets += repetition.fin;
        positions[i] = texte.octets.size();
    }
    for (Repere* r : reperes) {
        if (r->position == base) {
            const auto i = static_cast<std::size_t>(
                std::find(coupes.begin(), coupes.end(), std::min(r->repetitions, fois)) -
                coupes.begin());
            *r = {positions[i], 0};
        }
    }
    texte.repetitions = 0;
}

void AjouterTexte(TexteDuTour& texte, std::string_view octets, const Repetition& repetition)
{
    const std::string_view phrase = repetition.phrase;
    if (phrase.empty()) {
        texte.octets.append(octets);
        return;
    }
    while (!octets.empty()) {
        const std::size_t suivante = octets.find(phrase);
        if (suivante != 0) {
            // Autre chose que la phrase : la suite qui attend s'écrit d'abord.
            const std::size_t fin = std::min(suivante, octets.size());
            EcrireRepetitions(texte, repetition);
            texte.octets.append(octets.substr(0, fin));
            octets.remove_prefix(fin);
            continue;
        }
        ++texte.repetitions;
        octets.remove_prefix(phrase.size());
    }
}

void CommencerTour(TexteDuTour& texte)
{
    const Repere vu = PlusTardif(texte.touche, texte.vu);
    if (vu.position >= texte.octets.size()) {
        texte.repetitions -= std::min(texte.repetitions, vu.repetitions);
    }
    texte.octets.erase(0, std::min(vu.position, texte.octets.size()));
    texte.touche = {};
    texte.vu = {};
}

void RaccourcirTexte(TexteDuTour& texte, std::size_t largeur, std::size_t hauteur)
{
    const Coupe coupe = CoupeDuTexte(texte.octets, largeur, hauteur);
    texte.octets.erase(coupe.debut, coupe.fin - coupe.debut);
    for (Repere* r : {&texte.touche, &texte.vu}) {
        if (r->position >= coupe.fin) {
            r->position -= coupe.fin - coupe.debut;
        } else if (r->position > coupe.debut) {
            *r = {coupe.debut, 0};
        }
    }
}

Disposition DisposerTexte(const TexteDuTour& texte, const Repetition& repetition,
                          std::size_t largeur, std::size_t hauteur, std::size_t reserve)
{
    largeur = std::max<std::size_t>(largeur, 1);
    hauteur = std::max<std::size_t>(hauteur, 1);
    const std::string_view octets = texte.octets;
    // La ligne du curseur, puis celles qui la précèdent, la dernière étant
    // celle du score.
    const std::size_t debut = DebutDeLigne(octets, octets.size());
    std::vector<std::string_view> morceaux;
    if (debut > 0) {
        morceaux = Dernieres(octets.substr(0, debut - 1), largeur, hauteur, false);
    }
    const std::size_t avant = morceaux.size();
    Envelopper(octets.substr(debut), largeur, true, morceaux);
    std::vector<std::string> lignes(morceaux.begin(), morceaux.end());
    const std::size_t curseur = lignes.size() - 1;
    if (texte.repetitions > 0) {
        if (lignes.size() < hauteur) {
            lignes.push_back(AvisDeRepetition(repetition, texte.repetitions, false));
        } else if (avant > 0) {
            // À droite du score, en entier, sinon sans sa fin, sinon pas du
            // tout : le score et le menu passent avant lui.
            std::string& score = lignes[avant - 1];
            for (const bool court : {false, true}) {
                const std::string avis = AvisDeRepetition(repetition, texte.repetitions, court);
                if (score.size() + 1 + avis.size() + reserve <= largeur) {
                    score.resize(largeur - reserve - avis.size(), ' ');
                    score += avis;
                    break;
                }
            }
        }
    }
    // Les dernières lignes, celle du curseur comprise : l'avis n'a sa ligne
    // sous elle que s'il reste la place.
    const std::size_t retirees = lignes.size() > hauteur ? lignes.size() - hauteur : 0;
    Disposition d;
    d.lignes.assign(lignes.begin() + static_cast<std::ptrdiff_t>(retirees), lignes.end());
    d.curseurLigne = curseur - retirees;
    d.curseurColonne = lignes[curseur].size();
    d.ligneDuScore = avant > retirees ? avant - 1 - retirees : 0;
    return d;
}

DispositionFin DisposerFin(std::string_view texte, std::string_view invite, std::size_t largeur,
                           std::size_t hauteur, std::size_t rangeesPlateau, std::size_t rangee)
{
    largeur = std::max<std::size_t>(largeur, 1);
    // Tout le texte, sans la ligne vide qui suit son dernier saut de ligne :
    // le curseur est au bout de l'invite.
    std::vector<std::string_view> lignes;
    if (!texte.empty()) {
        const std::string_view corps =
            texte.substr(0, texte.back() == '\n' ? texte.size() - 1 : texte.size());
        lignes = Dernieres(corps, largeur, corps.size() + 1, false);
    }
    std::vector<std::string_view> finales;
    Envelopper(invite, largeur, true, finales);
    const std::size_t minimum = std::min(RANGEES_FIN_MIN, rangeesPlateau);
    const std::size_t place = hauteur > minimum ? hauteur - minimum : 0;
    const std::size_t garde = place > finales.size() ? place - finales.size() : 0;
    lignes.resize(std::min(lignes.size(), garde));
    DispositionFin d;
    const std::size_t texteEtInvite = lignes.size() + finales.size();
    d.rangees = std::min(rangeesPlateau, hauteur > texteEtInvite ? hauteur - texteEtInvite : 0);
    // Glouto au milieu des rangées montrées, tant que le plateau le permet.
    const std::size_t moitie = d.rangees > 0 ? (d.rangees - 1) / 2 : 0;
    d.premiereRangee = std::min(rangee > moitie ? rangee - moitie : 0, rangeesPlateau - d.rangees);
    d.lignes.assign(lignes.begin(), lignes.end());
    d.lignes.insert(d.lignes.end(), finales.begin(), finales.end());
    d.curseurLigne = d.lignes.size() - 1;
    d.curseurColonne = d.lignes.back().size();
    return d;
}

std::string TexteApresTouche(std::string_view texte, std::size_t derniereTouche)
{
    const std::size_t k = std::min(derniereTouche, texte.size());
    std::string apres(texte.substr(k));
    if (k > 0 && texte[k - 1] != '\n' && !apres.starts_with('\n')) {
        apres.insert(0, 1, '\n');
    }
    return apres;
}

std::string TexteEcranFinal(std::string_view image, std::string_view texte,
                            std::size_t derniereTouche, std::size_t largeur, std::size_t hauteur)
{
    const std::size_t k = std::min(derniereTouche, texte.size());
    std::string complet(texte.substr(0, k));
    complet += TexteApresTouche(texte, k);
    std::vector<std::string_view> lignes = DernieresLignes(complet, largeur, complet.size() + 1);
    if (lignes.size() > hauteur) {
        // Le score d'abord, puis ce qui précède le verdict de plus près.
        const std::size_t tete = complet.find('\n');
        std::vector<std::string_view> morceaux;
        if (tete <= TETE_MAX) {
            Envelopper(std::string_view(complet).substr(0, tete), std::max<std::size_t>(largeur, 1),
                       false, morceaux);
        }
        const std::size_t lignesTete = morceaux.size();
        const std::size_t garde = hauteur > lignesTete ? hauteur - lignesTete : hauteur;
        const auto debutFin = static_cast<std::ptrdiff_t>(lignes.size() - garde);
        const auto finTete = static_cast<std::ptrdiff_t>(hauteur > lignesTete ? lignesTete : 0);
        lignes.erase(lignes.begin() + finTete, lignes.begin() + debutFin);
    }
    std::string ecran(image);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        if (i + 1 < lignes.size() || !lignes[i].empty()) {
            ecran.append(lignes[i]);
            ecran += '\n';
        }
    }
    return ecran;
}

Coupe CoupeDuTexte(std::string_view texte, std::size_t largeur, std::size_t hauteur)
{
    const std::size_t tete = texte.find('\n');
    const std::size_t debut = tete > TETE_MAX ? 0 : tete + 1;
    const std::vector<std::string_view> lignes =
        DernieresLignes(texte.substr(debut), largeur, hauteur);
    return {debut, static_cast<std::size_t>(lignes.front().data() - texte.data())};
}

std::vector<std::string> MessageTaille(std::size_t largeur, std::size_t hauteur)
{
    // Du plus complet au plus court ; le premier qui tient, coupé aux blancs.
    static const char* const MESSAGES[] = {
        "Terminal trop petit : il faut 78\xD7"
        "23 au moins. Q pour quitter.",
        "Il faut 78\xD7"
        "23. Q pour quitter.",
        "78\xD7"
        "23, Q quitte",
    };
    for (const char* message : MESSAGES) {
        std::vector<std::string> lignes(1);
        const std::string_view texte = message;
        bool tient = true;
        for (std::size_t i = 0; i < texte.size() && tient;) {
            const std::size_t blanc = std::min(texte.find(' ', i), texte.size());
            const std::string_view mot = texte.substr(i, blanc - i);
            std::string& ligne = lignes.back();
            if (ligne.empty() || ligne.size() + 1 + mot.size() <= largeur) {
                ligne += ligne.empty() ? "" : " ";
                ligne += mot;
            } else {
                lignes.emplace_back(mot);
            }
            tient = lignes.back().size() <= largeur && lignes.size() <= hauteur;
            i = blanc + 1;
        }
        if (tient) {
            return lignes;
        }
    }
    return {std::string("78\xD7"
                        "23")
                .substr(0, largeur)};
}

std::string_view BandeauCoupe(std::string_view bandeau, std::size_t largeur)
{
    if (bandeau.size() <= largeur) {
        return bandeau;
    }
    // Le dernier séparateur, ou blanc, qui commence au plus à `largeur`.
    std::size_t coupe = bandeau.rfind(" | ", largeur);
    if (coupe == std::string_view::npos || coupe == 0) {
        coupe = bandeau.rfind(' ', largeur);
    }
    if (coupe == std::string_view::npos || coupe == 0) {
        coupe = largeur;
    }
    return bandeau.substr(0, coupe);
}
