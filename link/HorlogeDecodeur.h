#pragma once
// L'horloge du décodeur vue du poste, et ses époques : chaque remise à 00:00:00 que le programme
// envoie (départ de la première course, décodeur éteint puis rallumé) en ouvre une. Entre deux
// remises, l'heure du décodeur avance comme l'horloge monotone du poste et boucle à minuit. Une
// époque héritée d'une exécution précédente (course récupérée de son classeur, décodeur jamais
// remis à zéro depuis) est estimée par l'heure du poste. Les enregistrements reçus confirment
// l'estimation ou la relèvent : le décodeur marque au moins l'heure du dernier.
#include "timing/HorlogeCourse.h"
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class HorlogeDecodeur : public QObject {
    Q_OBJECT
public:
    using Source = std::function<int64_t()>;
    explicit HorlogeDecodeur(QObject* parent = nullptr);

    // Les tests remplacent l'horloge monotone et l'heure du poste (ms UTC) ; nullptr rétablit
    // la vraie. L'époque est oubliée.
    void installerSources(Source monotone, Source murale);

    // Le décodeur vient d'être remis à 00:00:00 : une nouvelle époque commence maintenant.
    InstantDecodeur remiseAZero();
    // Le décodeur garde l'horloge d'une époque d'une exécution précédente (sans effet quand une
    // époque est déjà connue dans cette exécution).
    void heriter(int64_t epoque);
    // Une époque est connue : remise à zéro dans cette exécution, ou héritée.
    bool connue() const { return m_epoque != 0; }
    int64_t epoque() const { return m_epoque; }
    // L'instant du décodeur maintenant, estimé par l'horloge monotone.
    InstantDecodeur maintenant() const;
    // L'heure du jour d'un enregistrement placée sur l'horloge, au jour le plus proche de
    // l'heure estimée (jamais en deçà du dernier enregistrement placé). Rien pour une heure de
    // plus d'une heure en avance : elle ne peut pas être de cette époque (passage gardé par le
    // décodeur d'avant sa remise à zéro, heure faussée).
    std::optional<InstantDecodeur> placer(int64_t heureDuJourMs);
    // Le même placement au rejeu d'un journal : les époques viennent de ses lignes, l'heure de
    // réception de chaque enregistrement tient lieu d'horloge.
    struct Rejeu {
        int64_t epoque = 0, dernier = 0, remiseMur = 0;
        int64_t precedente = 0, dernierPrecedente = 0;
        // Une ligne d'époque du journal : une remise à zéro à cette heure du poste.
        void nouvelleEpoque(int64_t e, int64_t quandMur) {
            precedente = epoque;
            dernierPrecedente = dernier;
            epoque = e;
            dernier = 0;
            remiseMur = quandMur;
        }
        std::optional<InstantDecodeur> placer(int64_t heureDuJourMs, int64_t recuMurMs);
    };

    int64_t murale() const;
    static constexpr int64_t AvanceMaximumMs = 3600 * 1000;
    // Juste après une remise à zéro, une heure de plus de 10 s en avance est celle de l'horloge
    // d'avant, pendant une seconde.
    static constexpr int64_t ApresRemiseMs = 1000, AvanceApresRemiseMs = 10000;

signals:
    // Une époque commence (remise à zéro) ou est héritée : le journal la note.
    void epoqueChangee(int64_t epoque);
    // Le décodeur vient d'être remis à zéro : avant, l'instant de l'ancienne époque à ce moment
    // (époque 0 quand elle était inconnue) ; apres, 00:00:00 de la nouvelle. Les courses en
    // marche passent de l'une à l'autre.
    void remiseAZeroFaite(const InstantDecodeur& avant, const InstantDecodeur& apres);

private:
    int64_t monotone() const;
    Source m_monotone, m_murale;
    int64_t m_epoque = 0;
    // Heure monotone à laquelle le décodeur marquait 00:00:00 dans l'époque courante.
    int64_t m_origineMonotone = 0;
    // Époque inconnue : la plus grande heure reçue.
    int64_t m_dernierInconnue = 0;
    // Le plus grand instant placé dans l'époque courante.
    int64_t m_dernierPlace = 0;
    // L'époque d'avant la dernière remise à zéro, et l'heure monotone de cette remise : un
    // enregistrement parti du décodeur juste avant elle arrive encore un instant après.
    int64_t m_epoquePrecedente = 0, m_originePrecedente = 0, m_dernierPrecedente = 0;
    int64_t m_remiseMonotone = 0;
};
