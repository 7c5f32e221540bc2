// La page d'une course dans un vrai Chromium sans écran, piloté par son protocole de débogage :
// pendant que le décodeur simulé envoie des passages, le tableau rendu par la page doit devenir
// celui du programme (cellule par cellule), par le seul flux de la course.
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/Instantane.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/VueGrille.h"
#include "tests/publication/BancPublication.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/navigateur/Navigateur.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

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

// Une course au drapeau de bout en bout : la règle choisie sur le panneau de la vraie fenêtre de
// chronométrage avant le départ, les passages envoyés par le décodeur simulé ; le panneau et la
// page dans Chromium annoncent ensemble "Dernier tour" quand le meneur entame son dernier tour,
// puis le drapeau et l'arrivée de chacun (le doublé arrive avec un tour de moins), un passage
// après l'arrivée gardé sans compter.
TEST_F(BancPublication, DernierTourEtArriveeSurLePanneauEtDansChromium) {
    PreparerCourseA(3);
    Course& course = programme().course(1);
    course.setEtat(EtatCourse::Arretee);
    course.Horloge.effacer();
    course.Regle.clotureOperateur = true; // l'arrêt reste à l'opérateur : rien à enregistrer
    Frm_Chronometrage f;
    f.show();
    QComboBox* regle = f.regle(1);
    ASSERT_TRUE(regle && regle->isEnabled());
    regle->setEditText(QStringLiteral("Drapeau"));
    emit regle->lineEdit()->editingFinished();
    ASSERT_EQ(course.Regle.genre, RegleArrivee::Drapeau);
    EXPECT_TRUE(course.Regle.clotureOperateur);
    // Partie : la règle ne change plus.
    course.setEtat(EtatCourse::EnMarche);
    course.Horloge.partir({liaison().Horloge.epoque(), 0});
    course.signalerChangement();
    EXPECT_FALSE(regle->isEnabled());
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));

    Navigateur chromium;
    ASSERT_EQ(chromium.lancer(1280, 900), QString());
    ASSERT_TRUE(chromium.ouvrir(m_publication->adresse() + QStringLiteral("course/1")));
    const QString lire = QStringLiteral(
        "JSON.stringify({v: {annonce: Array.from(document.querySelectorAll('#champs div'))"
        "  .filter(d => d.querySelector('dt').textContent === 'Annonce')"
        "  .map(d => d.querySelector('dd').textContent).join(''),"
        " reste: Array.from(document.querySelectorAll('#champs div'))"
        "  .filter(d => d.querySelector('dt').textContent === 'Reste')"
        "  .map(d => d.querySelector('dd').textContent).join(''),"
        " statuts: Array.from(document.querySelectorAll('#tableau tbody tr'))"
        "  .map(r => r.cells[2].textContent + '=' + r.cells[3].textContent + '/' +"
        "   r.cells[9].textContent)}})");
    const auto page = [&] { return chromium.evaluer(lire); };
    ASSERT_TRUE(AttendreQue([&] { return page()["annonce"].isString(); }, 30000));

    const auto envoyer = [&](int i, int tour) { sim->envoyer(Passage(i, tour) + "\r\n"); };
    for (int tour = 1; tour <= 9; ++tour) {
        envoyer(0, tour);
        envoyer(1, tour);
        if (tour <= 7) envoyer(2, tour);
    }
    ASSERT_TRUE(AttendreQue([&] { return Tours(1, 3) == u"9"; }));
    QLabel* annonce = f.etiquette(1, QStringLiteral("L_Arrivee"));
    ASSERT_TRUE(annonce);
    EXPECT_TRUE(course.Annonce.dernierTour);
    EXPECT_TRUE(annonce->text().contains(QStringLiteral("Dernier tour")))
        << annonce->text().toStdString();
    EXPECT_TRUE(AttendreQue(
        [&] { return page()["annonce"].toString().contains(QStringLiteral("Dernier tour")); },
        10000))
        << page()["annonce"].toString().toStdString();
    EXPECT_EQ(page()["reste"].toString(), QStringLiteral("Dernier tour"));

    // Le drapeau au dixième tour du meneur ; le second arrive à son passage suivant, le doublé
    // (sans passage depuis son septième tour) au sien avec huit tours ; le meneur repasse : gardé,
    // compté pour rien.
    envoyer(0, 10);
    envoyer(1, 10);
    envoyer(2, 10);
    envoyer(0, 11);
    ASSERT_TRUE(AttendreQue([&] { return course.Arrivee.gardes.size() == 1; }));
    EXPECT_EQ(course.Arrivee.drapeau, 60000 + 10 * 30000);
    EXPECT_EQ(Tours(1, 2), QStringLiteral("10"));
    EXPECT_EQ(Tours(1, 4), QStringLiteral("8"));
    EXPECT_EQ(annonce->text(), QStringLiteral("Drapeau 00:06:00 : 3 arrivés, 0 en course"))
        << annonce->text().toStdString();
    const QStringList attendu{QStringLiteral("Coureur 1=10/Arrivé"),
                              QStringLiteral("Coureur 2=10/Arrivé"),
                              QStringLiteral("Coureur 3=8/Arrivé")};
    QStringList statuts;
    EXPECT_TRUE(AttendreQue(
        [&] {
            const QJsonValue v = page();
            statuts.clear();
            for (const QJsonValue& s : v["statuts"].toArray())
                statuts << s.toString();
            return statuts == attendu &&
                   v["annonce"].toString().startsWith(QStringLiteral("Drapeau 00:06:00 :"));
        },
        10000))
        << statuts.join(u' ').toStdString();
    // Le passage gardé se voit dans la ligne du meneur, à la suite de ses tours.
    ASSERT_TRUE(f.grille(1)->etatLigne);
    const VueGrille::EtatLigne meneur = f.grille(1)->etatLigne(2);
    EXPECT_TRUE(meneur.arrive);
    EXPECT_EQ(meneur.apresArrivee, QStringList{QStringLiteral("00:06:30,000")});

    const QString captures = qEnvironmentVariable("VIVO_CAPTURES");
    if (!captures.isEmpty()) {
        QDir().mkpath(captures);
        chromium.capturer().save(QDir(captures).filePath(QStringLiteral("arrivee-page.png")));
        f.resize(1280, 520);
        QCoreApplication::processEvents();
        f.grab().save(QDir(captures).filePath(QStringLiteral("arrivee-panneau.png")));
    }
}
