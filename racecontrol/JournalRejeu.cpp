#include "racecontrol/JournalRejeu.h"
#include "base/Erreur.h"
#include "link/Journal.h"
#include "link/Reception.h"
#include "racecontrol/Operations.h"
#include "timing/Programme.h"
#include <QFile>
#include <array>

namespace {

// Pendant le rejeu, les courses choisies sont en marche et les autres arrêtées ; chacune retrouve
// ensuite son état, même après une erreur.
class EtatsPendantRejeu {
public:
    EtatsPendantRejeu(Programme& p, const QList<int>& numeros) : m_p(p) {
        for (int n = 1; n <= 4; ++n) {
            Course& c = p.course(n);
            m_etats[n] = c.etat();
            c.setEtat(numeros.contains(n) ? EtatCourse::EnMarche : EtatCourse::Arretee);
        }
    }
    ~EtatsPendantRejeu() {
        for (int n = 1; n <= 4; ++n) {
            Course& c = m_p.course(n);
            c.setEtat(m_etats[n]);
            c.signalerChangement();
        }
    }
    EtatsPendantRejeu(const EtatsPendantRejeu&) = delete;
    EtatsPendantRejeu& operator=(const EtatsPendantRejeu&) = delete;

private:
    Programme& m_p;
    std::array<EtatCourse, 5> m_etats{};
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
    const EtatsPendantRejeu etats(courses, numeros);
    QString minimum;
    QDateTime lot;
    while (!f.atEnd()) {
        QString texte = QString::fromUtf8(f.readLine());
        if (texte.endsWith(u'\n')) texte.chop(1);
        if (texte.isEmpty() || texte.startsWith(u'#')) continue;
        if (const std::optional<EvenementJournal> e = LireEvenementJournal(texte)) {
            // La course rejouée compte comme elle comptait : suspendue, rien ; reprise ou
            // repartie, avec le décalage qu'elle a pris après l'enregistrement (celui d'avant est
            // déjà dans le classeur). Elle garde ensuite le dernier, comme un enregistrement fait
            // au moment de l'arrêt du programme.
            if (!numeros.contains(e->course)) continue;
            Course& c = courses.course(e->course);
            c.setEtat(e->genre == u"suspension" ? EtatCourse::Suspendue : EtatCourse::EnMarche);
            if (e->quand >= depuis) c.S_Duree.Caption = e->decalage;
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
            OffrirAuxCourses(courses, l->enregistrement, minimum);
            ++r.rejoues;
        } catch (const Erreur&) {
            ++r.erreurs;
        }
    }
    return r;
}
