// Croissance avec les tours et les concurrents : mémoire résidente du processus avec quatre
// courses pleines et la fenêtre de chronométrage montrée (offscreen), classements (passage et
// provisoire) des quatre courses, dessin de la fenêtre, enregistrement d'une course dans un
// classeur en mémoire (la forme de la croissance, sans le coût de LibreOffice). Chaque mesure
// tourne dans son propre processus : la mémoire de l'une ne compte pas dans l'autre.
#include "base/Parametres.h"
#include "bench/CourseDeMesure.h"
#include "link/Liaison.h"
#include "racecontrol/ControleCourses.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "tests/workbooks/TableurMemoire.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include "workbooks/Progression.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Mémoire résidente du processus, en Mo.
double RssMo() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& ligne : f.readAll().split('\n'))
        if (ligne.startsWith("VmRSS:"))
            return ligne.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return -1;
}

double MedianeMs(int passes, const std::function<void()>& f) {
    std::vector<double> v;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        v.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Une course de `inscrits` concurrents qui ont tous fait leurs `tours` tours.
void RemplirCourse(Course& c, int numero, int tours, int inscrits) {
    PreparerCourseDeMesure(c, numero, "00:00:20");
    c.L_NbrTours.Caption = c.L_Toursfait.Caption = QString::number(tours);
    c.L_NbrTourCircuitA.Caption = QString::number(tours / 2);
    c.L_NbrTourCircuitB.Caption = QString::number(tours - tours / 2);
    GrilleConcurrents& g = c.MSFlexGrid;
    GrilleConcurrents::Lot lot(g);
    g.setCols(2 * (tours + 1) + 7);
    g.setRows(inscrits + 2);
    for (int r = 2; r < g.Rows(); ++r) {
        const QString dossard = g.TextMatrix(r, 3);
        for (int k = 1; k <= tours; ++k) {
            if (k > 1) g.setTextMatrix(r, 2 * k + 5, dossard);
            g.setTextMatrix(r, 2 * k + 6,
                            QStringLiteral("00:01:%1,%2")
                                .arg(20 + (r + k) % 30, 2, 10, QChar(u'0'))
                                .arg(r, 3, 10, QChar(u'0')));
        }
        g.setTextMatrix(r, 5, QString::number(tours));
        g.setTextMatrix(r, 6, QStringLiteral("05:%1:00,000").arg(r % 60, 2, 10, QChar(u'0')));
    }
}

// Une mesure, dans ce processus : une ligne du tableau.
int Mesurer(int tours, int inscrits) {
    const double avant = RssMo();
    ReinitialiserProgramme();
    for (int n = 1; n <= 4; ++n) {
        RemplirCourse(programme().course(n), n, tours, inscrits);
        programme().NomCourse[size_t(n)] = QStringLiteral("Course %1").arg(n);
    }
    Frm_Chronometrage f;
    f.resize(1280, 900);
    f.show();
    QCoreApplication::processEvents();
    const double classement = MedianeMs(3, [] {
        for (int n = 1; n <= 4; ++n) {
            ClassementPassage(programme().course(n));
            ClassementProvisoire(programme().course(n).MSFlexGrid);
        }
    });
    QCoreApplication::processEvents();
    const double dessin = MedianeMs(5, [&] { f.repaint(); });
    // Le programme entier, sans le classeur en mémoire qui suit (LibreOffice tient les vrais dans
    // son propre processus).
    const double rss = RssMo();
    TableurMemoire tableur;
    const QString chemin = QStringLiteral("/memoire/course1.xls");
    tableur.fichiers[chemin].feuilles[FeuilleClassement];
    ProgressionMemoire barre;
    const double enregistrement =
        MedianeMs(3, [&] { EnregistrerClassement(programme().course(1), barre, chemin, tableur); });
    std::printf("%6d %6d %10.1f %10.1f %16.2f %12.2f %18.1f\n", inscrits, tours, avant, rss,
                classement, dessin, enregistrement);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PiecesDuControle pieces;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--mesure"))
        return Mesurer(args[2].toInt(), args[3].toInt());

    std::printf("Quatre courses, fenêtre de chronométrage montrée ; temps médians en ms\n");
    std::printf("(classement : passage + provisoire des 4 courses ; enregistrement : une course,\n"
                "classeur en mémoire)\n");
    std::printf("%6s %6s %10s %10s %16s %12s %18s\n", "inscr.", "tours", "RSS vide", "RSS Mo",
                "classement ms", "dessin ms", "enregistrement ms");
    std::fflush(stdout);
    const int formes[][2] = {{190, 50}, {190, 124}, {190, 999}, {50, 124}, {95, 124}, {50, 999}};
    for (const auto& forme : formes) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--mesure"), QString::number(forme[1]), QString::number(forme[0])});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) return 1;
        std::fflush(stdout);
    }
    return 0;
}
