#include "tools/demo/Deroulement.h"
#include <optional>

QString LigneDeroulement(const EvenementDemo& e) {
    switch (e.genre) {
    case EvenementDemo::Depart:
        return QStringLiteral("depart %1 %2").arg(e.course).arg(e.heureMs);
    case EvenementDemo::Passage:
        return QStringLiteral("passage %1 %2").arg(e.code).arg(e.heureMs);
    case EvenementDemo::Correction:
        return QStringLiteral("correction %1 %2 plus").arg(e.course).arg(e.code);
    case EvenementDemo::Arret:
        return QStringLiteral("arret %1").arg(e.course);
    }
    return {};
}

bool LireLigneDeroulement(const QString& ligne, EvenementDemo& e) {
    const QStringList m = ligne.split(u' ', Qt::SkipEmptyParts);
    if (m.isEmpty()) return false;
    bool ok1 = true, ok2 = true;
    if (m[0] == u"depart" && m.size() == 3) {
        e = {EvenementDemo::Depart, m[1].toInt(&ok1), {}, m[2].toLongLong(&ok2)};
    } else if (m[0] == u"passage" && m.size() == 3) {
        e = {EvenementDemo::Passage, 0, m[1], m[2].toLongLong(&ok2)};
    } else if (m[0] == u"correction" && m.size() == 4 && m[3] == u"plus") {
        e = {EvenementDemo::Correction, m[1].toInt(&ok1), m[2], 0};
    } else if (m[0] == u"arret" && m.size() == 2) {
        e = {EvenementDemo::Arret, m[1].toInt(&ok1), {}, 0};
    } else {
        return false;
    }
    return ok1 && ok2;
}

std::map<QString, Attendu> AttenduCourse(const QList<EvenementDemo>& deroulement, int n,
                                         const ReglesCourse& regles) {
    std::map<QString, Attendu> attendu;
    for (const QString& c : regles.codes)
        attendu[c] = {};
    bool enCours = false;
    int64_t decalage = 0;
    int plusDeTours = 0;
    std::optional<int64_t> drapeau;
    std::optional<int> auTemps;
    for (const EvenementDemo& e : deroulement) {
        if (e.genre == EvenementDemo::Depart && e.course == n) {
            enCours = true;
            decalage = e.heureMs;
        } else if (e.genre == EvenementDemo::Arret && e.course == n) {
            enCours = false;
        } else if (e.genre == EvenementDemo::Correction && e.course == n) {
            if (auto it = attendu.find(e.code); it != attendu.end()) ++it->second.tours;
        } else if (e.genre == EvenementDemo::Passage && enCours) {
            auto it = attendu.find(e.code);
            if (it == attendu.end()) continue;
            Attendu& a = it->second;
            const int64_t temps = e.heureMs - decalage;
            if (temps < 0 || a.tours >= regles.toursAFaire) continue;
            if (drapeau && a.tours > 0 && a.dernierPassageMs >= *drapeau) continue; // arrivé
            if (temps - a.dernierPassageMs < regles.tourMinimumMs) continue;
            ++a.tours;
            a.dernierPassageMs = temps;
            if (a.tours <= plusDeTours) continue;
            plusDeTours = a.tours;
            if (regles.arrivee == ReglesCourse::AuxTours || drapeau) continue;
            if (regles.arrivee == ReglesCourse::AuTemps && temps >= regles.dureeMs && !auTemps)
                auTemps = a.tours;
            if (a.tours >= regles.toursAFaire ||
                (auTemps && a.tours >= *auTemps + regles.toursApres))
                drapeau = temps;
        }
    }
    return attendu;
}
