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

// Une époque telle qu'un placement la voit : son nom, l'heure estimée du décodeur sur elle et le
// plus grand instant déjà placé.
struct VueEpoque {
    int64_t epoque;
    int64_t estimeeMs;
    int64_t& dernierMs;
};

// Sur l'époque courante ; juste après une remise à zéro, une heure bien en avance d'elle est
// celle de l'horloge d'avant.
std::optional<InstantDecodeur> placerApresRemise(int64_t heureDuJourMs, VueEpoque courante,
                                                 bool justeApresRemise, VueEpoque precedente) {
    const int64_t reference = std::max(courante.estimeeMs, courante.dernierMs);
    const bool dAvant = justeApresRemise && precedente.epoque != 0 &&
                        PlacerHeureDecodeur(heureDuJourMs, reference) >
                            reference + HorlogeDecodeur::AvanceApresRemiseMs;
    VueEpoque& e = dAvant ? precedente : courante;
    const std::optional<int64_t> ms = placerSurEpoque(heureDuJourMs, e.estimeeMs, e.dernierMs);
    if (!ms) return std::nullopt;
    return InstantDecodeur{e.epoque, *ms};
}

} // namespace

std::optional<InstantDecodeur> HorlogeDecodeur::placer(int64_t heureDuJourMs) {
    // Horloge inconnue : l'heure du décodeur est prise telle quelle, sur l'époque 0.
    if (!connue()) {
        m_dernierInconnue = std::max(m_dernierInconnue, heureDuJourMs);
        return InstantDecodeur{0, heureDuJourMs};
    }
    const int64_t maintenantMs = monotone();
    return placerApresRemise(
        heureDuJourMs, {m_epoque, maintenantMs - m_origineMonotone, m_dernierPlace},
        maintenantMs - m_remiseMonotone <= ApresRemiseMs,
        {m_epoquePrecedente, maintenantMs - m_originePrecedente, m_dernierPrecedente});
}

std::optional<InstantDecodeur> HorlogeDecodeur::Rejeu::placer(int64_t heureDuJourMs,
                                                              int64_t recuMurMs) {
    if (epoque == 0) return InstantDecodeur{0, heureDuJourMs};
    return placerApresRemise(heureDuJourMs, {epoque, recuMurMs - epoque, dernier},
                             recuMurMs - remiseMur <= ApresRemiseMs,
                             {precedente, recuMurMs - precedente, dernierPrecedente});
}
