#include "link/Reception.h"
#include "base/Erreur.h"
#include "link/HorlogeDecodeur.h"
#include "link/Journal.h"
#include "link/Protocole.h"
#include "timing/Course.h"
#include "timing/Nombres.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr qsizetype LongueurEnregistrement = 38;

const QString marqueEndommage = QStringLiteral("  ← endommagé : somme de contrôle fausse");

} // namespace

bool ControleJuste(const QString& e) {
    if (e.size() != LongueurEnregistrement) return false;
    int somme = 0;
    for (qsizetype i = 1; i <= 32; ++i)
        somme += e[i].unicode();
    // Un champ qui n'est pas fait de quatre chiffres ne prouve rien : le bruit l'a touché aussi.
    int ecrit = 0;
    for (qsizetype i = 33; i <= 36; ++i) {
        const char16_t c = e[i].unicode();
        if (c < u'0' || c > u'9') return false;
        ecrit = ecrit * 10 + (c - u'0');
    }
    return somme % 10000 == ecrit;
}

QString MarquerEndommages(const QString& lot) {
    QString sortie;
    qsizetype copie = 0;
    for (qsizetype i = lot.indexOf(u'<'); i >= 0 && i + LongueurEnregistrement <= lot.size();
         i = lot.indexOf(u'<', i + 1)) {
        const QString e = lot.mid(i, LongueurEnregistrement);
        // Un début coupé par un autre "<" n'est pas un enregistrement : rien à marquer.
        if (e.indexOf(u'<', 1) >= 0 || ControleJuste(e)) continue;
        sortie += QStringView(lot).mid(copie, i + LongueurEnregistrement - copie);
        sortie += marqueEndommage;
        copie = i + LongueurEnregistrement;
    }
    sortie += QStringView(lot).mid(copie);
    return sortie;
}

void Attendre(int32_t millisecondes, PortSerie& MSComm, QString& tampon) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondes);
    for (auto maintenant = std::chrono::steady_clock::now(); maintenant < fin;
         maintenant = std::chrono::steady_clock::now()) {
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - maintenant).count();
        tampon += MSComm.Input(static_cast<int>(std::min<int64_t>(reste, 2)));
    }
}

int OffrirLesComplets(QString& tampon, Programme& courses, JournalPassages* journal,
                      HorlogeDecodeur* horloge) {
    // Le lot est découpé d'abord, pour être au journal avant le premier passage offert ; le
    // tampon n'est consommé qu'au fil des offres : une erreur laisse la suite pour le lot suivant.
    QStringList enregistrements;
    QList<bool> endommages;
    QList<qsizetype> fins;
    qsizetype pos = 0;
    qsizetype fin = 0;
    for (;;) {
        const qsizetype debut = tampon.indexOf(u'<', pos);
        if (debut < 0) {
            // Rien que du bruit : il ne servira jamais.
            fin = tampon.size();
            break;
        }
        // Un "<" avant la fin : ce début a perdu sa suite (octets perdus sur la ligne) ; gardé,
        // il avalerait l'enregistrement entier qui commence là.
        const qsizetype suivant = tampon.indexOf(u'<', debut + 1);
        if (suivant >= 0 && suivant < debut + LongueurEnregistrement) {
            pos = suivant;
            continue;
        }
        // Un 39e caractère doit suivre ; sinon l'enregistrement attend la suite de la réception.
        if (tampon.size() < debut + LongueurEnregistrement + 1) {
            fin = debut;
            break;
        }
        enregistrements << tampon.mid(debut, LongueurEnregistrement);
        // Un code ou une heure faussés par la ligne donneraient un tour à un autre concurrent.
        endommages << !ControleJuste(enregistrements.back());
        pos = debut + LongueurEnregistrement;
        fins << pos;
    }
    if (journal)
        journal->ecrire(courses,
                        horloge ? QDateTime::fromMSecsSinceEpoch(horloge->murale())
                                : QDateTime::currentDateTime(),
                        enregistrements, endommages);
    QString minimum;
    int nbEndommages = 0;
    qsizetype consomme = 0;
    for (qsizetype i = 0; i < enregistrements.size(); ++i) {
        tampon.remove(0, fins[i] - consomme);
        consomme = fins[i];
        if (endommages[i])
            ++nbEndommages;
        else {
            const int64_t heure = HeureEnregistrementMs(enregistrements[i]);
            // Une heure qui ne peut pas être de l'époque courante reste au journal seulement.
            const std::optional<InstantDecodeur> instant =
                horloge ? horloge->placer(heure) : InstantDecodeur{0, heure};
            if (instant) OffrirAuxCourses(courses, enregistrements[i], minimum, *instant);
        }
    }
    tampon.remove(0, fin - consomme);
    return nbEndommages;
}

int TraiterReception(QString& tampon, PortSerie& MSComm, Programme& courses,
                     JournalPassages* journal, HorlogeDecodeur* horloge) {
    const int nbEndommages = OffrirLesComplets(tampon, courses, journal, horloge);
    // Un périphérique disparu n'a plus rien à acquitter ; sa perte est signalée à part.
    if (MSComm.PortOpen() && !MSComm.Perdu()) MSComm.Output(Acquittement);
    return nbEndommages;
}

int64_t HeureEnregistrementMs(const QString& enregistrement) {
    // Une heure malformée compte avec des zéros, comme tout texte de temps.
    return MillisecondesDe(enregistrement.mid(12, 12)) % JourMs;
}

void OffrirAuxCourses(Programme& courses, const QString& enregistrement, QString& minimum,
                      const InstantDecodeur& instant) {
    QString code = enregistrement.mid(5, 6);
    code.replace(QStringLiteral("0;"), QStringLiteral("11"));
    OffrirPassage(courses, code, instant, minimum);
}
