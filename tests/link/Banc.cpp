#include "tests/link/Banc.h"
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

bool AttendreQue(const std::function<bool()>& condition, int delaiMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > delaiMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void PreparerCourse(int n, const QStringList& codes, bool enMarche) {
    Course& c = programme().course(n);
    c.setEtat(enMarche ? EtatCourse::EnMarche : EtatCourse::Arretee);
    // En marche depuis la remise à zéro du décodeur (l'époque inconnue des tests sans départ) :
    // le temps de course est l'heure du décodeur.
    c.Horloge.effacer();
    if (enMarche) c.Horloge.partir({liaison().Horloge.epoque(), 0});
    c.L_NbrTours.Caption = QStringLiteral("10");
    c.L_Toursfait.Caption = QStringLiteral("10");
    c.L_NbrTourCircuitA.Caption = QStringLiteral("10");
    c.L_NbrTourCircuitB.Caption = QStringLiteral("0");
    c.L_MinimumA.Caption = QStringLiteral("00:00:05");
    c.L_MinimumB.Caption = QStringLiteral("00:00:05");
    c.L_Meilleur.Caption = QStringLiteral("00:00:00");
    c.L_TailleCircuitA.Caption = QStringLiteral("1");
    c.L_TailleCircuitB.Caption = QStringLiteral("1");
    c.S_Duree.Caption = QStringLiteral("00:00:00");
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setRows(static_cast<int>(codes.size()) + 2);
    g.setCols(2 * (10 + 1) + 7);
    g.setFixedRows(2);
    g.setFixedCols(7);
    for (int i = 0; i < codes.size(); ++i) {
        g.setTextMatrix(i + 2, 2, codes[i]);
        g.setTextMatrix(i + 2, 5, QStringLiteral("0"));
    }
}

void PreparerCourseAvec(int n, const QString& code, int ligne, bool enMarche) {
    QStringList codes;
    for (int r = 2; r <= ligne; ++r)
        codes.append(r == ligne ? code : QStringLiteral("9%1%2").arg(n).arg(r, 4, 10, QChar(u'0')));
    PreparerCourse(n, codes, enMarche);
}

QString Tours(int n, int ligne) {
    return programme().course(n).MSFlexGrid.TextMatrix(ligne, 5);
}
QString DernierPassage(int n, int ligne) {
    return programme().course(n).MSFlexGrid.TextMatrix(ligne, 6);
}

QList<int> LignesEnregistrees(int n) {
    QList<int> lignes;
    const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
    for (int r = 2; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 5) != u"0" && !g.TextMatrix(r, 5).isEmpty()) lignes.append(r);
    return lignes;
}

QString Rec(const QByteArray& code, int64_t ms, bool finDeLigne) {
    return QString::fromLatin1(finDeLigne ? Ligne(code, ms) : Enregistrement(code, ms));
}

QString BancLiaison::lien(int n) const {
    return QDir(dossier()).filePath(QStringLiteral("ports/com%1").arg(n));
}

void BancLiaison::SetUp() {
    m_dossier = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dossier->isValid());
    QDir(dossier()).mkdir(QStringLiteral("ports"));
    DefinirDossierProgramme(dossier());
    ValeursParDefautSerie();
    sim = std::make_unique<SimulateurDecodeur>();
    sim->lier(lien(1));
    ReinitialiserProgramme();
    liaison().setTexteBrut(false);
    liaison().MSComm.setPortOpen(false);
    liaison().TamponReception.clear();
    liaison().setText_Message(QString());
    // Chaque essai part d'une horloge du décodeur inconnue, sur les vraies horloges du poste.
    liaison().Horloge.installerSources(nullptr, nullptr);
}

void BancLiaison::TearDown() {
    // Le lot en cours se termine dans cet essai : son acquittement n'arrive pas dans le suivant.
    AttendreQue([] { return !liaison().enRassemblement(); });
    liaison().MSComm.setPortOpen(false);
    // Les événements en attente du port fermé ne doivent pas déborder sur l'essai suivant.
    QCoreApplication::processEvents();
    sim.reset();
    DefinirDossierProgramme(QString());
}
