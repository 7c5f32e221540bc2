// Les résultats d'une course en PDF, lus comme un lecteur les lit : le texte (pdftotext), les
// pages (pdfinfo) et leur rendu (pdftoppm).
#include "publication/ResultatsPdf.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

QString Lancer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << programme.toStdString() << " : " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Une course de 130 concurrents, les premiers avec des tours.
InstantaneCourse CourseConnue(bool enMarche) {
    ReinitialiserProgramme();
    QStringList codes;
    for (int i = 0; i < 130; ++i)
        codes << QStringLiteral("%1").arg(500 + i, 6, 10, QChar(u'0'));
    PreparerCourse(1, codes, enMarche);
    Programme& p = programme();
    p.CheminClasseur[1] = QStringLiteral("/tmp/Grand Prix.xls");
    p.NomCourse[1] = QStringLiteral("Grand Prix des Écoles");
    GrilleConcurrents& g = p.course(1).MSFlexGrid;
    g.setTextMatrix(1, 6, QStringLiteral("12,5"));
    for (int i = 0; i < 130; ++i) {
        const int r = i + 2;
        g.setTextMatrix(r, 0, QString::number(i + 1));
        g.setTextMatrix(r, 3, QString::number(200 + i));
        g.setTextMatrix(r, 4, QStringLiteral("Coureur Numéro %1").arg(i + 1));
        const bool tours = i < 3;
        g.setTextMatrix(r, 5, tours ? QStringLiteral("2") : QStringLiteral("0"));
        if (tours) {
            g.setTextMatrix(r, 6, QStringLiteral("00:02:0%1,000").arg(i));
            g.setTextMatrix(r, 8, QStringLiteral("00:01:00,000"));
            g.setTextMatrix(r, 10, QStringLiteral("00:01:0%1,000").arg(i));
        }
    }
    return Photographier(p, 1);
}

// Les grandes lettres d'une page (plus de 40 points de haut), de gauche à droite : le filigrane
// penché, que pdftotext coupe en morceaux.
QString GrandesLettres(const QString& pdf, int page) {
    const QString bbox =
        Lancer(QStringLiteral("pdftotext"),
               {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression Mot(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    std::map<double, QString> lettres;
    for (const QRegularExpressionMatch& m : Mot.globalMatch(bbox))
        if (m.captured(3).toDouble() - m.captured(2).toDouble() > 40)
            lettres[m.captured(1).toDouble()] = m.captured(4);
    QString texte;
    for (const auto& [x, l] : lettres)
        texte += l;
    return texte;
}

} // namespace

TEST(ResultatsPdf, ProvisoirePuisDefinitif) {
    QTemporaryDir dossier;
    const QDateTime quand(QDate(2026, 6, 13), QTime(15, 42, 10));
    for (const bool enMarche : {true, false}) {
        const InstantaneCourse c = CourseConnue(enMarche);
        const QString chemin = dossier.filePath(enMarche ? "provisoire.pdf" : "definitif.pdf");
        ASSERT_EQ(EcrireResultatsPdf(c, chemin, quand), QString());

        const QString infos = Lancer(QStringLiteral("pdfinfo"), {chemin});
        EXPECT_TRUE(infos.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
            << infos.toStdString();
        EXPECT_TRUE(infos.contains(QStringLiteral("(A4)"))) << infos.toStdString();

        const QString texte = Lancer(QStringLiteral("pdftotext"), {"-layout", chemin, "-"});
        const QStringList pages = texte.split(u'\f', Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), 3) << texte.toStdString();
        for (int k = 0; k < 3; ++k) {
            const QString& page = pages[k];
            EXPECT_EQ(GrandesLettres(chemin, k + 1),
                      enMarche ? QStringLiteral("PROVISOIRE") : QString())
                << k;
            EXPECT_TRUE(page.contains(enMarche ? QStringLiteral("Résultats provisoires")
                                               : QStringLiteral("Résultats")));
            EXPECT_TRUE(page.contains(QStringLiteral("Grand Prix des Écoles")));
            EXPECT_TRUE(page.contains(QStringLiteral("Édité le 13/06/2026 à 15:42")));
            EXPECT_TRUE(page.contains(QStringLiteral("Page %1 / 3").arg(k + 1))) << k;
            // L'en-tête du tableau sur chaque page.
            EXPECT_TRUE(page.contains(QRegularExpression(
                QStringLiteral("Place\\s+Dossard\\s+Nom du coureur\\s+Tours\\s+Temps\\s+Écart\\s+"
                               "Dernier tour\\s+Meilleur tour\\s+Reste\\s+Statut"))))
                << k;
        }
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Tours à faire : 10")));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Distance du premier : 12,5")));
        // La règle, le drapeau, les partants et les statuts.
        EXPECT_TRUE(pages[0].contains(
            QRegularExpression(QStringLiteral("Règle d'arrivée : Tours\\s+Drapeau : pas tombé"))))
            << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Partants : 3")));
        // Les lignes, dans l'ordre, avec les colonnes tirées du tableau.
        EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral(
            "\\n\\s*1\\s+200\\s+Coureur Numéro 1\\s+2\\s+00:02:00,000\\s+00:01:00,000\\s+"
            "00:01:00,000\\s+8\\s+(En course|Non arrivé)\\s*\\n"))))
            << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains(QRegularExpression(
            QStringLiteral("\\n\\s*2\\s+201\\s+Coureur Numéro 2\\s+2\\s+00:02:01,000\\s+"
                           "\\+00:00:01,000\\s+00:01:01,000\\s+00:01:00,000\\s+8"))))
            << pages[0].toStdString();
        EXPECT_TRUE(pages[2].contains(QStringLiteral("Coureur Numéro 130")));
        const QString brut = Lancer(QStringLiteral("pdftotext"), {chemin, "-"});
        int lignes = 0;
        for (int i = 1; i <= 130; ++i)
            lignes += brut.contains(QStringLiteral("Coureur Numéro %1\n").arg(i));
        EXPECT_EQ(lignes, 130);

        // Chaque page rendue porte de l'encre (et pas qu'un peu).
        const QString image = dossier.filePath(QStringLiteral("page"));
        Lancer(QStringLiteral("pdftoppm"), {"-r", "40", "-png", chemin, image});
        for (int k = 1; k <= 3; ++k) {
            const QImage page(QStringLiteral("%1-%2.png").arg(image).arg(k));
            ASSERT_FALSE(page.isNull()) << k;
            EXPECT_NEAR(double(page.width()) / page.height(), 210.0 / 297.0, 0.01);
            int encre = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    encre += qGray(page.pixel(x, y)) < 128;
            EXPECT_GT(encre, page.width() * page.height() / 400) << k;
        }
    }
}

TEST(ResultatsPdf, AcoteDuClasseur) {
    QTemporaryDir dossier;
    CourseConnue(false);
    programme().CheminClasseur[1] = dossier.filePath(QStringLiteral("course.xls"));
    QString chemin;
    const QDateTime quand(QDate(2026, 6, 13), QTime(9, 5, 7));
    ASSERT_EQ(ResultatsPdfDeLaCourse(programme(), 1, quand, chemin), QString());
    EXPECT_EQ(chemin, dossier.filePath(
                          QStringLiteral("Grand_Prix_des_Écoles-resultats-20260613-090507.pdf")));
    EXPECT_TRUE(QFileInfo(chemin).size() > 1000);
    EXPECT_FALSE(ResultatsPdfDeLaCourse(programme(), 2, quand, chemin).isEmpty());
    EXPECT_FALSE(EcrireResultatsPdf(Photographier(programme(), 1),
                                    QStringLiteral("/sans/dossier/x.pdf"), quand)
                     .isEmpty());
}

// Une course au temps, drapeau tombé et close : la règle, l'heure du drapeau, les partants, les
// arrivés et les autres par statut, et le statut de chaque ligne, relus par pdftotext.
TEST(ResultatsPdf, ArriveeAuTemps) {
    QTemporaryDir dossier;
    CourseConnue(false);
    Course& c = programme().course(1);
    c.Regle = *RegleArrivee::lire(QStringLiteral("Temps 00:02:00 + 1 tour"));
    c.Arrivee.drapeau = 120000;
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setTextMatrix(4, 6, QStringLiteral("Abandon"));
    g.setTextMatrix(4, 2, QString());
    g.setTextMatrix(5, 5, QStringLiteral("1"));
    g.setTextMatrix(5, 6, QStringLiteral("00:01:10,000"));
    const QString chemin = dossier.filePath(QStringLiteral("temps.pdf"));
    ASSERT_EQ(
        EcrireResultatsPdf(Photographier(programme(), 1), chemin, QDateTime::currentDateTime()),
        QString());
    const QString page = Lancer(QStringLiteral("pdftotext"), {"-layout", chemin, "-"});
    EXPECT_TRUE(page.contains(QRegularExpression(
        QStringLiteral("Règle d'arrivée : Temps 00:02:00 \\+ 1 tour\\s+Drapeau : 00:02:00,000"))))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(
        QStringLiteral("Partants : 4\\s+Arrivés : 2\\s+Non arrivé : 1\\s+Abandon : 1"))))
        << page.toStdString();
    EXPECT_TRUE(page.contains(
        QRegularExpression(QStringLiteral("Coureur Numéro 1\\s+2\\s+00:02:00,000.*Arrivé\\n"))));
    EXPECT_TRUE(page.contains(QRegularExpression(
        QStringLiteral("Coureur Numéro 4\\s+1\\s+00:01:10,000.*Non arrivé\\n"))));
    EXPECT_TRUE(page.contains(
        QRegularExpression(QStringLiteral("Coureur Numéro 3\\s+2\\s+Abandon.*Abandon\\n"))));
}
