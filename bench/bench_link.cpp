// Coût de la réception : un lot d'enregistrements découpé et offert à quatre courses en cours de
// 190 concurrents (TraiterReception), puis une rafale de 190 enregistrements au travers d'un vrai
// pseudo-terminal, du décodeur simulé jusqu'aux grilles (attente de 50 ms comprise).
#include "base/Parametres.h"
#include "bench/CourseDeMesure.h"
#include "link/Commandes.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "timing/Programme.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void PreparerQuatre() {
    ReinitialiserProgramme();
    for (int n = 1; n <= 4; ++n)
        PreparerCourseDeMesure(programme().course(n), n, "00:00:20");
}

// Un lot de 100 enregistrements ; range(0) : 1 = le code est en dernière ligne de la course 4,
// 0 = le code n'est dans aucune course. Items = enregistrements.
void BM_TraiterReception(benchmark::State& state) {
    PreparerQuatre();
    const bool present = state.range(0) != 0;
    PortSerie ferme;
    int64_t heure = 60000;
    for (auto _ : state) {
        QString lot;
        for (int i = 0; i < 100; ++i, heure += 30000)
            lot += QString::fromLatin1(Ligne(present ? "400191" : "999999", heure));
        TraiterReception(lot, ferme, programme());
        benchmark::DoNotOptimize(lot);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TraiterReception)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Le même lot, écrit d'abord au journal des passages (un write par lot, dans un dossier
// temporaire) ; range(0) : enregistrements par lot (1 : le cas courant d'un passage par lot).
void BM_TraiterReceptionJournal(benchmark::State& state) {
    PreparerQuatre();
    QTemporaryDir dossier;
    DefinirDossierProgramme(dossier.path());
    JournalPassages journal;
    PortSerie ferme;
    const int parLot = static_cast<int>(state.range(0));
    int64_t heure = 60000;
    for (auto _ : state) {
        QString lot;
        for (int i = 0; i < parLot; ++i, heure += 30000)
            lot += QString::fromLatin1(Ligne("400191", heure));
        TraiterReception(lot, ferme, programme(), &journal);
        benchmark::DoNotOptimize(lot);
    }
    state.SetItemsProcessed(state.iterations() * parLot);
    DefinirDossierProgramme(QString());
}
BENCHMARK(BM_TraiterReceptionJournal)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Le coût du journal seul : un lot d'un enregistrement écrit au fichier.
void BM_JournalSeul(benchmark::State& state) {
    ReinitialiserProgramme();
    QTemporaryDir dossier;
    DefinirDossierProgramme(dossier.path());
    JournalPassages journal;
    const QStringList lot{QString::fromLatin1(Enregistrement("400191", 60000))};
    const QList<bool> justes{false};
    for (auto _ : state)
        journal.ecrire(programme(), QDateTime::currentDateTime(), lot, justes);
    DefinirDossierProgramme(QString());
}
BENCHMARK(BM_JournalSeul)->Unit(benchmark::kMicrosecond);

// De l'écriture par le décodeur simulé à la dernière ligne enregistrée, 190 enregistrements
// (un par concurrent de la course 1) en une rafale.
void BM_RafalePseudoTerminal(benchmark::State& state) {
    QTemporaryDir dossier;
    QDir(dossier.path()).mkdir("ports");
    DefinirDossierProgramme(dossier.path());
    parametres().Port = "Com1";
    parametres().Vitesse = "19200";
    parametres().Parite = "Aucune";
    parametres().BitsDonnees = "8";
    parametres().StopBit = "1";
    SimulateurDecodeur sim;
    sim.lier(dossier.path() + "/ports/com1");
    PreparerQuatre();
    if (OuvrirPort(liaison()) != "Port Com1 ouvert !") {
        state.SkipWithError("port non ouvert");
        return;
    }
    int64_t heure = 60000;
    int rafales = 0;
    for (auto _ : state) {
        QByteArray rafale;
        for (int r = 2; r < 192; ++r)
            rafale += Ligne(QString("1%1").arg(r, 5, 10, QChar('0')).toLatin1(), heure + r);
        heure += 30000;
        sim.envoyer(rafale);
        // Jusqu'à ce que la dernière ligne ait son passage.
        const GrilleConcurrents& g = programme().course(1).MSFlexGrid;
        while (g.TextMatrix(191, 5) != QString::number(rafales + 1) && liaison().MSComm.PortOpen())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sim.commandes();
        ++rafales;
    }
    state.SetItemsProcessed(state.iterations() * 190);
    FermerPort(liaison());
    DefinirDossierProgramme(QString());
}
BENCHMARK(BM_RafalePseudoTerminal)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PiecesDuProgramme pieces;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
