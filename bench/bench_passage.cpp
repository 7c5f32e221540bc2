// Coût d'un enregistrement du décodeur offert à quatre courses en cours de 190 concurrents, comme
// le fait la liaison, et celui de l'offre de chaque ligne pour comparer.
#include "base/Parametres.h"
#include "bench/CourseDeMesure.h"
#include "timing/Classement.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QLocale>
#include <QTime>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Une course de chaque place en cours ; le code cherché est au milieu de la course 4 :
// la pire forme réaliste pour l'offre ligne par ligne (toutes les lignes des quatre courses).
void preparerQuatreCourses(Programme& p) {
    p.reinitialiser();
    QLocale::setDefault(QLocale(QLocale::French));
    for (int n = 1; n <= 4; ++n)
        PreparerCourseDeMesure(p.course(n), n, "00:01:18");
}

QString heureSuivante(int64_t& secondes) {
    secondes += 90; // un tour compté à chaque fois, jusqu'au dernier
    return QTime(0, 0).addSecs(int(secondes % 86000)).toString("HH:mm:ss") + ",000";
}

// L'offre de la liaison : les lignes qui portent le code, par l'index de chaque grille.
void BM_EnregistrementQuatreCourses(benchmark::State& state) {
    Programme& p = programme();
    preparerQuatreCourses(p);
    const QString code = "400097";
    int64_t secondes = 100;
    for (auto _ : state) {
        QString minimum;
        OffrirPassage(p, code, InstantDecodeur{0, MillisecondesDe(heureSuivante(secondes))},
                      minimum);
        benchmark::DoNotOptimize(minimum);
    }
    state.SetLabel("par enregistrement : 4 x 190 lignes");
}
BENCHMARK(BM_EnregistrementQuatreCourses)->Unit(benchmark::kMicrosecond);

// Pour comparer : chaque ligne de chaque course offerte (760 offres), comme avant l'index.
void BM_EnregistrementLigneParLigne(benchmark::State& state) {
    Programme& p = programme();
    preparerQuatreCourses(p);
    const QString code = "400097";
    int64_t secondes = 100;
    for (auto _ : state) {
        QString minimum;
        const QString heure = heureSuivante(secondes);
        for (int r = 2; r <= 191; ++r)
            for (int n = 1; n <= 4; ++n) {
                QString t = heure;
                benchmark::DoNotOptimize(EnregistrerPassage(p.course(n), code, minimum, t, r));
            }
    }
    state.SetLabel("par enregistrement : 760 offres");
}
BENCHMARK(BM_EnregistrementLigneParLigne)->Unit(benchmark::kMicrosecond);

// 190 concurrents qui ont fait 40 tours, sans place ni clé de classement encore.
std::unique_ptr<Course> courseClassable() {
    auto c = std::make_unique<Course>(1);
    PreparerCourseDeMesure(*c, 1, "00:01:18");
    for (int r = 2; r < 192; ++r)
        for (int k = 1; k <= 40; ++k)
            c->MSFlexGrid.setTextMatrix(r, 2 * k + 6, "00:01:2" + QString::number(r % 10) + ",000");
    for (int r = 2; r < 192; ++r) {
        c->MSFlexGrid.setTextMatrix(r, 5, "40");
        c->MSFlexGrid.setTextMatrix(r, 6, "00:55:00,000");
    }
    return c;
}

// Signaux de modèle reçus par une vue pendant un classement, sur une course fraîche (chaque place
// change) : c'est ce qui coûte un dessin à la fenêtre de chronométrage.
void compterSignaux(benchmark::State& state) {
    auto c = courseClassable();
    const GrilleConcurrents& g = c->MSFlexGrid;
    int donnees = 0, dispositions = 0;
    QObject::connect(&g, &QAbstractItemModel::dataChanged, [&] { ++donnees; });
    QObject::connect(&g, &QAbstractItemModel::layoutChanged, [&] { ++dispositions; });
    ClassementPassage(*c);
    ClassementProvisoire(c->MSFlexGrid);
    state.counters["dataChanged"] = donnees;
    state.counters["layoutChanged"] = dispositions;
}

void BM_ClassementPassage190x50(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::French));
    compterSignaux(state);
    auto c = courseClassable();
    for (auto _ : state) {
        ClassementPassage(*c);
        ClassementProvisoire(c->MSFlexGrid);
    }
}
BENCHMARK(BM_ClassementPassage190x50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Parametres reglages;
    InstallerParametres(&reglages);
    Programme courses;
    InstallerProgramme(&courses);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
