// La page d'une course dans un vrai Chromium sans écran, piloté par son protocole de débogage :
// pendant que le décodeur simulé envoie des passages, le tableau rendu par la page doit devenir
// celui du programme (cellule par cellule), par le seul flux de la course.
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/Instantane.h"
#include "tests/publication/BancPublication.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/navigateur/Navigateur.h"
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString LireTableau =
    QStringLiteral("JSON.stringify({v: {majs: Number(document.body.dataset.majs || 0),"
                   " liaison: document.getElementById('liaison').textContent,"
                   " lignes: Array.from(document.querySelectorAll('#tableau tbody tr')).map("
                   "   r => Array.from(r.cells).map(c => c.textContent))}})");

std::vector<QStringList> Lignes(const QJsonValue& v) {
    std::vector<QStringList> l;
    for (const QJsonValue& r : v.toObject().value("lignes").toArray()) {
        QStringList cellules;
        for (const QJsonValue& c : r.toArray())
            cellules << c.toString();
        l.push_back(cellules);
    }
    return l;
}

// Le tableau du programme, classé comme il le serait à cet instant (la page montre le
// classement sans attendre le tri du programme) : place, dossard, nom, tours, temps.
std::vector<QStringList> TableauDuProgramme() {
    GrilleConcurrents g;
    g.setRows(programme().course(1).MSFlexGrid.Rows());
    g.setCols(7);
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < 7; ++c)
            g.setTextMatrix(r, c, programme().course(1).MSFlexGrid.TextMatrix(r, c));
    g.setFixedRows(2);
    ClassementProvisoire(g);
    std::vector<QStringList> l;
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 3).isEmpty())
            l.push_back({g.TextMatrix(r, 0), g.TextMatrix(r, 3), g.TextMatrix(r, 4),
                         g.TextMatrix(r, 5), g.TextMatrix(r, 6)});
    return l;
}

std::vector<QStringList> CinqPremieres(std::vector<QStringList> l) {
    for (QStringList& r : l)
        r = r.mid(0, 5);
    return l;
}

} // namespace

TEST_F(BancPublication, PageDeLaCourseDansChromium) {
    constexpr int Inscrits = 20;
    PreparerCourseA(Inscrits);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    for (int i = 0; i < Inscrits; ++i)
        sim->envoyer(Passage(i, 1) + "\r\n");
    ASSERT_TRUE(AttendreQue([] { return Tours(1, Inscrits + 1) == u"1"; }));

    Navigateur chromium;
    ASSERT_EQ(chromium.lancer(1280, 900), QString());
    ASSERT_TRUE(chromium.ouvrir(m_publication->adresse() + QStringLiteral("course/1")));
    // La page a reçu la course entière par son flux.
    ASSERT_TRUE(
        AttendreQue([&] { return chromium.evaluer(LireTableau)["majs"].toInt() >= 1; }, 30000));

    // Trois tours envoyés par le décodeur pendant que la page est ouverte, puis un classement :
    // après chacun, la page rattrape le programme par les seules mises à jour du flux.
    for (int tour = 2; tour <= 5; ++tour) {
        if (tour <= 4) {
            // Du dernier au premier : les places changent.
            for (int i = Inscrits - 1; i >= 0; --i)
                sim->envoyer(Passage(i, tour) + "\r\n");
            ASSERT_TRUE(AttendreQue([&] { return Tours(1, 2) == QString::number(tour); }));
            ASSERT_TRUE(
                AttendreQue([&] { return Tours(1, Inscrits + 1) == QString::number(tour); }));
        } else {
            ClassementPassage(programme().course(1));
            ClassementProvisoire(programme().course(1).MSFlexGrid);
        }
        std::vector<QStringList> page;
        const bool rattrape = AttendreQue(
            [&] {
                page = Lignes(chromium.evaluer(LireTableau));
                return page == Photographier(programme(), 1).lignes;
            },
            10000);
        EXPECT_TRUE(rattrape) << "tour " << tour;
        EXPECT_EQ(CinqPremieres(page), TableauDuProgramme()) << "tour " << tour;
    }
    const QJsonValue etat = chromium.evaluer(LireTableau);
    EXPECT_EQ(etat["liaison"].toString(), QStringLiteral("En direct"));
    EXPECT_GT(etat["majs"].toInt(), 3);
    EXPECT_EQ(Lignes(etat).front().at(2), QStringLiteral("Coureur 1"));
    EXPECT_EQ(Lignes(etat).front().at(3), QStringLiteral("4"));

    // La capture de la page (dans VIVO_CAPTURES quand il est donné, pour la documentation).
    const QImage image = chromium.capturer();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1280);
    const QString captures = qEnvironmentVariable("VIVO_CAPTURES");
    if (!captures.isEmpty()) {
        QDir().mkpath(captures);
        image.save(QDir(captures).filePath(QStringLiteral("course.png")));
    }
}
