#include "timing/HorlogeCourse.h"
#include "base/TexteHeure.h"
#include "timing/Temps.h"
#include <QStringList>
#include <algorithm>

int64_t PlacerHeureDecodeur(int64_t heureDuJourMs, int64_t estimeeMs) {
    const int64_t jour =
        estimeeMs >= 0 ? estimeeMs / JourMs : -((-estimeeMs + JourMs - 1) / JourMs);
    int64_t meilleur = jour * JourMs + heureDuJourMs;
    for (const int64_t j : {jour - 1, jour + 1}) {
        const int64_t candidat = j * JourMs + heureDuJourMs;
        if (std::llabs(candidat - estimeeMs) < std::llabs(meilleur - estimeeMs))
            meilleur = candidat;
    }
    // Avant la remise à zéro, l'horloge n'a pas d'heure : le jour 0 garde l'heure telle quelle.
    return meilleur < 0 ? heureDuJourMs : meilleur;
}

void HorlogeCourse::partir(const InstantDecodeur& debut) {
    m_intervalles = {{debut.epoque, debut.ms, std::nullopt}};
}

void HorlogeCourse::fermer(const InstantDecodeur& fin) {
    if (!enMarche()) return;
    IntervalleMarche& i = m_intervalles.back();
    i.fin = std::max(i.debut, DansEpoque(fin, i.epoque));
}

void HorlogeCourse::reprendre(const InstantDecodeur& debut) {
    if (enMarche()) return;
    m_intervalles.push_back({debut.epoque, debut.ms, std::nullopt});
}

void HorlogeCourse::changerEpoque(const InstantDecodeur& finAncienne,
                                  const InstantDecodeur& debutNouvelle) {
    if (!enMarche()) return;
    fermer(finAncienne);
    reprendre(debutNouvelle);
}

std::optional<int64_t> HorlogeCourse::tempsDeCourse(const InstantDecodeur& passage) const {
    // Un passage se juge d'abord sur les intervalles de sa propre époque (au millième du
    // décodeur) ; une autre époque ne se compare que par l'heure du poste qui les sépare, et
    // l'époque inconnue (0) ne se compare à aucune autre.
    for (const bool memeEpoque : {true, false}) {
        int64_t avant = 0;
        for (const IntervalleMarche& i : m_intervalles) {
            const bool comparable =
                memeEpoque ? i.epoque == passage.epoque
                           : i.epoque != passage.epoque && i.epoque != 0 && passage.epoque != 0;
            const int64_t ms = DansEpoque(passage, i.epoque);
            if (comparable && ms >= i.debut && (!i.fin || ms <= *i.fin))
                return avant + (ms - i.debut);
            avant += i.fin ? *i.fin - i.debut : 0;
        }
    }
    return std::nullopt;
}

int64_t HorlogeCourse::ecouleFerme() const {
    int64_t t = 0;
    for (const IntervalleMarche& i : m_intervalles)
        if (i.fin) t += *i.fin - i.debut;
    return t;
}

int64_t HorlogeCourse::ecoule(const InstantDecodeur& maintenant) const {
    int64_t t = ecouleFerme();
    if (enMarche()) {
        const IntervalleMarche& i = m_intervalles.back();
        t += std::max<int64_t>(0, DansEpoque(maintenant, i.epoque) - i.debut);
    }
    return t;
}

QString HorlogeCourse::texteDecalage() const {
    const int64_t d = enMarche() ? ecouleFerme() - m_intervalles.back().debut : ecouleFerme();
    return d == 0 ? QStringLiteral("00:00:00") : TexteDecalage(d);
}

QString HorlogeCourse::texte() const {
    QStringList morceaux;
    for (const IntervalleMarche& i : m_intervalles)
        morceaux << QStringLiteral("%1:%2-%3")
                        .arg(i.epoque)
                        .arg(i.debut)
                        .arg(i.fin ? QString::number(*i.fin) : QString());
    return morceaux.join(u';');
}

std::optional<HorlogeCourse> HorlogeCourse::lire(const QString& texte) {
    HorlogeCourse h;
    if (texte.trimmed().isEmpty()) return h;
    const QStringList morceaux = texte.trimmed().split(u';');
    for (qsizetype k = 0; k < morceaux.size(); ++k) {
        const QString& m = morceaux[k];
        const qsizetype deuxPoints = m.indexOf(u':'), tiret = m.indexOf(u'-', deuxPoints + 2);
        if (deuxPoints <= 0 || tiret < 0) return std::nullopt;
        bool ok1 = false, ok2 = false, ok3 = true;
        IntervalleMarche i;
        i.epoque = m.left(deuxPoints).toLongLong(&ok1);
        i.debut = m.mid(deuxPoints + 1, tiret - deuxPoints - 1).toLongLong(&ok2);
        const QString fin = m.mid(tiret + 1);
        if (!fin.isEmpty()) i.fin = fin.toLongLong(&ok3);
        // Seul le dernier intervalle peut être ouvert ; aucun ne finit avant son début.
        if (!ok1 || !ok2 || !ok3 || (i.fin && *i.fin < i.debut) ||
            (!i.fin && k + 1 < morceaux.size()))
            return std::nullopt;
        h.m_intervalles.push_back(i);
    }
    return h;
}

QString TexteDecalage(int64_t ms) {
    const bool negatif = ms < 0;
    const int64_t a = negatif ? -ms : ms;
    const int h = static_cast<int>(a / 3600000), m = static_cast<int>(a / 60000 % 60),
              s = static_cast<int>(a / 1000 % 60), r = static_cast<int>(a % 1000);
    return (negatif ? QStringLiteral("-") : QString()) + TexteHeurePrecise(h, m, s, r);
}
