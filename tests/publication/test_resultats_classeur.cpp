// resultats_pdf, l'outil de l'organisateur après l'épreuve : un vrai classeur .xls enregistré par
// le programme (LibreOffice), relu et imprimé, dans l'ordre du classement.
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/Instantane.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "tests/common/EnvironnementLibreOffice.h"
#include "tests/common/LecteursExternes.h"
#include "tests/link/Banc.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/Classeurs.h"
#include "workbooks/uno/ClasseurExemple.h"
#include "workbooks/uno/TableurLibreOffice.h"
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
    ASSERT_TRUE(controleCourses().ImporterCourse(c, cadre));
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
    ASSERT_TRUE(controleCourses().ExporterCourse(c, cadre, QStringLiteral("Non")));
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
                       "00:01:00,000\\s+\\d+\\s+Non arrivé\\s*\\n")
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

// Une course jamais enregistrée (le programme s'est arrêté net) : rejouer_journal écrit dans son
// classeur ce qu'« Arrêt » y aurait écrit (places à chaque tour, ordre du classement, heure de
// départ du journal) ; les noms gardent leurs apostrophes et guillemets ; resultats_pdf imprime
// la durée, la distance et la vitesse que le programme montre. Relu par xlrd et pdftotext.
TEST_F(ResultatsDuClasseur, RejeuDUneCourseJamaisEnregistreeCommeALArret) {
    const QDir d(dossier());
    ASSERT_TRUE(d.mkpath(QStringLiteral("copie")));
    const QString classeur = d.filePath(QStringLiteral("Course des Rives.xls"));
    const QString nom = QStringLiteral("O'Brien \"Jo\"");
    {
        auto t = CreerTableur();
        ModeleClasseur m;
        m.inscrits = 4;
        FabriquerClasseur(*t, classeur, m);
        auto c = t->Ouvrir(classeur);
        Feuille& emarg = c->feuille(FeuilleEmarg);
        emarg.Deproteger();
        EcrireValeurs(emarg, 7, 2, {{nom}}); // l'inscrit 1
        emarg.Proteger();
        c->Enregistrer();
        c->Fermer();
        t->Quitter();
    }
    const QDateTime avantDepart = QDateTime::currentDateTime().addSecs(-1);
    Programme& p = programme();
    p.CheminClasseur[1] = classeur;
    p.NomCourse[1] = QStringLiteral("Course des Rives");
    Course& c = p.course(1);
    CadreProgressionMemoire cadre;
    ASSERT_TRUE(controleCourses().ImporterCourse(c, cadre));
    QList<QByteArray> codes{QByteArray()};
    for (int r = 2; r < 6; ++r)
        codes << c.MSFlexGrid.TextMatrix(r, 2).toLatin1();
    controleCourses().DepartArret(c, cadre);
    ASSERT_TRUE(liaison().MSComm.PortOpen());
    const QString depart = c.L_HeureDebut.Caption;
    // 1 et 2 à 40 ms l'un de l'autre, 2 devant au premier tour, 1 devant au second.
    for (const auto& [inscrit, ms] : QList<std::pair<int, int64_t>>{
             {1, 120040}, {2, 120000}, {3, 130000}, {1, 240000}, {2, 240040}}) {
        const int avant = sim->acquittements();
        sim->envoyer(Ligne(codes[inscrit], ms));
        ASSERT_TRUE(AttendreQue([&] {
            sim->commandes();
            return sim->acquittements() > avant;
        }));
    }
    // Le programme s'arrête net ici : son classeur n'a jamais reçu la course.
    const QString copie = d.filePath(QStringLiteral("copie/Course des Rives.xls"));
    ASSERT_TRUE(QFile::copy(classeur, copie));
    const QString journal = liaison().Journal.chemin();
    ASSERT_FALSE(journal.isEmpty());
    // Dans ce programme-ci, l'arrêt : classement final et enregistrement.
    controleCourses().DepartArret(c, cadre);
    ASSERT_EQ(c.Bt_Depart_Arret.Caption, TexteDepart);
    const InstantaneCourse programmeMontre = Photographier(p, 1);
    FermerPort(liaison());
    liaison().Journal.fermer();
    ArreterTableur();

    const Sortie rejeu = Lancer(QStringLiteral(REJOUER_JOURNAL),
                                {QStringLiteral("--reglages"), dossier(), journal, copie,
                                 avantDepart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                                dossier());
    ASSERT_EQ(rejeu.code, 0) << rejeu.texte.toStdString();
    EXPECT_FALSE(rejeu.texte.contains(QStringLiteral("terminée"))) << rejeu.texte.toStdString();
    const QStringList arret = LignesXlrd(classeur, FeuilleClassement);
    const QStringList rejoue = LignesXlrd(copie, FeuilleClassement);
    ASSERT_EQ(arret.size(), 6); // l'en-tête, puis les trois inscrits qui sont passés
    EXPECT_EQ(rejoue.mid(3), arret.mid(3));
    EXPECT_EQ(rejoue[2].split(u'\t').value(5), depart);
    // Le premier au classement : l'inscrit 1, deuxième au premier tour, premier au second.
    EXPECT_EQ(rejoue[3].split(u'\t').mid(2, 8),
              (QStringList{QString::number(DossardExemple(1)), nom, "2", "00:04:00,000", "2",
                           "00:02:00,040", "1", "00:01:59,960"}));
    EXPECT_TRUE(CsvSsconvert(copie, FeuilleClassement, dossier())
                    .contains(QStringLiteral("\"O'Brien \"\"Jo\"\"\"")));

    // Les résultats relus du classeur arrêté : ceux que le programme montre.
    const auto champ = [&](const char* titre) {
        for (const auto& [t, v] : programmeMontre.champs)
            if (t == QString::fromUtf8(titre)) return v;
        return QString();
    };
    ASSERT_TRUE(champ("Durée").contains(u','));
    ASSERT_FALSE(champ("Distance").isEmpty());
    for (const QString& lu : {classeur, copie}) {
        const QString pdf = lu + QStringLiteral(".pdf");
        const Sortie s = Lancer(QStringLiteral(RESULTATS_PDF), {lu, pdf}, dossier());
        ASSERT_EQ(s.code, 0) << s.texte.toStdString();
        const QString t = TextePdftotext(pdf);
        EXPECT_TRUE(t.contains(nom)) << t.toStdString();
        EXPECT_TRUE(t.contains(QRegularExpression(
            QStringLiteral("Distance du premier : %1[\\s\\x{00a0}]+km\\s+Vitesse "
                           "moyenne : %2[\\s\\x{00a0}]+km/h")
                .arg(QRegularExpression::escape(champ("Distance")),
                     QRegularExpression::escape(champ("Vitesse"))))))
            << t.toStdString();
        if (lu == classeur) {
            EXPECT_TRUE(t.contains(QStringLiteral("Durée : ") + champ("Durée"))) << t.toStdString();
        }
    }
    // Relire n'écrit rien.
    const QByteArray empreinte = Empreinte(classeur);
    ASSERT_EQ(
        Lancer(QStringLiteral(RESULTATS_PDF), {classeur, classeur + ".2.pdf"}, dossier()).code, 0);
    EXPECT_EQ(Empreinte(classeur), empreinte);
}

// Les outils de l'organisateur devant un classeur qu'ils ne peuvent pas traiter : leur message dit
// la cause, jamais « terminée », et le classeur reste identique octet pour octet. Un classeur en
// lecture seule, ou dont la feuille est protégée par un mot de passe, se relit quand même pour le
// PDF.
TEST_F(ResultatsDuClasseur, LesOutilsRefusentSansRienEcrire) {
    struct Cas {
        const char* nom;
        std::function<void(const QString&)> preparer;
        const char* attendu;
        bool pdfEcrit = false;
    };
    const auto changer = [](const QString& chemin, const std::function<void(Feuille&)>& quoi) {
        auto t = CreerTableur();
        auto c = t->Ouvrir(chemin);
        quoi(c->feuille(FeuilleClassement));
        c->Enregistrer();
        c->Fermer();
        t->Quitter();
    };
    const std::vector<Cas> cas = {
        {"feuille renommée",
         [&](const QString& c) {
             changer(c, [](Feuille& f) { RenommerFeuille(f, QStringLiteral("Classement")); });
         },
         "La feuille « Classement_Transpondeur » n'existe pas"},
        {"mot de passe",
         [&](const QString& c) {
             changer(c, [](Feuille& f) {
                 f.Deproteger();
                 ProtegerAvecMotDePasse(f, QStringLiteral("secret"));
             });
         },
         "protégée par un mot de passe", true},
        {"lecture seule",
         [](const QString& c) { QFile::setPermissions(c, QFile::ReadOwner | QFile::ReadGroup); },
         "est en lecture seule", true},
    };
    const QDir d(dossier());
    const QString journal = d.filePath(QStringLiteral("journal.txt"));
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# journal vide\n");
    }
    int i = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString classeur = d.filePath(QStringLiteral("course%1.xls").arg(++i));
        {
            auto t = CreerTableur();
            ModeleClasseur m;
            m.inscrits = 3;
            FabriquerClasseur(*t, classeur, m);
            t->Quitter();
        }
        c.preparer(classeur);
        const QByteArray avant = Empreinte(classeur);
        const Sortie rejeu = Lancer(QStringLiteral(REJOUER_JOURNAL),
                                    {QStringLiteral("--reglages"), dossier(), journal, classeur,
                                     QStringLiteral("2026-12-14 08:00:00")},
                                    dossier());
        EXPECT_EQ(rejeu.code, 2) << rejeu.texte.toStdString();
        EXPECT_TRUE(rejeu.texte.contains(QString::fromUtf8(c.attendu)))
            << rejeu.texte.toStdString();
        EXPECT_TRUE(rejeu.texte.contains(QStringLiteral("n'est pas modifié")))
            << rejeu.texte.toStdString();
        EXPECT_FALSE(rejeu.texte.contains(QStringLiteral("terminée"))) << rejeu.texte.toStdString();
        EXPECT_EQ(Empreinte(classeur), avant);

        const QString pdf = classeur + QStringLiteral(".pdf");
        const Sortie s = Lancer(QStringLiteral(RESULTATS_PDF), {classeur, pdf}, dossier());
        EXPECT_EQ(s.code, c.pdfEcrit ? 0 : 2) << s.texte.toStdString();
        EXPECT_EQ(QFile::exists(pdf), c.pdfEcrit);
        EXPECT_FALSE(s.texte.contains(QStringLiteral("terminée"))) << s.texte.toStdString();
        EXPECT_EQ(Empreinte(classeur), avant);
    }
}
