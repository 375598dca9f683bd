// Un vrai terminal pour les tests : un serveur tmux à nous (tmux -L, sans
// configuration de l'utilisateur), une fenêtre dont le shell (bash, sans
// fichier d'initialisation) tourne dans un répertoire donné. On y tape comme
// un joueur, on lit l'écran, on attend qu'un écran voulu paraisse (avec un
// délai maximal, jamais une pause fixe). Le serveur s'arrête avec l'objet.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class Tmux {
public:
    // Vrai si la commande tmux est là.
    static bool Disponible();

    // Ouvre une fenêtre de `colonnes` × `lignes` ; son shell démarre dans
    // `dossier`, avec l'environnement `env` (NOM=valeur) en plus de PATH,
    // HOME, TERM=tmux-256color et LANG=C.UTF-8.
    Tmux(const std::filesystem::path& dossier, int colonnes, int lignes,
         const std::vector<std::string>& env = {});
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Des touches par leur nom tmux (« Right », « F2 », « C-c », « Enter »).
    void Touches(const std::vector<std::string>& noms);
    // Du texte tapé tel quel.
    void Taper(const std::string& texte);
    // Une ligne de commande pour le shell, suivie d'Entrée.
    void Ligne(const std::string& commande);

    // L'écran visible ; `couleurs` : avec les attributs (capture-pane -e) ;
    // `historique` : précédé de ce qui a défilé au-dessus.
    std::string Ecran(bool couleurs = false, bool historique = false) const;

    // Attend (10 s au plus) que `voulu` soit vrai de l'écran ; rend faux sinon.
    // Le dernier écran lu reste dans DernierEcran().
    bool Attendre(const std::function<bool(const std::string&)>& voulu, bool couleurs = false,
                  bool historique = false);
    // Attend que l'écran contienne `texte`.
    bool AttendreTexte(const std::string& texte, bool historique = false);
    const std::string& DernierEcran() const { return dernier_; }

    // Une valeur du format de tmux (« #{cursor_x} », « #{alternate_on} »…).
    std::string Format(const std::string& format) const;

    void Redimensionner(int colonnes, int lignes);
    // Ferme la fenêtre, comme le joueur qui ferme son terminal : tmux lâche le
    // pseudo-terminal, le shell et ce qu'il a lancé perdent leur terminal.
    void FermerLaFenetre();

    // Copie tout ce que le programme de la fenêtre écrit dans `fichier`
    // (pipe-pane) ; sans argument, arrête la copie.
    void Copier(const std::filesystem::path& fichier = {});

    // Le processus que le shell a lancé, ou -1.
    pid_t ProcessusLance() const;
    // Attend (10 s au plus) que le shell n'ait plus de processus lancé.
    bool AttendreFinDuProgramme() const;

private:
    std::string Commande(std::vector<std::string> arguments) const;

    std::string serveur_;
    std::string dernier_;
};
