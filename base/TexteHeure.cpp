#include "base/TexteHeure.h"
#include <QRegularExpression>

std::optional<Heure> LireTexteHeure(QStringView texte) {
    static const QRegularExpression forme(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[,.](\d{1,3}))?)?\s*$)"));
    const auto m = forme.match(texte.toString());
    if (!m.hasMatch()) return std::nullopt;
    Heure h;
    h.h = m.capturedView(1).toInt();
    h.m = m.capturedView(2).toInt();
    h.s = m.capturedView(3).toInt();
    h.precise = m.capturedLength(4) > 0;
    h.ms = m.capturedView(4).toInt();
    if (h.h > 23 || h.m > 59 || h.s > 59) return std::nullopt;
    return h;
}

// Champ + 100 (ou + 1000) écrit, premier chiffre retiré : un champ hors bornes reste visible.
QString DeuxChiffres(int v) {
    return QString::number(v + 100).mid(1);
}
QString TroisChiffres(int v) {
    return QString::number(v + 1000).mid(1);
}

QString TexteHeure(int h, int m, int s) {
    return DeuxChiffres(h) + u':' + DeuxChiffres(m) + u':' + DeuxChiffres(s);
}

QString TexteHeurePrecise(int h, int m, int s, int ms) {
    return TexteHeure(h, m, s) + u',' + TroisChiffres(ms);
}

QString TexteHeureDeMillisecondes(int64_t ms) {
    ms %= 86400000;
    if (ms < 0) ms += 86400000;
    const int s = static_cast<int>(ms / 1000);
    return TexteHeure(s / 3600, s / 60 % 60, s % 60);
}
