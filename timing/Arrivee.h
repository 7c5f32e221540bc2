#pragma once
// La règle d'arrivée d'une course et l'état de son arrivée. "Tours" : chaque concurrent compte
// ses tours jusqu'à "A faire", et rien d'autre. Les autres règles donnent un drapeau au meneur
// ("Drapeau" : quand il boucle "A faire" tours ; "Temps" : à son premier passage compté une fois le
// temps de course écoulé ; "Temps + N tours" : N tours après ce passage) ; ensuite chaque
// concurrent encore en course arrive à son prochain passage compté, et ses passages suivants sont
// gardés sans compter.
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct RegleArrivee {
    enum Genre { Tours, Drapeau, Temps };
    Genre genre = Tours;
    // Temps : temps de course (suspensions exclues) après lequel le meneur prend le drapeau.
    int64_t dureeMs = 0;
    // Temps + N tours : tours du meneur après son premier passage une fois le temps écoulé.
    int toursApres = 0;
    // Délai après le drapeau avant que la course se close d'elle-même ; rien : trois tours du
    // meneur à son allure.
    std::optional<int64_t> delaiClotureMs;
    // La course ne se clôt pas d'elle-même : l'opérateur l'arrête.
    bool clotureOperateur = false;

    bool avecDrapeau() const { return genre != Tours; }
    // "Tours", "Drapeau", "Temps 00:45:00", "Temps 00:45:00 + 1 tour".
    QString texte() const;
    // Relit texte() ; rien pour un autre texte.
    static std::optional<RegleArrivee> lire(const QString& texte);
    // Des cellules du classeur : règle ("Tours", "Drapeau", "Temps" ou vide), durée (hh:mm:ss)
    // et tours après le temps, délai de clôture (hh:mm:ss ou vide), clôture ("Automatique",
    // "Opérateur" ou vide). Erreur qui nomme la cellule fautive.
    static RegleArrivee depuisCellules(const QString& regle, const QString& duree,
                                       const QString& toursApres, const QString& delai,
                                       const QString& cloture);
    bool operator==(const RegleArrivee&) const = default;
};

// Un passage d'un concurrent déjà arrivé : gardé, il ne compte pas ; l'annulation du drapeau le
// rend au comptage.
struct PassageGarde {
    QString code;
    int64_t tempsMs = 0; // temps de course
    bool operator==(const PassageGarde&) const = default;
};

// Ce que le drapeau a fait dans une course. Un concurrent est arrivé quand son dernier passage
// compté n'est pas avant le drapeau : le tableau le dit, sans autre état par concurrent.
struct EtatArrivee {
    // Temps de course du passage où le meneur a pris le drapeau.
    std::optional<int64_t> drapeau;
    // Temps + N tours : tours du meneur à son premier passage une fois le temps écoulé.
    std::optional<int> toursAuTemps;
    std::vector<PassageGarde> gardes;
    // Drapeaux annulés par l'opérateur : le rejeu du journal n'annule que ceux que le classeur
    // récupéré n'a pas encore vus.
    int annulations = 0;

    void garder(const QString& code, int64_t tempsMs);
    // Texte enregistré (classeur, journal), avec la règle de la course.
    static QString texte(const RegleArrivee& regle, const EtatArrivee& etat);
    // Rien quand le texte n'en est pas un.
    static std::optional<std::pair<RegleArrivee, EtatArrivee>> lire(const QString& texte);
    bool operator==(const EtatArrivee&) const = default;
};

// Ce que le panneau, la page et l'annonceur montrent de l'arrivée, au même instant.
struct AnnonceArrivee {
    QString regle;
    // Règles au temps, tant que le temps n'est pas écoulé.
    std::optional<int64_t> tempsRestantMs;
    // Tours qui restent au meneur (prévus à son allure pour les règles au temps) ; rien quand on
    // ne peut pas le dire (pas encore de tour).
    std::optional<int> toursRestants;
    // Le meneur a commencé son dernier tour.
    bool dernierTour = false;
    std::optional<int64_t> drapeau;
    int arrives = 0;
    int enCourse = 0;

    // "Reste 00:12:34, 3 tours au meneur", "Dernier tour, Reste 00:00:40", "Drapeau 00:45:12 :
    // 5 arrivés, 2 en course".
    QString texte() const;
    bool operator==(const AnnonceArrivee&) const = default;
};

// Statut d'un concurrent pour l'annonce et les résultats.
inline const QString TexteArrive = QStringLiteral("Arrivé");
inline const QString TexteEnCourse = QStringLiteral("En course");
inline const QString TexteNonArrive = QStringLiteral("Non arrivé");
inline const QString TexteDernierTour = QStringLiteral("Dernier tour");
