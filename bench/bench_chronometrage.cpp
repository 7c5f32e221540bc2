// La fenêtre de chronométrage montrée (offscreen) sur quatre courses pleines (190 concurrents,
// 50 tours) : le coût d'un dessin, et d'une rafale de 190 passages écrits par le décodeur simulé
// jusqu'au tableau redessiné.
#include "base/Parametres.h"
#include "bench/CourseDeMesure.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "racecontrol/ControleCourses.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/VueGrille.h"
#include "timing/Programme.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Compte les dessins d'un widget.
class CompteurDessins : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

void PreparerQuatre() {
    ReinitialiserProgramme();
    for (int n = 1; n <= 4; ++n) {
        PreparerCourseDeMesure(programme().course(n), n, "00:00:20");
        programme().CheminClasseur[size_t(n)] = QStringLiteral("/tmp/course%1.xls").arg(n);
        programme().NomCourse[size_t(n)] = QStringLiteral("Course %1").arg(n);
    }
}

// Un dessin complet du tableau visible de la course montrée (1280 x 900).
void BM_DessinTableau(benchmark::State& state) {
    PreparerQuatre();
    Frm_Chronometrage f;
    f.resize(1280, 900);
    f.show();
    QCoreApplication::processEvents();
    QWidget* vue = f.grille(1)->viewport();
    for (auto _ : state)
        vue->repaint();
}
BENCHMARK(BM_DessinTableau)->Unit(benchmark::kMillisecond);

// Un dessin de toute la fenêtre.
void BM_DessinFenetre(benchmark::State& state) {
    PreparerQuatre();
    Frm_Chronometrage f;
    f.resize(1280, 900);
    f.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        f.repaint();
}
BENCHMARK(BM_DessinFenetre)->Unit(benchmark::kMillisecond);

// 190 passages (un par concurrent de la course 1, les quatre courses parcourues) en une rafale :
// du dernier octet écrit par le décodeur au tableau redessiné (attente de 50 ms du lot comprise).
// Compteur : dessins du tableau par rafale.
void BM_RafaleJusquALEcran(benchmark::State& state) {
    QTemporaryDir dossier;
    QDir(dossier.path()).mkdir("ports");
    DefinirDossierProgramme(dossier.path());
    ValeursParDefautSerie();
    parametres().Port = "Com1";
    SimulateurDecodeur sim;
    sim.lier(dossier.path() + "/ports/com1");
    PreparerQuatre();
    Frm_Chronometrage f;
    f.resize(1280, 900);
    f.show();
    QCoreApplication::processEvents();
    if (OuvrirPort(liaison()) != "Port Com1 ouvert !") {
        state.SkipWithError("port non ouvert");
        return;
    }
    CompteurDessins dessins;
    f.grille(1)->viewport()->installEventFilter(&dessins);
    int64_t heure = 60000;
    int rafales = 0;
    for (auto _ : state) {
        QByteArray rafale;
        for (int r = 2; r < 192; ++r)
            rafale += Ligne(QString("1%1").arg(r, 5, 10, QChar('0')).toLatin1(), heure + r);
        heure += 30000;
        const int avant = dessins.n;
        sim.envoyer(rafale);
        // Le temps compte depuis le dernier octet écrit par le décodeur.
        QElapsedTimer chrono;
        chrono.start();
        const GrilleConcurrents& g = programme().course(1).MSFlexGrid;
        // Jusqu'à la dernière ligne enregistrée, puis jusqu'au dessin qui la montre.
        while (g.TextMatrix(191, 5) != QString::number(rafales + 1) && liaison().MSComm.PortOpen())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (dessins.n == avant)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(chrono.nsecsElapsed()) / 1e9);
        sim.commandes();
        ++rafales;
    }
    state.counters["dessins_par_rafale"] =
        benchmark::Counter(double(dessins.n) / std::max(1, rafales));
    FermerPort(liaison());
    DefinirDossierProgramme(QString());
}
BENCHMARK(BM_RafaleJusquALEcran)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PiecesDuControle pieces;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
