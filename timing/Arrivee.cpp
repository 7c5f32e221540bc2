#include "timing/Arrivee.h"
#include "base/Erreur.h"
#include "base/TexteHeure.h"
#include "timing/HorlogeCourse.h"
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// hh:mm:ss (les heures peuvent passer 23) -> ms ; rien pour un autre texte.
std::optional<int64_t> dureeDe(const QString& texte) {
    static const QRegularExpression forme(QStringLiteral("^(\\d{1,3}):([0-5]\\d):([0-5]\\d)$"));
    const QRegularExpressionMatch m = forme.match(texte.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return (m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 +
            m.captured(3).toLongLong()) *
           1000;
}

QString texteDuree(int64_t ms) {
    const int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar(u'0'))
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

} // namespace

QString RegleArrivee::texte() const {
    switch (genre) {
    case Tours:
        return QStringLiteral("Tours");
    case Drapeau:
        return QStringLiteral("Drapeau");
    case Temps:
        break;
    }
    QString t = QStringLiteral("Temps ") + texteDuree(dureeMs);
    if (toursApres > 0)
        t += QStringLiteral(" + %1 %2").arg(toursApres).arg(toursApres > 1 ? u"tours" : u"tour");
    return t;
}

std::optional<RegleArrivee> RegleArrivee::lire(const QString& texte) {
    RegleArrivee r;
    const QString t = texte.trimmed();
    if (t == u"Tours") return r;
    if (t == u"Drapeau") {
        r.genre = Drapeau;
        return r;
    }
    static const QRegularExpression forme(
        QStringLiteral("^Temps (\\d{1,3}:\\d\\d:\\d\\d)(?: \\+ (\\d{1,3}) tours?)?$"));
    const QRegularExpressionMatch m = forme.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const std::optional<int64_t> d = dureeDe(m.captured(1));
    if (!d || *d <= 0) return std::nullopt;
    r.genre = Temps;
    r.dureeMs = *d;
    r.toursApres = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    return r;
}

RegleArrivee RegleArrivee::depuisCellules(const QString& regle, const QString& duree,
                                          const QString& toursApres, const QString& delai,
                                          const QString& cloture) {
    RegleArrivee r;
    const QString g = regle.trimmed();
    if (g.isEmpty() || g.compare(u"Tours", Qt::CaseInsensitive) == 0) {
        r.genre = Tours;
    } else if (g.compare(u"Drapeau", Qt::CaseInsensitive) == 0) {
        r.genre = Drapeau;
    } else if (g.compare(u"Temps", Qt::CaseInsensitive) == 0) {
        r.genre = Temps;
        const std::optional<int64_t> d = dureeDe(duree);
        if (!d || *d <= 0)
            throw Erreur(QStringLiteral("La durée de course de la cellule C22 de la feuille "
                                        "« Renseignements » doit s'écrire hh:mm:ss (plus de "
                                        "zéro) pour la règle « Temps » : « %1 »")
                             .arg(duree));
        r.dureeMs = *d;
        bool ok = true;
        const int n = toursApres.trimmed().isEmpty() ? 0 : toursApres.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 999)
            throw Erreur(QStringLiteral("Les tours après le temps de la cellule C23 de la feuille "
                                        "« Renseignements » doivent être un nombre de 0 à 999 : "
                                        "« %1 »")
                             .arg(toursApres));
        r.toursApres = n;
    } else {
        throw Erreur(QStringLiteral("La règle d'arrivée de la cellule C21 de la feuille "
                                    "« Renseignements » doit être « Tours », « Drapeau » ou "
                                    "« Temps » : « %1 »")
                         .arg(regle));
    }
    if (!delai.trimmed().isEmpty()) {
        const std::optional<int64_t> d = dureeDe(delai);
        if (!d)
            throw Erreur(QStringLiteral("Le délai de clôture de la cellule C24 de la feuille "
                                        "« Renseignements » doit s'écrire hh:mm:ss : « %1 »")
                             .arg(delai));
        r.delaiClotureMs = *d;
    }
    const QString c = cloture.trimmed();
    if (c.compare(u"Opérateur", Qt::CaseInsensitive) == 0)
        r.clotureOperateur = true;
    else if (!c.isEmpty() && c.compare(u"Automatique", Qt::CaseInsensitive) != 0)
        throw Erreur(QStringLiteral("La clôture de la cellule C25 de la feuille "
                                    "« Renseignements » doit être « Automatique » ou "
                                    "« Opérateur » : « %1 »")
                         .arg(cloture));
    return r;
}

void EtatArrivee::garder(const QString& code, int64_t tempsMs) {
    const PassageGarde p{code, tempsMs};
    // Un lot renvoyé, un rejeu du journal : le même passage n'est gardé qu'une fois.
    if (std::find(gardes.begin(), gardes.end(), p) == gardes.end()) gardes.push_back(p);
}

// "règle=Temps 00:45:00 + 1 tour|délai=600000|opérateur=0|drapeau=2710500|autemps=28|
// gardés=004521@2790000,004522@2801000"
QString EtatArrivee::texte(const RegleArrivee& regle, const EtatArrivee& etat) {
    QStringList champs{QStringLiteral("règle=") + regle.texte()};
    if (regle.delaiClotureMs) champs << QStringLiteral("délai=%1").arg(*regle.delaiClotureMs);
    champs << QStringLiteral("opérateur=%1").arg(regle.clotureOperateur ? 1 : 0);
    if (etat.drapeau) champs << QStringLiteral("drapeau=%1").arg(*etat.drapeau);
    if (etat.toursAuTemps) champs << QStringLiteral("autemps=%1").arg(*etat.toursAuTemps);
    if (etat.annulations > 0) champs << QStringLiteral("annulés=%1").arg(etat.annulations);
    QStringList gardes;
    for (const PassageGarde& p : etat.gardes)
        gardes << QStringLiteral("%1@%2").arg(p.code).arg(p.tempsMs);
    if (!gardes.isEmpty()) champs << QStringLiteral("gardés=") + gardes.join(u',');
    return champs.join(u'|');
}

std::optional<std::pair<RegleArrivee, EtatArrivee>> EtatArrivee::lire(const QString& texte) {
    RegleArrivee regle;
    EtatArrivee etat;
    bool avecRegle = false;
    for (const QString& champ : texte.trimmed().split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype egal = champ.indexOf(u'=');
        if (egal <= 0) return std::nullopt;
        const QString nom = champ.left(egal), valeur = champ.mid(egal + 1);
        bool ok = true;
        if (nom == u"règle") {
            const std::optional<RegleArrivee> r = RegleArrivee::lire(valeur);
            if (!r) return std::nullopt;
            regle.genre = r->genre;
            regle.dureeMs = r->dureeMs;
            regle.toursApres = r->toursApres;
            avecRegle = true;
        } else if (nom == u"délai") {
            regle.delaiClotureMs = valeur.toLongLong(&ok);
        } else if (nom == u"opérateur") {
            regle.clotureOperateur = valeur == u"1";
        } else if (nom == u"drapeau") {
            etat.drapeau = valeur.toLongLong(&ok);
        } else if (nom == u"autemps") {
            etat.toursAuTemps = valeur.toInt(&ok);
        } else if (nom == u"annulés") {
            etat.annulations = valeur.toInt(&ok);
        } else if (nom == u"gardés") {
            for (const QString& g : valeur.split(u',', Qt::SkipEmptyParts)) {
                const qsizetype a = g.indexOf(u'@');
                if (a <= 0) return std::nullopt;
                etat.gardes.push_back({g.left(a), g.mid(a + 1).toLongLong(&ok)});
                if (!ok) return std::nullopt;
            }
        }
        if (!ok) return std::nullopt;
    }
    if (!avecRegle) return std::nullopt;
    return std::make_pair(regle, etat);
}

QString AnnonceArrivee::texte() const {
    // Court, pour tenir sur le panneau : le drapeau au millième est un champ à lui.
    if (drapeau)
        return QStringLiteral("Drapeau %1 : %2 arrivé%3, %4 en course")
            .arg(texteDuree(*drapeau))
            .arg(arrives)
            .arg(arrives > 1 ? QStringLiteral("s") : QString())
            .arg(enCourse);
    QStringList morceaux;
    if (dernierTour) morceaux << TexteDernierTour;
    if (tempsRestantMs) morceaux << QStringLiteral("Reste %1").arg(texteDuree(*tempsRestantMs));
    if (toursRestants && !dernierTour)
        morceaux << QStringLiteral("%1 tour%2 au meneur")
                        .arg(*toursRestants)
                        .arg(*toursRestants > 1 ? QStringLiteral("s") : QString());
    return morceaux.join(QStringLiteral(", "));
}
