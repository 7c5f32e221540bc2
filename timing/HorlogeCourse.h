#pragma once
// L'horloge d'une course : ses intervalles de marche (départ ou reprise, puis suspension ou
// arrêt) comme instants sur l'horloge du décodeur. Un passage compte pour la course si et
// seulement si son propre instant tombe dans un de ces intervalles, quel que soit le moment où
// l'enregistrement arrive (lot renvoyé après une coupure, boîte de message ouverte, sauvegarde) ;
// son temps de course est le temps de marche de la course jusqu'à cet instant. Les textes des
// champs (S_Duree, cellules de référence du classeur) en sont des vues.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Un instant de l'horloge du décodeur. L'époque nomme la remise à 00:00:00 de cette horloge :
// l'heure du poste (millisecondes UTC depuis 1970) à laquelle le décodeur marquait 00:00:00 ; ms
// compte depuis elle, sans boucler à minuit. Époque 0 : horloge dont la remise à zéro est
// inconnue.
struct InstantDecodeur {
    int64_t epoque = 0;
    int64_t ms = 0;
    bool operator==(const InstantDecodeur&) const = default;
};

// Le même instant compté dans une autre époque (par l'heure du poste qui les sépare).
inline int64_t DansEpoque(const InstantDecodeur& i, int64_t epoque) {
    return i.ms + (i.epoque - epoque);
}

inline constexpr int64_t JourMs = 24LL * 3600 * 1000;

// L'heure du jour qu'affiche le décodeur (0 à 24 h), placée sur son horloge : le jour retenu est
// celui qui la met au plus près de l'heure estimée (à 12 h près), ce qui fait passer minuit à une
// course de 24 h comme à un passage renvoyé de la veille.
int64_t PlacerHeureDecodeur(int64_t heureDuJourMs, int64_t estimeeMs);

struct IntervalleMarche {
    int64_t epoque = 0;
    int64_t debut = 0;
    std::optional<int64_t> fin;
    bool operator==(const IntervalleMarche&) const = default;
};

class HorlogeCourse {
public:
    bool vide() const { return m_intervalles.empty(); }
    // Le dernier intervalle est ouvert : les passages comptent.
    bool enMarche() const { return !vide() && !m_intervalles.back().fin; }
    const std::vector<IntervalleMarche>& intervalles() const { return m_intervalles; }

    // Départ : l'horloge repart de ce seul intervalle ouvert.
    void partir(const InstantDecodeur& debut);
    // Suspension ou arrêt : le dernier intervalle se ferme (jamais avant son début).
    void fermer(const InstantDecodeur& fin);
    // Reprise : un intervalle s'ouvre (sans effet quand un intervalle est déjà ouvert).
    void reprendre(const InstantDecodeur& debut);
    // Le décodeur a été remis à zéro sous la course en marche : l'intervalle ouvert se ferme à
    // l'instant de l'ancienne horloge et continue sur la nouvelle, sans que le temps de course
    // saute.
    void changerEpoque(const InstantDecodeur& finAncienne, const InstantDecodeur& debutNouvelle);
    void effacer() { m_intervalles.clear(); }

    // Le temps de course d'un passage, en ms ; rien quand il n'est dans aucun intervalle.
    std::optional<int64_t> tempsDeCourse(const InstantDecodeur& passage) const;
    // Temps de marche jusqu'à cet instant (les intervalles ouverts comptent jusqu'à lui).
    int64_t ecoule(const InstantDecodeur& maintenant) const;
    // Le temps des intervalles fermés.
    int64_t ecouleFerme() const;

    // Décalage ajouté à l'heure du décodeur (texte de S_Duree) : en marche, le temps des
    // intervalles fermés moins le début de l'intervalle ouvert ; sinon le temps de course écoulé.
    // "00:00:00" quand il est nul.
    QString texteDecalage() const;

    // Texte enregistré (classeur, journal) : "époque:début-fin" par intervalle, séparés par ";",
    // fin vide pour l'intervalle ouvert. Texte vide pour une horloge vide.
    QString texte() const;
    // Rien quand le texte n'est pas une horloge.
    static std::optional<HorlogeCourse> lire(const QString& texte);

    bool operator==(const HorlogeCourse&) const = default;

private:
    std::vector<IntervalleMarche> m_intervalles;
};

// Millisecondes signées -> texte de décalage ("00:00:00,000" ou "-00:03:00,250") ; les heures
// peuvent passer 23.
QString TexteDecalage(int64_t ms);
