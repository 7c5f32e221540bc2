#include "link/HorlogeDecodeur.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>

HorlogeDecodeur::HorlogeDecodeur(QObject* parent) : QObject(parent) {}

void HorlogeDecodeur::installerSources(Source monotone, Source murale) {
    m_monotone = std::move(monotone);
    m_murale = std::move(murale);
    m_epoque = 0;
    m_origineMonotone = 0;
    m_dernierInconnue = 0;
}

int64_t HorlogeDecodeur::monotone() const {
    if (m_monotone) return m_monotone();
    static QElapsedTimer depart;
    if (!depart.isValid()) depart.start();
    return depart.elapsed();
}

int64_t HorlogeDecodeur::murale() const {
    return m_murale ? m_murale() : QDateTime::currentMSecsSinceEpoch();
}

InstantDecodeur HorlogeDecodeur::remiseAZero() {
    const InstantDecodeur avant = maintenant();
    // Deux époques ne portent jamais le même nom, même remises dans la même milliseconde.
    m_epoque = std::max(murale(), m_epoque + 1);
    m_origineMonotone = monotone();
    emit epoqueChangee(m_epoque);
    emit remiseAZeroFaite(avant, {m_epoque, 0});
    return {m_epoque, 0};
}

void HorlogeDecodeur::heriter(int64_t epoque) {
    if (connue() || epoque == 0) return;
    m_epoque = epoque;
    m_origineMonotone = monotone() - (murale() - epoque);
    emit epoqueChangee(m_epoque);
}

InstantDecodeur HorlogeDecodeur::maintenant() const {
    // Horloge inconnue : elle marque au moins l'heure du dernier enregistrement reçu.
    if (!connue()) return {0, m_dernierInconnue};
    return {m_epoque, monotone() - m_origineMonotone};
}

InstantDecodeur HorlogeDecodeur::placer(int64_t heureDuJourMs) {
    // Horloge inconnue : l'heure du décodeur est prise telle quelle, sur l'époque 0.
    if (!connue()) {
        m_dernierInconnue = std::max(m_dernierInconnue, heureDuJourMs);
        return {0, heureDuJourMs};
    }
    const int64_t estimee = monotone() - m_origineMonotone;
    const int64_t ms = PlacerHeureDecodeur(heureDuJourMs, estimee);
    // Un saut de plus de quelques minutes viendrait d'une heure faussée, pas d'une estimation
    // en retard : l'horloge n'est pas déplacée pour lui.
    if (ms > estimee + ToleranceMs && ms <= estimee + CorrectionMaximumMs)
        m_origineMonotone -= ms - estimee;
    return {m_epoque, ms};
}

InstantDecodeur HorlogeDecodeur::placerRecu(int64_t epoque, int64_t heureDuJourMs,
                                            int64_t recuMurMs) {
    if (epoque == 0) return {0, heureDuJourMs};
    return {epoque, PlacerHeureDecodeur(heureDuJourMs, recuMurMs - epoque)};
}
