#include "shell/classeurs/CheminsClasseurs.h"

QString ExtraireNomCourse(const QString& chemin) {
    if (chemin.isEmpty()) return {};
    QString s = chemin;
    s.remove(QStringLiteral(".xls"), Qt::CaseSensitive);
    const qsizetype dernier = s.lastIndexOf(SeparateurDossier);
    return dernier < 0 ? s : s.mid(dernier + 1);
}

bool ChampLibre(const QString& texte) {
    return texte.isEmpty() || texte.endsWith(SeparateurDossier);
}

bool SupprimerDoublons(ChampsClasseurs& t) {
    bool change = false;
    for (size_t i = 1; i <= 4; ++i)
        for (size_t j = i + 1; j <= 4; ++j)
            if (!t[j].isEmpty() && t[j] == t[i]) {
                t[j].clear();
                change = true;
            }
    return change;
}

bool TasserChemins(ChampsClasseurs& t) {
    bool change = false;
    for (int fois = 0; fois < 4; ++fois)
        for (size_t i = 1; i <= 3; ++i)
            if (ChampLibre(t[i]) && !t[i + 1].isEmpty()) {
                t[i] = t[i + 1];
                t[i + 1].clear();
                change = true;
            }
    return change;
}

void RangerChemins(ChampsClasseurs& t) {
    // Chaque tour vide un champ ou en remonte un : quelques tours suffisent toujours.
    for (int tour = 0; tour < 16; ++tour) {
        const bool doublons = SupprimerDoublons(t);
        const bool tasses = TasserChemins(t);
        if (!doublons && !tasses) return;
    }
}
