// Réception des enregistrements du décodeur. Propriété : N enregistrements justes, entourés de
// bruit sans "<" et coupés n'importe où entre les réceptions, donnent exactement N passages et
// aucun enregistrement mis de côté. Octets quelconques : ni plantage ni comportement indéfini.
#include "base/Erreur.h"
#include "fuzz/Entree.h"
#include "link/PortSerie.h"
#include "link/Reception.h"
#include "timing/Course.h"
#include "timing/Programme.h"
#include "tools/simulateur/Enregistrement.h"
#include <algorithm>
#include <vector>

namespace {

constexpr int Tours = 5;

QString Code(int i) {
    return QString::number(100000 + i);
}

// Course 1 en marche, un concurrent par code aux lignes 2, 3... ; minimum nul : chaque premier
// passage compte un tour.
void Preparer(Course& c, int n) {
    c.L_NbrTours.Caption = QString::number(Tours);
    c.L_Toursfait.Caption = QString::number(Tours);
    c.L_NbrTourCircuitA.Caption = QString::number(Tours);
    c.L_NbrTourCircuitB.Caption = QStringLiteral("0");
    c.L_TailleCircuitA.Caption = QStringLiteral("1");
    c.L_TailleCircuitB.Caption = QStringLiteral("1");
    c.L_MinimumA.Caption = QStringLiteral("00:00:00");
    c.L_MinimumB.Caption = QStringLiteral("00:00:00");
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setCols(2 * (Tours + 1) + 7);
    g.setRows(n + 2);
    g.setFixedRows(2);
    g.setFixedCols(7);
    for (int i = 0; i < n; ++i) {
        g.setTextMatrix(i + 2, 2, Code(i));
        g.setTextMatrix(i + 2, 3, QString::number(i + 1));
        g.setTextMatrix(i + 2, 5, QStringLiteral("0"));
    }
    c.setEtat(EtatCourse::EnMarche);
    c.Horloge.partir({}); // l'heure du décodeur, sans remise à zéro : chaque passage est offert
    c.S_Duree.Caption = SansDecalage;
}

// Le flux remis en morceaux aux coupures choisies, comme des réceptions successives.
int Recevoir(const QByteArray& flux, FuzzedDataProvider& d, Programme& prog) {
    static PortSerie port; // fermé : rien n'est acquitté
    std::vector<qsizetype> coupures;
    while (d.remaining_bytes() > 0 && coupures.size() < 64)
        coupures.push_back(d.ConsumeIntegralInRange<qsizetype>(0, flux.size()));
    coupures.push_back(flux.size());
    std::sort(coupures.begin(), coupures.end());
    QString tampon;
    qsizetype lu = 0;
    int endommages = 0;
    for (qsizetype c : coupures) {
        tampon += QString::fromLatin1(flux.mid(lu, c - lu));
        lu = c;
        endommages += TraiterReception(tampon, port, prog);
    }
    return endommages;
}

QByteArray Bruit(FuzzedDataProvider& d) {
    std::string s = d.ConsumeRandomLengthString(48);
    std::replace(s.begin(), s.end(), '<', ' ');
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    FuzzedDataProvider d(donnees, taille);
    Programme prog;
    if (d.ConsumeBool()) {
        // Octets quelconques : les codes attendus restent ceux de la course.
        Preparer(prog.course(1), 4);
        const std::string s = d.ConsumeRandomLengthString(4096);
        try {
            Recevoir(QByteArray(s.data(), static_cast<qsizetype>(s.size())), d, prog);
        } catch (const Erreur&) {
        }
        return 0;
    }
    const int n = d.ConsumeIntegralInRange(1, 40);
    Course& c = prog.course(1);
    Preparer(c, n);
    QByteArray flux;
    for (int i = 0; i < n; ++i) {
        flux += Bruit(d);
        const int64_t ms = d.ConsumeIntegralInRange<int64_t>(0, 24LL * 3600 * 1000 - 1);
        flux += Enregistrement(Code(i).toLatin1(), ms, "STA", d.ConsumeIntegral<uint8_t>(),
                               d.ConsumeIntegralInRange(0, 9));
    }
    flux += "\r\n" + Bruit(d);
    const int endommages = Recevoir(flux, d, prog);
    if (endommages != 0) Echec("enregistrements justes mis de côté :", QString::number(endommages));
    int passages = 0;
    for (int l = 2; l < n + 2; ++l) {
        const QString tours = c.MSFlexGrid.TextMatrix(l, 5);
        if (tours == u"1")
            ++passages;
        else if (tours != u"0")
            Echec("tours inattendus :", tours);
    }
    if (passages != n)
        Echec("passages comptés :", QStringLiteral("%1 sur %2").arg(passages).arg(n));
    return 0;
}
