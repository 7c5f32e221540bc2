#include "timing/Nombres.h"
#include "base/Erreur.h"
#include <QLocale>
#include <cmath>

double LectureSouple(QStringView texte) {
    double valeur = 0;
    double signe = 1;
    double echelle = 0; // > 0 après le point décimal
    bool debut = true;
    for (QChar ch : texte) {
        if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') continue;
        if (debut && (ch == u'-' || ch == u'+')) {
            signe = ch == u'-' ? -1 : 1;
            debut = false;
            continue;
        }
        debut = false;
        if (ch >= u'0' && ch <= u'9') {
            int chiffre = ch.unicode() - u'0';
            if (echelle > 0) {
                valeur += chiffre * echelle;
                echelle /= 10;
            } else {
                valeur = valeur * 10 + chiffre;
            }
        } else if (ch == u'.' && echelle == 0) {
            echelle = 0.1;
        } else {
            break;
        }
    }
    return signe * valeur;
}

double LectureStricte(const QString& texte) {
    bool ok = false;
    const QString nettoye = texte.trimmed();
    double v = QLocale().toDouble(nettoye, &ok);
    if (!ok || !std::isfinite(v)) throw ErreurConversion(texte);
    return v;
}

double LectureDecimale(const QString& texte) {
    QString t = texte;
    t.replace(u',', u'.');
    return LectureSouple(t);
}

QString NombreEnTexte(double valeur) {
    if (valeur == 0) return QStringLiteral("0"); // ni "-0"
    if (std::trunc(valeur) == valeur && std::fabs(valeur) < 1e15)
        return QString::number(static_cast<long long>(valeur));
    QLocale region;
    region.setNumberOptions(QLocale::OmitGroupSeparator);
    return region.toString(valeur, 'g', 15);
}

double ArrondiBancaire(double valeur, int decimales) {
    const double p = std::pow(10.0, decimales);
    return std::nearbyint(valeur * p) / p; // mode d'arrondi par défaut : au plus proche pair
}
