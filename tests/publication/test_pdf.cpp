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
                                               : QStringLiteral("Classement officiel")));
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
                           "\\+00:00:01,000\\s+00:01:01,000\\s+00:01:00,000\\s+8"))));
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

namespace {

struct Mot {
    QRectF boite;
    QString texte;
};

// Les mots d'une page et leur boîte (pdftotext -bbox).
std::vector<Mot> Mots(const QString& pdf, int page) {
    const QString bbox =
        Lancer(QStringLiteral("pdftotext"),
               {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression Expr(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    std::vector<Mot> mots;
    for (const QRegularExpressionMatch& m : Expr.globalMatch(bbox))
        mots.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                        m.captured(5)});
    return mots;
}

} // namespace

// La feuille officielle d'une course arrêtée, avec des noms difficiles (très long, avec un saut
// de ligne, avec des emoji) : date de la course, unités, comptes, mention et heure du classement
// officiel, ligne de signature, code QR lisible de l'adresse ; aucun mot n'en chevauche un autre
// (un nom sur deux lignes ne déborde pas sur la ligne suivante, « Dossard » tient dans sa
// colonne) et chaque nom se lit en entier.
TEST(ResultatsPdf, FeuilleOfficielle) {
    CourseConnue(false);
    GrilleConcurrents& g = programme().course(1).MSFlexGrid;
    const QString longNom = QStringLiteral("Marie-Amélie de La Tour-Saint-Jean-Baptiste "
                                           "Vandervoorde-Kowalczykowska (Entente Athlétique)");
    g.setTextMatrix(2, 4, longNom);
    g.setTextMatrix(3, 4, QStringLiteral("Jean\nPierre Dupont-Durand"));
    g.setTextMatrix(4, 4, QStringLiteral("Zoé 🚴 Équipe 🏁"));
    // Un abandon : parti, non classé.
    g.setTextMatrix(5, 5, QStringLiteral("1"));
    g.setTextMatrix(5, 6, QStringLiteral("Abandon"));
    g.setTextMatrix(1, 5, QStringLiteral("24,3"));
    InstantaneCourse c = Photographier(programme(), 1);
    c.jour = QDate(2026, 6, 12);
    // La catégorie, quand la feuille des inscrits en a une.
    c.titreEnPlus = QStringLiteral("Catégorie");
    for (size_t r = 0; r < c.lignes.size(); ++r)
        c.enPlus << (r % 2 ? QStringLiteral("Vétéran 2") : QStringLiteral("Espoir"));
    ASSERT_FALSE(c.provisoire);

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("officiel.pdf"));
    const QString adresse = QStringLiteral("http://192.168.1.20:8080/course/1");
    ASSERT_EQ(
        EcrireResultatsPdf(c, chemin, QDateTime(QDate(2026, 6, 13), QTime(15, 42, 10)), adresse),
        QString());
    const QString texte = Lancer(QStringLiteral("pdftotext"), {"-layout", chemin, "-"});
    const QStringList pages = texte.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (const char* attendu :
         {"Classement officiel", "Course du 12/06/2026", "Distance du premier : 12,5 km",
          "Vitesse moyenne : 24,3 km/h", "Inscrits : 130", "Partants : 4", "Classés : 3",
          "Non classés : 1", "10 tour(s) de 1 km"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(attendu))) << attendu;
    EXPECT_TRUE(pages.last().contains(
        QStringLiteral("Classement officiel établi le 13/06/2026 à 15:42:10.")))
        << pages.last().toStdString();
    EXPECT_TRUE(pages.last().contains(
        QRegularExpression(QStringLiteral("Le juge-arbitre : _{20,}\\s+Signature : _{20,}"))));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("juge-arbitre")));
    EXPECT_TRUE(pages[0].contains(
        QRegularExpression(QStringLiteral("Nom du coureur\\s+Catégorie\\s+Tours"))))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral(
        "\\n\\s*5\\s+204\\s+Coureur Numéro 5\\s+Espoir\\s+0\\s+10\\s+\\S[^\\n]*\\n"))));

    // Chaque nom entier, mot à mot dans l'ordre ; les emoji aussi.
    const QString brut = Lancer(QStringLiteral("pdftotext"), {"-raw", chemin, "-"}).simplified();
    // (Un nom coupé après un trait d'union se relit avec une espace de plus.)
    EXPECT_TRUE(QString(brut).remove(u' ').contains(QString(longNom).remove(u' ')));
    EXPECT_TRUE(brut.contains(QStringLiteral("Jean Pierre Dupont-Durand")));
    EXPECT_TRUE(brut.contains(QStringLiteral("Zoé Équipe")));
    // Les emoji ont leur police, incluse dans le PDF (le texte extrait ne les redonne pas : leur
    // encre se voit entre les mots).
    EXPECT_TRUE(Lancer(QStringLiteral("pdffonts"), {chemin}).contains(QStringLiteral("Symbola")));

    // Aucun chevauchement sur la première page, en-tête du tableau compris.
    const std::vector<Mot> mots = Mots(chemin, 1);
    ASSERT_GT(mots.size(), 200u);
    for (size_t a = 0; a < mots.size(); ++a)
        for (size_t b = a + 1; b < mots.size(); ++b) {
            const QRectF commun = mots[a].boite.intersected(mots[b].boite);
            EXPECT_FALSE(commun.width() > 0.3 && commun.height() > 0.3)
                << mots[a].texte.toStdString() << " / " << mots[b].texte.toStdString();
        }
    const auto boite = [&](const QString& t) {
        for (const Mot& m : mots)
            if (m.texte == t) return m.boite;
        return QRectF();
    };
    EXPECT_LT(boite(QStringLiteral("Dossard")).right() + 2, boite(QStringLiteral("Nom")).left());

    // Le code QR se lit avec un lecteur ordinaire et donne l'adresse.
    const QString image = dossier.filePath(QStringLiteral("page"));
    Lancer(QStringLiteral("pdftoppm"), {"-r", "150", "-f", "1", "-l", "1", "-png", chemin, image});
    const QString lu = Lancer(QStringLiteral("zbarimg"),
                              {"--quiet", "--raw", QStringLiteral("%1-1.png").arg(image)});
    EXPECT_EQ(lu.trimmed(), adresse);

    const QImage rendu(QStringLiteral("%1-1.png").arg(image));
    ASSERT_FALSE(rendu.isNull());
    // La première page (dans VIVO_CAPTURES quand il est donné, pour la documentation).
    if (const QString captures = qEnvironmentVariable("VIVO_CAPTURES"); !captures.isEmpty()) {
        QDir().mkpath(captures);
        rendu.save(QDir(captures).filePath(QStringLiteral("feuille-officielle.png")));
        QFile::copy(chemin, QDir(captures).filePath(QStringLiteral("feuille-officielle.pdf")));
    }
    const QRectF zoe = boite(QStringLiteral("Zoé")), equipe = boite(QStringLiteral("Équipe"));
    ASSERT_FALSE(zoe.isNull() || equipe.isNull());
    const double echelle = 150.0 / 72;
    int encre = 0;
    for (int x = int((zoe.right() + 1) * echelle); x < int((equipe.left() - 1) * echelle); ++x)
        for (int y = int(zoe.top() * echelle); y < int(zoe.bottom() * echelle); ++y)
            encre += qGray(rendu.pixel(x, y)) < 128;
    EXPECT_GT(encre, 15);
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
