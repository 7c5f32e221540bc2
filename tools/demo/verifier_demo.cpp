// Rouvre les quatre classeurs enregistrés par la démonstration, comme un organisateur qui
// récupère ses courses (importation puis récupération, vrai LibreOffice), et confronte chaque
// concurrent au déroulement : tours comptés et dernier passage déduits des passages envoyés par le
// décodeur simulé, puis l'ordre du classement.
//   verifier_demo --dossier DOSSIER
#include "base/Message.h"
#include "base/Parametres.h"
#include "base/TexteHeure.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/CadreProgression.h"
#include "racecontrol/ControleCourses.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include "tools/demo/Deroulement.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& sortie() {
    static QTextStream s(stdout);
    return s;
}

// Faux (et dit pourquoi) quand la course enregistrée dans son classeur ne suit pas le déroulement.
bool VerifierCourse(int n, const QString& chemin, const QList<EvenementDemo>& deroulement) {
    ReinitialiserProgramme();
    Course& c = programme().course(n);
    programme().CheminClasseur[size_t(n)] = chemin;
    programme().NomCourse[size_t(n)] = QStringLiteral("course%1").arg(n);
    CadreProgressionMemoire cadre;
    ControleCourses& controle = controleCourses();
    if (!controle.ImporterCourse(c, cadre) ||
        !controle.RecupererCourse(c, cadre, QStringLiteral("Non"))) {
        sortie() << "Course " << n << " : le classeur " << chemin << " ne se récupère pas.\n";
        return false;
    }
    const GrilleConcurrents& g = c.MSFlexGrid;
    ReglesCourse regles;
    regles.tourMinimumMs = MillisecondesDe(c.L_MinimumA.Caption);
    regles.toursAFaire = c.L_NbrTours.Caption.toInt();
    regles.arrivee = c.Regle.genre == RegleArrivee::Drapeau ? ReglesCourse::AuDrapeau
                     : c.Regle.genre == RegleArrivee::Temps ? ReglesCourse::AuTemps
                                                            : ReglesCourse::AuxTours;
    regles.dureeMs = c.Regle.dureeMs;
    regles.toursApres = c.Regle.toursApres;
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 2).isEmpty()) regles.codes.append(g.TextMatrix(r, 2));
    const std::map<QString, Attendu> attendu = AttenduCourse(deroulement, n, regles);

    bool bon = true;
    int tours = 0;
    for (int r = 2; r < g.Rows(); ++r) {
        const QString code = g.TextMatrix(r, 2);
        if (code.isEmpty()) continue;
        const Attendu& a = attendu.at(code);
        const QString toursLus =
            g.TextMatrix(r, 5).isEmpty() ? QStringLiteral("0") : g.TextMatrix(r, 5);
        const QString dernierAttendu =
            a.tours > 0 ? TexteHeurePrecise(static_cast<int>(a.dernierPassageMs / 3600000),
                                            static_cast<int>(a.dernierPassageMs / 60000 % 60),
                                            static_cast<int>(a.dernierPassageMs / 1000 % 60),
                                            static_cast<int>(a.dernierPassageMs % 1000))
                        : QString();
        const QString dernierLu = a.tours > 0 ? g.TextMatrix(r, 6) : QString();
        if (toursLus != QString::number(a.tours) || dernierLu != dernierAttendu) {
            sortie() << "Course " << n << ", dossard " << g.TextMatrix(r, 3) << " (" << code
                     << ") : classeur " << toursLus << " tours, dernier passage "
                     << g.TextMatrix(r, 6) << " ; attendu " << a.tours << " tours, "
                     << dernierAttendu << "\n";
            bon = false;
        }
        tours += a.tours;
    }
    // Le classement : plus de tours d'abord, puis le dernier passage le plus tôt.
    for (int r = 3; r < g.Rows(); ++r) {
        const int t0 = g.TextMatrix(r - 1, 5).toInt(), t1 = g.TextMatrix(r, 5).toInt();
        if (t1 > t0 ||
            (t1 == t0 && t1 > 0 &&
             MillisecondesDe(g.TextMatrix(r, 6)) < MillisecondesDe(g.TextMatrix(r - 1, 6)))) {
            sortie() << "Course " << n << " : le dossard " << g.TextMatrix(r, 3)
                     << " est classé après le dossard " << g.TextMatrix(r - 1, 3) << "\n";
            bon = false;
        }
    }
    if (bon)
        sortie() << "Course " << n << " : " << regles.codes.size() << " concurrents, " << tours
                 << " tours, classement enregistré conforme aux passages du décodeur.\n";
    sortie().flush();
    return bon;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--dossier"));
    if (i < 0 || i + 1 >= args.size()) {
        std::fputs("usage : verifier_demo --dossier DOSSIER\n", stderr);
        return 2;
    }
    const QDir dossier(args[i + 1]);
    QFile f(dossier.filePath(QStringLiteral("deroulement.txt")));
    if (!f.open(QIODevice::ReadOnly)) {
        sortie() << "Impossible de lire " << f.fileName() << " : " << f.errorString() << "\n";
        return 1;
    }
    QList<EvenementDemo> deroulement;
    for (const QByteArray& l : f.readAll().split('\n')) {
        EvenementDemo e;
        if (LireLigneDeroulement(QString::fromUtf8(l), e)) deroulement.append(e);
    }

    // Le programme de la vérification garde ses réglages à l'écart de ceux de la démonstration.
    DefinirDossierProgramme(dossier.filePath(QStringLiteral("verification")));
    QDir().mkpath(dossier.filePath(QStringLiteral("verification")));
    PiecesDuControle pieces;
    ValeursParDefautTemps();
    InstallerAfficheur([](const QString& titre, const QString& texte, int) {
        sortie() << "  message « " << titre << " » : " << texte << "\n";
        return Reponse::Ok;
    });
    InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
    bool bon = true;
    try {
        for (int n = 1; n <= 4; ++n)
            bon = VerifierCourse(n, dossier.filePath(QStringLiteral("course%1.xls").arg(n)),
                                 deroulement) &&
                  bon;
    } catch (const std::exception& e) {
        sortie() << "Vérification interrompue : " << e.what() << "\n";
        bon = false;
    }
    ArreterTableur();
    return bon ? 0 : 1;
}
