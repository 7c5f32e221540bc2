// Classeurs dans LibreOffice : chargement de 190 inscrits, enregistrement d'une course de 190
// concurrents et 50 tours, et la plus longue attente qu'un enregistrement impose à la boucle
// d'événements (le décodeur doit continuer d'être servi). Puis la croissance avec les tours (124,
// 500 et 999 : au-delà de 125, les feuilles de suite) : enregistrement, récupération, attente.
// Médianes de plusieurs passes.
#include "base/Erreur.h"
#include "base/Parametres.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/Classeurs.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Remplit une course à `tours` tours, tous passés par chaque concurrent.
void courseEnCours(Course& c, int tours = 50) {
    auto& g = c.MSFlexGrid;
    for (int r = 2; r < g.Rows(); ++r) {
        g.setTextMatrix(r, 5, QString::number(tours));
        g.setTextMatrix(r, 6, QStringLiteral("11:%1:03,456").arg(r % 60, 2, 10, QChar(u'0')));
        for (int k = 1; k <= tours; ++k) {
            g.setTextMatrix(r, 2 * k + 5, QString::number(r - 1));
            g.setTextMatrix(r, 2 * k + 6,
                            QStringLiteral("00:01:%1,%2")
                                .arg(k % 60, 2, 10, QChar(u'0'))
                                .arg(r, 3, 10, QChar(u'0')));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Parametres reglages;
    InstallerParametres(&reglages);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    parametres().VitesseMoyenne = QStringLiteral("55");
    const int passes = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    int code = 0;
    try {
        QElapsedTimer chrono;
        chrono.start();
        PrechaufferTableur();
        {
            auto t = CreerTableur();
            t->Quitter();
        }
        std::printf("démarrage de soffice (profil neuf)      : %6.0f ms\n",
                    double(chrono.elapsed()));

        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("course190.xls"));
        ModeleClasseur m;
        m.inscrits = 190;
        m.toursA = 30;
        m.toursB = 20;
        {
            auto t = CreerTableur();
            FabriquerClasseur(*t, chemin, m);
            t->Quitter();
        }
        ProgressionMemoire barre;
        std::vector<double> chargements, enregistrements, attentes;
        Course course(1);
        for (int i = 0; i < passes; ++i) {
            chrono.restart();
            auto t = CreerTableur();
            if (!ChargerCourse(course, barre, chemin, *t))
                throw Erreur(QStringLiteral("chargement refusé"));
            t->Quitter();
            chargements.push_back(double(chrono.nsecsElapsed()) / 1e6);
        }
        courseEnCours(course);

        // La boucle d'événements est sondée par une minuterie à 1 ms : le plus long écart entre
        // deux passages est le plus long moment où un enregistrement du décodeur attendrait. À 0
        // ms, la sonde occuperait le processeur pendant l'attente et ralentirait soffice lui-même.
        QElapsedTimer horloge;
        horloge.start();
        qint64 dernier = 0, pire = 0;
        QTimer sonde;
        sonde.setTimerType(Qt::PreciseTimer);
        sonde.setInterval(1);
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            const qint64 maintenant = horloge.nsecsElapsed();
            pire = std::max(pire, maintenant - dernier);
            dernier = maintenant;
        });
        sonde.start();
        // Une opération sur le classeur, chronométrée, avec la plus longue attente de la boucle.
        const auto mesurer = [&](const auto& operation, std::vector<double>& durees,
                                 std::vector<double>& pires) {
            QCoreApplication::processEvents();
            chrono.restart();
            dernier = horloge.nsecsElapsed();
            pire = 0;
            auto t = CreerTableur();
            if (!operation(*t)) throw Erreur(QStringLiteral("opération refusée"));
            t->Quitter();
            QCoreApplication::processEvents();
            durees.push_back(double(chrono.nsecsElapsed()) / 1e6);
            pires.push_back(double(pire) / 1e6);
        };
        for (int i = 0; i < passes; ++i)
            mesurer([&](Tableur& t) { return EnregistrerClassement(course, barre, chemin, t); },
                    enregistrements, attentes);
        std::printf("chargement de 190 inscrits             : %6.0f ms (médiane de %d)\n",
                    mediane(chargements), passes);
        std::printf("enregistrement 190 concurrents, 50 tours : %6.0f ms (%d colonnes)\n",
                    mediane(enregistrements), course.MSFlexGrid.Cols());
        std::printf(
            "plus longue attente de la boucle         : %6.0f ms pendant l'enregistrement\n",
            mediane(attentes));

        // Croissance avec les tours, 190 concurrents ayant tous fait chaque tour : le premier
        // enregistrement crée les feuilles de suite, les suivants les réécrivent.
        std::printf("\n190 concurrents | feuilles | 1er enreg. | enreg. inchangé | attente max | "
                    "enreg. un tour de plus | attente max | récupération | attente max\n");
        for (int tours : {124, 500, 999}) {
            const QString cheminLong = dossier.filePath(QStringLiteral("longue%1.xls").arg(tours));
            ModeleClasseur ml = m;
            ml.toursA = tours;
            ml.toursB = 0;
            {
                auto t = CreerTableur();
                FabriquerClasseur(*t, cheminLong, ml);
                t->Quitter();
            }
            Course longue(1);
            {
                auto t = CreerTableur();
                if (!ChargerCourse(longue, barre, cheminLong, *t))
                    throw Erreur(QStringLiteral("chargement refusé"));
                t->Quitter();
            }
            courseEnCours(longue, tours);
            std::vector<double> premier, premierPire, enreg, enregPire, recup, recupPire;
            const auto enregistrer = [&](Tableur& t) {
                return EnregistrerClassement(longue, barre, cheminLong, t);
            };
            mesurer(enregistrer, premier, premierPire);
            for (int i = 0; i < passes; ++i)
                mesurer(enregistrer, enreg, enregPire);
            // Une sauvegarde du cycle en course : chaque concurrent a un tour de plus depuis la
            // précédente (toutes les lignes de la dernière feuille changent). Le premier
            // enregistrement, lui, écrit toutes les lignes de toutes les feuilles.
            std::vector<double> change, changePire;
            GrilleConcurrents& gl = longue.MSFlexGrid;
            for (int i = 0; i < passes; ++i) {
                for (int r = 2; r < gl.Rows(); ++r)
                    gl.setTextMatrix(r, 2 * tours + 6,
                                     QStringLiteral("00:01:00,%1").arg(i, 3, 10, QChar(u'0')));
                mesurer(enregistrer, change, changePire);
            }
            for (int i = 0; i < passes; ++i) {
                Course relue(1);
                auto t = CreerTableur();
                if (!ChargerCourse(relue, barre, cheminLong, *t))
                    throw Erreur(QStringLiteral("chargement refusé"));
                t->Quitter();
                mesurer(
                    [&](Tableur& tt) { return RestaurerClassement(relue, barre, cheminLong, tt); },
                    recup, recupPire);
                if (relue.MSFlexGrid.TextMatrix(191, longue.MSFlexGrid.Cols() - 1) !=
                    longue.MSFlexGrid.TextMatrix(191, longue.MSFlexGrid.Cols() - 1))
                    throw Erreur(QStringLiteral("tableau relu différent"));
            }
            std::printf("%4d tours       | %8d | %7.0f ms | %12.0f ms | %8.0f ms | %19.0f ms | "
                        "%8.0f ms | %9.0f ms | %8.0f ms\n",
                        tours, FeuillesClassement(longue.MSFlexGrid.Cols()), premier[0],
                        mediane(enreg), mediane(enregPire), mediane(change), mediane(changePire),
                        mediane(recup), mediane(recupPire));
        }
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        code = 1;
    }
    ArreterTableur();
    return code;
}
