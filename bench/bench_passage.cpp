// Coût d'un enregistrement du décodeur offert à quatre courses en cours de 190 concurrents,
// ligne par ligne comme le fait la liaison : toutes les lignes de toutes les courses.
#include "bench/CourseDeMesure.h"
#include "timing/Classement.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include <QLocale>
#include <QTime>
#include <benchmark/benchmark.h>

namespace {

// Une course de chaque place en cours ; le code cherché est au milieu de la course 4 :
// la pire forme réaliste (toutes les lignes des quatre courses sont lues).
void BM_EnregistrementQuatreCourses(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::French));
    Programme& p = programme();
    for (int n = 1; n <= 4; ++n)
        PreparerCourseDeMesure(p.course(n), n, "00:01:18");
    const QString code = "400097";
    int64_t secondes = 100;
    for (auto _ : state) {
        QString minimum;
        secondes += 90; // un tour compté à chaque fois, jusqu'au dernier
        const QString heure =
            QTime(0, 0).addSecs(int(secondes % 86000)).toString("HH:mm:ss") + ",000";
        for (int r = 2; r <= 191; ++r)
            for (int n = 1; n <= 4; ++n) {
                QString t = heure;
                benchmark::DoNotOptimize(EnregistrerPassage(p.course(n), code, minimum, t, r));
            }
    }
    state.SetLabel("par enregistrement : 760 offres");
}
BENCHMARK(BM_EnregistrementQuatreCourses)->Unit(benchmark::kMicrosecond);

void BM_ClassementPassage190x50(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::French));
    Course c(1);
    PreparerCourseDeMesure(c, 1, "00:01:18");
    for (int r = 2; r < 192; ++r)
        for (int k = 1; k <= 40; ++k)
            c.MSFlexGrid.setTextMatrix(r, 2 * k + 6, "00:01:2" + QString::number(r % 10) + ",000");
    for (int r = 2; r < 192; ++r) {
        c.MSFlexGrid.setTextMatrix(r, 5, "40");
        c.MSFlexGrid.setTextMatrix(r, 6, "00:55:00,000");
    }
    for (auto _ : state) {
        ClassementPassage(c);
        ClassementProvisoire(c.MSFlexGrid);
    }
}
BENCHMARK(BM_ClassementPassage190x50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
