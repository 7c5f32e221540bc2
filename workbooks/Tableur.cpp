#include "Tableur.h"
#include "Erreur.h"
#include "Nombres.h"
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

ValeurCellule Feuille::Valeur(int ligne, int colonne) {
    BlocCellules bloc = Lire(ligne, colonne, ligne, colonne);
    return bloc.empty() || bloc[0].empty() ? ValeurCellule{} : bloc[0][0];
}

void Feuille::EcrireTexte(int ligne, int colonne, const QString& texte) {
    Ecrire(ligne, colonne, {QStringList{texte}});
}

QString TexteDe(const ValeurCellule& v) {
    switch (v.genre) {
    case ValeurCellule::Nombre:
        return NombreEnTexte(v.nombre);
    case ValeurCellule::Texte:
        return v.texte;
    case ValeurCellule::Vide:
        break;
    }
    return {};
}

namespace {

QString deuxChiffres(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString heureDeSecondes(int64_t ms) {
    ms %= 86400000;
    if (ms < 0) ms += 86400000;
    const int s = static_cast<int>(ms / 1000);
    return deuxChiffres(s / 3600) + u':' + deuxChiffres(s / 60 % 60) + u':' + deuxChiffres(s % 60);
}

} // namespace

bool LireHeure(const ValeurCellule& v, QString& heure) {
    if (v.genre == ValeurCellule::Vide) {
        heure = QStringLiteral("00:00:00");
        return true;
    }
    if (v.genre == ValeurCellule::Nombre) {
        if (!std::isfinite(v.nombre) || v.nombre < 0) return false;
        const double fraction = v.nombre - std::floor(v.nombre);
        heure = heureDeSecondes(std::llround(fraction * 86400000.0));
        return true;
    }
    // Texte : h:mm, h:mm:ss ou h:mm:ss suivi de millisecondes après "," ou "." (ignorées).
    static const QRegularExpression forme(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[,.](\d{1,3}))?)?\s*$)"));
    const auto m = forme.match(v.texte);
    if (!m.hasMatch()) return false;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    if (h > 23 || mi > 59 || s > 59) return false;
    heure = deuxChiffres(h) + u':' + deuxChiffres(mi) + u':' + deuxChiffres(s);
    return true;
}

bool LireNombre(const ValeurCellule& v, double& nombre) {
    switch (v.genre) {
    case ValeurCellule::Vide:
        nombre = 0;
        return true;
    case ValeurCellule::Nombre:
        nombre = v.nombre;
        return std::isfinite(nombre);
    case ValeurCellule::Texte:
        break;
    }
    try {
        nombre = LectureStricte(v.texte);
        return true;
    } catch (const ErreurConversion&) {
    }
    bool ok = false;
    nombre = QLocale::c().toDouble(v.texte.trimmed(), &ok);
    return ok && std::isfinite(nombre);
}
