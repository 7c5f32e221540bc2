#include "tools/simulateur/Enregistrement.h"
#include <algorithm>

QByteArray TempsDecodeur(int64_t ms) {
    constexpr int64_t jour = 24LL * 3600 * 1000;
    ms = ((ms % jour) + jour) % jour;
    char texte[16];
    std::snprintf(texte, sizeof texte, "%02d:%02d'%02d\"%03d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    return QByteArray(texte);
}

QByteArray Enregistrement(const QByteArray& code, int64_t ms, const QByteArray& canal, int compteur,
                          int etat) {
    QByteArray e = "<" + canal.leftJustified(3, ' ', true) + ' ' +
                   code.leftJustified(6, ' ', true) + ' ' + TempsDecodeur(ms);
    char champs[16];
    std::snprintf(champs, sizeof champs, " %02d 01 %d ", compteur % 100, etat % 10);
    e += champs;
    int somme = 0;
    for (qsizetype i = 1; i < e.size(); ++i)
        somme += static_cast<unsigned char>(e[i]);
    char controle[8];
    std::snprintf(controle, sizeof controle, "%04d", somme % 10000);
    return e + controle + '>';
}

QByteArray Ligne(const QByteArray& code, int64_t ms) {
    return Enregistrement(code, ms) + "\r\n";
}

GenerateurCourse::GenerateurCourse(QList<QByteArray> codes, int64_t tourMoyenMs, int64_t ecartMs,
                                   uint32_t graine)
    : m_codes(std::move(codes)), m_moyen(tourMoyenMs), m_ecart(ecartMs), m_alea(graine) {
    for (qsizetype i = 0; i < m_codes.size(); ++i)
        m_prochain.append(tour());
}

int64_t GenerateurCourse::tour() {
    std::normal_distribution<double> loi(static_cast<double>(m_moyen),
                                         static_cast<double>(std::max<int64_t>(m_ecart, 1)));
    return std::max<int64_t>(m_moyen / 2, static_cast<int64_t>(loi(m_alea)));
}

QList<Passage> GenerateurCourse::passagesJusqua(int64_t jusqua) {
    QList<Passage> sortie;
    for (;;) {
        qsizetype premier = -1;
        for (qsizetype i = 0; i < m_prochain.size(); ++i)
            if (m_prochain[i] <= jusqua && (premier < 0 || m_prochain[i] < m_prochain[premier]))
                premier = i;
        if (premier < 0) return sortie;
        sortie.append({m_prochain[premier], m_codes[premier]});
        m_prochain[premier] += tour();
    }
}

QList<Passage> GenerateurCourse::arriveeGroupee(int64_t temps) {
    QList<Passage> sortie;
    std::uniform_int_distribution<int> ecart(0, 3);
    for (qsizetype i = 0; i < m_codes.size(); ++i) {
        temps += ecart(m_alea);
        sortie.append({temps, m_codes[i]});
        m_prochain[i] = temps + tour();
    }
    return sortie;
}

QByteArray Bruit(std::mt19937& alea) {
    switch (std::uniform_int_distribution<int>(0, 3)(alea)) {
    case 0:
        return "[0001 ETAT 12.6V 21C]\r\n";
    case 1:
        return "+++OK\r\n";
    case 2:
        return QByteArray(3, '\0');
    default:
        return "\r\n";
    }
}
