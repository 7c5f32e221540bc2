// resultats_pdf, l'outil de l'organisateur après l'épreuve : un vrai classeur .xls enregistré par
// le programme (LibreOffice), relu et imprimé, dans l'ordre du classement.
#include "base/Parametres.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/Operations.h"
#include "tests/common/EnvironnementLibreOffice.h"
#include "tests/link/Banc.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

struct Sortie {
    int code = -1;
    QString texte;
};

Sortie Lancer(const QString& programme, const QStringList& arguments, const QString& dossier) {
    QProcess p;
    // Le soffice de l'outil n'est pas celui des essais : son profil dans le dossier de l'essai.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dossier);
    p.setProcessEnvironment(env);
    p.start(programme, arguments);
    if (!p.waitForFinished(180000)) p.kill();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

class ResultatsDuClasseur : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        ValeursParDefautTemps();
        InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
    }
    void TearDown() override {
        ArreterTableur();
        InstallerServiceTableur({});
        BancLiaison::TearDown();
    }
};

TEST_F(ResultatsDuClasseur, ImprimeLeClassementEnregistre) {
    const QString classeur = QDir(dossier()).filePath(QStringLiteral("Course des Rives.xls"));
    {
        auto t = CreerTableur();
        ModeleClasseur m;
        m.inscrits = 6;
        FabriquerClasseur(*t, classeur, m);
        t->Quitter();
    }
    Programme& p = programme();
    p.CheminClasseur[1] = classeur;
    p.NomCourse[1] = QStringLiteral("Course des Rives");
    Course& c = p.course(1);
    CadreProgressionMemoire cadre;
    ASSERT_TRUE(ImporterCourse(c, cadre));
    // L'inscrit 3 devant l'inscrit 1 (trois tours contre deux), enregistré dans le classeur.
    GrilleConcurrents& g = c.MSFlexGrid;
    const auto ligneDe = [&](int inscrit) {
        for (int r = 2; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 3) == QString::number(DossardExemple(inscrit))) return r;
        return -1;
    };
    const auto tours = [&](int inscrit, const QStringList& temps, const QString& dernier) {
        const int r = ligneDe(inscrit);
        ASSERT_GE(r, 2);
        g.setTextMatrix(r, 5, QString::number(temps.size()));
        g.setTextMatrix(r, 6, dernier);
        for (int k = 1; k <= temps.size(); ++k)
            g.setTextMatrix(r, 2 * k + 6, temps[k - 1]);
        g.setTextMatrix(r, 1, CleClassement(int(temps.size()), dernier));
    };
    tours(1, {"00:01:10,000", "00:01:05,000"}, "00:02:15,000");
    tours(3, {"00:01:00,000", "00:01:01,000", "00:01:02,000"}, "00:03:03,000");
    ASSERT_TRUE(ExporterCourse(c, cadre, QStringLiteral("Non")));
    ArreterTableur();

    const QString pdf = QDir(dossier()).filePath(QStringLiteral("resultats.pdf"));
    const QString adresse = QStringLiteral("https://resultats.exemple.fr/course-1.html");
    const Sortie s =
        Lancer(QStringLiteral(RESULTATS_PDF), {"--adresse", adresse, classeur, pdf}, dossier());
    ASSERT_EQ(s.code, 0) << s.texte.toStdString();
    EXPECT_TRUE(s.texte.contains(pdf));
    QProcess texte;
    texte.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(60000));
    const QString t = QString::fromUtf8(texte.readAllStandardOutput());
    EXPECT_TRUE(t.startsWith(QStringLiteral("Classement officiel "))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("provisoires")));
    // Le jour de la course : celui du dernier enregistrement du classeur.
    EXPECT_TRUE(
        t.contains(QStringLiteral("Course du %1")
                       .arg(QFileInfo(classeur).lastModified().date().toString(u"dd/MM/yyyy"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Le juge-arbitre")));
    EXPECT_TRUE(t.contains(adresse));
    // La colonne « Club » de la feuille des inscrits, après le nom.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Nom du coureur\\s+Club\\s+Tours"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Course des Rives — Arrêtée")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 / 1")));
    const QRegularExpression premier(
        QStringLiteral("\\n\\s*1\\s+%1\\s+%2\\s+Club 1\\s+3\\s+00:03:03,000\\s+00:01:02,000\\s+"
                       "00:01:00,000\\s+\\d+\\s*\\n")
            .arg(DossardExemple(3))
            .arg(QRegularExpression::escape(NomExemple(3))));
    EXPECT_TRUE(t.contains(premier)) << t.toStdString();
    const QRegularExpression second(
        QStringLiteral(
            "\\n\\s*2\\s+%1\\s+%2\\s+Club 2\\s+2\\s+00:02:15,000\\s+-1 tour\\s+00:01:05,000\\s+"
            "00:01:05,000")
            .arg(DossardExemple(1))
            .arg(QRegularExpression::escape(NomExemple(1))));
    EXPECT_TRUE(t.contains(second)) << t.toStdString();
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(t.contains(NomExemple(i))) << i;

    // Provisoire sur demande ; un classeur absent : un message, pas de PDF.
    const Sortie prov =
        Lancer(QStringLiteral(RESULTATS_PDF), {"--provisoire", classeur, pdf}, dossier());
    ASSERT_EQ(prov.code, 0) << prov.texte.toStdString();
    texte.start(QStringLiteral("pdftotext"), {pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(texte.readAllStandardOutput())
                    .contains(QStringLiteral("Résultats provisoires")));
    const Sortie absent = Lancer(QStringLiteral(RESULTATS_PDF),
                                 {QDir(dossier()).filePath(QStringLiteral("x.xls"))}, dossier());
    EXPECT_EQ(absent.code, 2);
    EXPECT_TRUE(absent.texte.contains(QStringLiteral("Classeur introuvable")));
}
