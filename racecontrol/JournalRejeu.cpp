#include "racecontrol/JournalRejeu.h"
#include "base/Erreur.h"
#include "link/HorlogeDecodeur.h"
#include "link/Journal.h"
#include "link/Reception.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include <QFile>
#include <array>
#include <utility>

namespace {

// Pendant le rejeu, seules les courses choisies comptent : les horloges des autres sont mises de
// côté, puis rendues, même après une erreur.
class AutresCoursesDeCote {
public:
    AutresCoursesDeCote(Programme& p, const QList<int>& numeros) : m_p(p), m_numeros(numeros) {
        for (int n = 1; n <= 4; ++n)
            if (!numeros.contains(n)) m_horloges[n] = std::exchange(p.course(n).Horloge, {});
    }
    ~AutresCoursesDeCote() {
        for (int n = 1; n <= 4; ++n) {
            Course& c = m_p.course(n);
            if (!m_numeros.contains(n)) c.Horloge = m_horloges[n];
            c.signalerChangement();
        }
    }
    AutresCoursesDeCote(const AutresCoursesDeCote&) = delete;
    AutresCoursesDeCote& operator=(const AutresCoursesDeCote&) = delete;

private:
    Programme& m_p;
    QList<int> m_numeros;
    std::array<HorlogeCourse, 5> m_horloges{};
};

} // namespace

ResultatRejeu RejouerJournal(Programme& courses, const QString& journal, const QDateTime& depuis,
                             const QList<int>& numeros) {
    ResultatRejeu r;
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly)) {
        r.echec =
            QStringLiteral("Le journal %1 ne peut pas être lu : %2").arg(journal, f.errorString());
        return r;
    }
    const AutresCoursesDeCote deCote(courses, numeros);
    // Un classeur qui ne porte pas d'horloge (jamais enregistré depuis le départ) prend aussi
    // celles d'avant depuis.
    std::array<bool, 5> sansHorloge{};
    for (int n = 1; n <= 4; ++n)
        sansHorloge[size_t(n)] = courses.course(n).Horloge.vide();
    QString minimum;
    QDateTime lot;
    // L'époque de l'horloge du décodeur à la réception de chaque enregistrement.
    HorlogeDecodeur::Rejeu horloge;
    while (!f.atEnd()) {
        QString texte = QString::fromUtf8(f.readLine());
        if (texte.endsWith(u'\n')) texte.chop(1);
        if (texte.isEmpty() || texte.startsWith(u'#')) continue;
        if (const std::optional<EpoqueJournal> e = LireEpoqueJournal(texte)) {
            horloge.nouvelleEpoque(e->epoque, e->quand.toMSecsSinceEpoch());
            continue;
        }
        if (const std::optional<EvenementJournal> e = LireEvenementJournal(texte)) {
            // La course rejouée compte comme elle comptait : chaque passage sur l'horloge qu'elle
            // avait à sa réception. Un journal d'une version qui n'écrivait pas l'horloge laisse
            // celle du classeur.
            if (!numeros.contains(e->course)) continue;
            Course& c = courses.course(e->course);
            // Le drapeau annulé par l'opérateur l'est au même point du rejeu : les passages
            // gardés jusque-là comptent de nouveau. Un classeur enregistré après cette
            // annulation l'a déjà (son compte d'annulations le dit).
            if (e->genre == u"drapeau annulé") {
                const auto apres = EtatArrivee::lire(e->arrivee);
                if (apres && c.Arrivee.annulations < apres->second.annulations) {
                    AnnulerDrapeau(c);
                    c.Arrivee.annulations = apres->second.annulations;
                }
            }
            if (e->horloge.isEmpty() || (e->quand < depuis && !sansHorloge[size_t(e->course)]))
                continue;
            if (const std::optional<HorlogeCourse> h = HorlogeCourse::lire(e->horloge)) {
                c.Horloge = *h;
                c.S_Duree.Caption = e->decalage;
                // La règle ne change plus après le départ : celle du journal est celle de la
                // course, même quand le classeur n'a jamais été enregistré depuis.
                if (const auto a = EtatArrivee::lire(e->arrivee)) c.Regle = a->first;
            }
            continue;
        }
        const std::optional<LigneJournal> l = LireLigneJournal(texte);
        if (!l) {
            ++r.illisibles;
            continue;
        }
        if (l->recu < depuis) {
            ++r.avant;
            continue;
        }
        if (l->endommage || !ControleJuste(l->enregistrement)) {
            ++r.endommages;
            continue;
        }
        // Le minimum repart à vide à chaque lot, comme à la réception.
        if (l->recu != lot) minimum.clear();
        lot = l->recu;
        try {
            const std::optional<InstantDecodeur> instant = horloge.placer(
                HeureEnregistrementMs(l->enregistrement), l->recu.toMSecsSinceEpoch());
            if (instant) OffrirAuxCourses(courses, l->enregistrement, minimum, *instant);
            ++r.rejoues;
        } catch (const Erreur&) {
            ++r.erreurs;
        }
    }
    return r;
}
