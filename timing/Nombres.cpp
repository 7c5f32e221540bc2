#include "timing/Nombres.h"
#include "base/Erreur.h"
#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

double LectureSouple(QStringView texte) {
    // Les caractères retenus sont lus d'une seule conversion (le double le plus proche) : ajouter
    // les décimales une à une cumule les erreurs d'arrondi ("0,95" lu 0,9500000000000001).
    std::string nombre;
    bool debut = true, point = false, chiffres = false;
    int entiers = 0; // chiffres significatifs avant le point
    for (QChar ch : texte) {
        if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') continue;
        if (debut && (ch == u'-' || ch == u'+')) {
            if (ch == u'-') nombre += '-';
            debut = false;
            continue;
        }
        debut = false;
        if (ch >= u'0' && ch <= u'9') {
            if (!point && (entiers > 0 || ch != u'0')) ++entiers;
            nombre += static_cast<char>(ch.unicode());
            chiffres = true;
        } else if (ch == u'.' && !point) {
            nombre += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!chiffres) return 0;
    double valeur = 0;
    const char* fin = nombre.data() + nombre.size();
    const auto [p, e] = std::from_chars(nombre.data(), fin, valeur);
    if (e == std::errc::result_out_of_range) {
        // Trop grand : l'infini, que les bornes des appelants refusent ; trop petit : zéro.
        const double signe = nombre.front() == '-' ? -1 : 1;
        return entiers > 0 ? signe * HUGE_VAL : signe * 0.0;
    }
    return valeur;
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
