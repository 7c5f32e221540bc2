// Coûts de la coquille : recherche des exemplaires dans /proc, info-bulles, barre de boutons,
// chargement de la fenêtre de configuration (widgets réels, plate-forme offscreen).
#include "link/Liaison.h"
#include "racecontrol/ControleCourses.h"
#include "shell/BarreBoutons.h"
#include "shell/Frm_Configuration.h"
#include "shell/InfoBulle.h"
#include "shell/Processus.h"
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

static void BM_GererProcessusCompte(benchmark::State& etat) {
    for (auto _ : etat)
        benchmark::DoNotOptimize(GererProcessus(NomExecutableProgramme, QStringLiteral("Compte")));
}
BENCHMARK(BM_GererProcessusCompte)->Unit(benchmark::kMicrosecond);

static void BM_InfoBulle(benchmark::State& etat) {
    for (auto _ : etat)
        benchmark::DoNotOptimize(InfoBulle(QStringLiteral("InfBcmdAnnuler")));
}
BENCHMARK(BM_InfoBulle)->Unit(benchmark::kMicrosecond);

static void BM_PlacerBoutons(benchmark::State& etat) {
    QWidget fenetre;
    fenetre.resize(424, 524);
    for (auto _ : etat) {
        PlacerBoutons(0x10000082, Orientation::Horizontale, &fenetre, 2);
        // L'ancienne barre part à la boucle d'événements : ici, à chaque tour.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PlacerBoutons)->Unit(benchmark::kMicrosecond);

static void BM_ChargementConfiguration(benchmark::State& etat) {
    for (auto _ : etat) {
        Frm_Configuration f;
        benchmark::DoNotOptimize(&f);
    }
}
BENCHMARK(BM_ChargementConfiguration)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PiecesDuControle pieces;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
