#include "tests/publication/LecteurRMonitor.h"
#include <QRegularExpression>

namespace {

struct Champ {
    QString texte;
    bool guillemets = false;
};

// Les champs d'un enregistrement : séparés par des virgules hors des guillemets.
bool Couper(const QString& ligne, QList<Champ>& champs) {
    Champ c;
    bool dedans = false, apresGuillemet = false;
    for (QChar x : ligne) {
        if (dedans) {
            if (x == u'"') {
                dedans = false;
                apresGuillemet = true;
            } else {
                c.texte += x;
            }
        } else if (x == u',') {
            champs << c;
            c = Champ{};
            apresGuillemet = false;
        } else if (x == u'"') {
            if (!c.texte.isEmpty() || apresGuillemet) return false;
            dedans = true;
            c.guillemets = true;
        } else {
            if (apresGuillemet) return false;
            c.texte += x;
        }
    }
    if (dedans) return false;
    champs << c;
    return true;
}

bool EstTemps(const QString& t) {
    static const QRegularExpression r(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"));
    return r.match(t).hasMatch();
}

bool EstHeure(const QString& t) {
    static const QRegularExpression r(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    return r.match(t).hasMatch();
}

} // namespace

qint64 MsDuProtocole(const QString& t) {
    if (!EstTemps(t)) return -1;
    return ((t.mid(0, 2).toLongLong() * 60 + t.mid(3, 2).toLongLong()) * 60 +
            t.mid(6, 2).toLongLong()) *
               1000 +
           t.mid(9, 3).toLongLong();
}

void LecteurRMonitor::lire(const QByteArray& octets) {
    m_reste += octets;
    for (;;) {
        const qsizetype fin = m_reste.indexOf('\n');
        if (fin < 0) break;
        QByteArray ligne = m_reste.left(fin);
        m_reste.remove(0, fin + 1);
        if (!ligne.endsWith('\r')) {
            erreurs << QStringLiteral("fin de ligne sans CR : ") + QString::fromUtf8(ligne);
            continue;
        }
        ligne.chop(1);
        enregistrement(ligne);
    }
}

void LecteurRMonitor::enregistrement(const QByteArray& octets) {
    const QString ligne = QString::fromUtf8(octets);
    const auto faute = [&](const char* quoi) {
        erreurs << QStringLiteral("%1 : %2").arg(QLatin1String(quoi), ligne);
    };
    if (!ligne.startsWith(u'$')) return faute("pas de $");
    QList<Champ> c;
    if (!Couper(ligne, c)) return faute("guillemets");
    ++enregistrements;
    const QString commande = c[0].texte;
    ++parCommande[commande];
    // Un champ attendu entre guillemets (texte) ou sans (nombre).
    const auto texte = [&](int i, QString& v) {
        if (i >= c.size() || !c[i].guillemets) return false;
        v = c[i].texte;
        return true;
    };
    const auto nombre = [&](int i, qint64& v, bool videPermis = false) {
        if (i >= c.size() || c[i].guillemets) return false;
        if (c[i].texte.isEmpty()) {
            v = -1;
            return videPermis;
        }
        bool ok = false;
        v = c[i].texte.toLongLong(&ok);
        return ok;
    };
    qint64 a = 0, b = 0;
    QString s1, s2, s3, s4, s5;
    if (commande == u"$I") {
        if (c.size() != 3 || !texte(1, s1) || !texte(2, s2) || !EstTemps(s1)) return faute("$I");
        ++inits;
        concurrents.clear();
        classes.clear();
        reglages.clear();
        nomCourse.clear();
        course = 0;
        f = DrapeauLu{};
    } else if (commande == u"$A") {
        if (c.size() != 8 || !texte(1, s1) || !texte(2, s2) || !nombre(3, a) || !texte(4, s3) ||
            !texte(5, s4) || !texte(6, s5) || !nombre(7, b))
            return faute("$A");
        ConcurrentLu& x = concurrents[s1];
        x.numero = s2;
        x.transpondeur = a;
        x.prenom = s3;
        x.nom = s4;
        x.nationalite = s5;
        x.classe = int(b);
    } else if (commande == u"$COMP") {
        QString s6;
        if (c.size() != 8 || !texte(1, s1) || !texte(2, s2) || !nombre(3, a) || !texte(4, s3) ||
            !texte(5, s4) || !texte(6, s5) || !texte(7, s6))
            return faute("$COMP");
        ConcurrentLu& x = concurrents[s1];
        x.numero = s2;
        x.classe = int(a);
        x.prenom = s3;
        x.nom = s4;
        x.nationalite = s5;
    } else if (commande == u"$B") {
        if (c.size() != 3 || !nombre(1, a) || !texte(2, s1)) return faute("$B");
        course = int(a);
        nomCourse = s1;
    } else if (commande == u"$C") {
        if (c.size() != 3 || !nombre(1, a) || !texte(2, s1)) return faute("$C");
        classes[int(a)] = s1;
    } else if (commande == u"$E") {
        if (c.size() != 3 || !texte(1, s1) || !texte(2, s2)) return faute("$E");
        reglages[s1] = s2;
    } else if (commande == u"$F") {
        if (c.size() != 6 || !nombre(1, a) || !texte(2, s1) || !texte(3, s2) || !texte(4, s3) ||
            !texte(5, s4) || !EstHeure(s1) || !EstHeure(s2) || !EstHeure(s3) || s4.size() != 6)
            return faute("$F");
        static const QStringList Drapeaux = {QStringLiteral("Green "), QStringLiteral("Yellow"),
                                             QStringLiteral("Red   "), QStringLiteral("Finish"),
                                             QStringLiteral("      ")};
        if (!Drapeaux.contains(s4)) return faute("drapeau");
        f = {int(a), s1, s2, s3, s4};
    } else if (commande == u"$G") {
        if (c.size() != 5 || !nombre(1, a) || !texte(2, s1) || !nombre(3, b, true) ||
            !texte(4, s2) || !EstTemps(s2))
            return faute("$G");
        if (!concurrents.contains(s1)) return faute("$G d'un inconnu");
        ConcurrentLu& x = concurrents[s1];
        x.position = int(a);
        x.tours = int(b);
        x.total = s2;
    } else if (commande == u"$H") {
        if (c.size() != 5 || !nombre(1, a) || !texte(2, s1) || !nombre(3, b) || !texte(4, s2) ||
            !EstTemps(s2))
            return faute("$H");
        if (!concurrents.contains(s1)) return faute("$H d'un inconnu");
        ConcurrentLu& x = concurrents[s1];
        x.positionMeilleur = int(a);
        x.tourMeilleur = int(b);
        x.meilleur = s2;
    } else if (commande == u"$J") {
        if (c.size() != 4 || !texte(1, s1) || !texte(2, s2) || !texte(3, s3) || !EstTemps(s2) ||
            !EstTemps(s3))
            return faute("$J");
        if (!concurrents.contains(s1)) return faute("$J d'un inconnu");
        ConcurrentLu& x = concurrents[s1];
        ++x.passages;
        x.dernierTour = s2;
        passages << QStringList{s1, s2, s3};
    } else if (commande == u"$COR") {
        if (c.size() != 6 || !texte(1, s1) || !texte(2, s2) || !nombre(3, a) || !texte(4, s3) ||
            !texte(5, s4) || !EstTemps(s3) || !(s4.startsWith(u'+') || s4.startsWith(u'-')) ||
            !EstTemps(s4.mid(1)))
            return faute("$COR");
        if (!concurrents.contains(s1)) return faute("$COR d'un inconnu");
        ConcurrentLu& x = concurrents[s1];
        x.tours = int(a);
        x.total = s3;
        ++x.corrections;
    }
    // Les autres commandes : ignorées.
}
