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
    m_dernierPlace = 0;
    m_epoquePrecedente = m_originePrecedente = m_dernierPrecedente = m_remiseMonotone = 0;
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
    m_epoquePrecedente = m_epoque;
    m_originePrecedente = m_origineMonotone;
    m_dernierPrecedente = m_dernierPlace;
    // Deux remises dans la même milliseconde du poste donnent la même horloge : même nom.
    m_epoque = murale();
    m_origineMonotone = monotone();
    m_remiseMonotone = m_origineMonotone;
    m_dernierPlace = 0;
    emit epoqueChangee(m_epoque);
    emit remiseAZeroFaite(avant, {m_epoque, 0});
    return {m_epoque, 0};
}

void HorlogeDecodeur::heriter(int64_t epoque) {
    if (connue() || epoque == 0) return;
    m_epoque = epoque;
    m_origineMonotone = monotone() - (murale() - epoque);
    m_dernierPlace = 0;
    emit epoqueChangee(m_epoque);
}

InstantDecodeur HorlogeDecodeur::maintenant() const {
    // Horloge inconnue : elle marque au moins l'heure du dernier enregistrement reçu.
    if (!connue()) return {0, m_dernierInconnue};
    return {m_epoque, monotone() - m_origineMonotone};
}

namespace {

// Le jour retenu suit l'estimation, relevée au dernier instant placé ; au-delà d'une heure
// d'avance, l'heure n'est pas de cette époque.
std::optional<int64_t> placerSurEpoque(int64_t heureDuJourMs, int64_t estimeeMs,
                                       int64_t& dernierMs) {
    const int64_t reference = std::max(estimeeMs, dernierMs);
    const int64_t ms = PlacerHeureDecodeur(heureDuJourMs, reference);
    if (ms > reference + HorlogeDecodeur::AvanceMaximumMs) return std::nullopt;
    dernierMs = std::max(dernierMs, ms);
    return ms;
}

} // namespace

std::optional<InstantDecodeur> HorlogeDecodeur::placer(int64_t heureDuJourMs) {
    // Horloge inconnue : l'heure du décodeur est prise telle quelle, sur l'époque 0.
    if (!connue()) {
        m_dernierInconnue = std::max(m_dernierInconnue, heureDuJourMs);
        return InstantDecodeur{0, heureDuJourMs};
    }
    const int64_t estimee = monotone() - m_origineMonotone;
    if (m_epoquePrecedente != 0 && monotone() - m_remiseMonotone <= ApresRemiseMs &&
        PlacerHeureDecodeur(heureDuJourMs, std::max(estimee, m_dernierPlace)) >
            std::max(estimee, m_dernierPlace) + AvanceApresRemiseMs) {
        const std::optional<int64_t> ms =
            placerSurEpoque(heureDuJourMs, monotone() - m_originePrecedente, m_dernierPrecedente);
        if (!ms) return std::nullopt;
        return InstantDecodeur{m_epoquePrecedente, *ms};
    }
    const std::optional<int64_t> ms = placerSurEpoque(heureDuJourMs, estimee, m_dernierPlace);
    if (!ms) return std::nullopt;
    return InstantDecodeur{m_epoque, *ms};
}

std::optional<InstantDecodeur> HorlogeDecodeur::Rejeu::placer(int64_t heureDuJourMs,
                                                              int64_t recuMurMs) {
    if (epoque == 0) return InstantDecodeur{0, heureDuJourMs};
    const int64_t estimee = recuMurMs - epoque;
    if (precedente != 0 && recuMurMs - remiseMur <= ApresRemiseMs &&
        PlacerHeureDecodeur(heureDuJourMs, std::max(estimee, dernier)) >
            std::max(estimee, dernier) + AvanceApresRemiseMs) {
        const std::optional<int64_t> ms =
            placerSurEpoque(heureDuJourMs, recuMurMs - precedente, dernierPrecedente);
        if (!ms) return std::nullopt;
        return InstantDecodeur{precedente, *ms};
    }
    const std::optional<int64_t> ms = placerSurEpoque(heureDuJourMs, estimee, dernier);
    if (!ms) return std::nullopt;
    return InstantDecodeur{epoque, *ms};
}
