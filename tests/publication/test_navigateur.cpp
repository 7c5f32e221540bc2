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
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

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

namespace {

// Ce qui se voit de chaque ligne : pour les six premières colonnes (place, dossard, nom, tours,
// temps, écart), les cellules non vides hors de l'écran, masquées ou dont le texte est coupé ;
// le débordement de la page entière (défilement de côté) ; le nom de la première ligne.
const QString LireMiseEnPage = QStringLiteral(R"(JSON.stringify({v: (function () {
  const w = document.documentElement.clientWidth;
  const fautes = [];
  document.querySelectorAll('#tableau tbody tr').forEach(function (r, i) {
    for (let k = 0; k < 6; ++k) {
      const c = r.cells[k];
      if (!c.textContent) continue;
      const b = c.getBoundingClientRect();
      const s = getComputedStyle(c);
      if (b.left < -0.5 || b.right > w + 0.5 || b.width < 1 || s.display === 'none' ||
          s.visibility === 'hidden' || c.scrollWidth > c.clientWidth + 1)
        fautes.push(i + ':' + k + ' ' + Math.round(b.left) + '..' + Math.round(b.right));
    }
  });
  return {largeur: w, debord: document.documentElement.scrollWidth - w, fautes: fautes,
          nom: document.querySelector('#tableau tbody tr').cells[2].textContent,
          fond: getComputedStyle(document.body).backgroundColor,
          direct: (document.getElementById('direct') || {}).textContent || ''};
})()}))");

void Largeur(Navigateur& chromium, int largeur) {
    chromium.commande(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                      {{QStringLiteral("width"), largeur},
                       {QStringLiteral("height"), 800},
                       {QStringLiteral("deviceScaleFactor"), 1},
                       {QStringLiteral("mobile"), largeur < 800}});
}

void Sombre(Navigateur& chromium, bool sombre) {
    chromium.commande(
        QStringLiteral("Emulation.setEmulatedMedia"),
        {{QStringLiteral("features"),
          QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("prefers-color-scheme")},
                                 {QStringLiteral("value"),
                                  sombre ? QStringLiteral("dark") : QStringLiteral("light")}}}}});
}

void Capturer(Navigateur& chromium, const QString& nom) {
    const QString captures = qEnvironmentVariable("VIVO_CAPTURES");
    if (captures.isEmpty()) return;
    QDir().mkpath(captures);
    chromium.capturer().save(QDir(captures).filePath(nom));
}

} // namespace

// Des noms longs, avec un saut de ligne ou des emoji, vus de 320 à 1920 pixels de large : place,
// dossard, nom, tours, temps et écart de chaque ligne restent à l'écran, entiers, sans défilement
// de côté ; le nom entier se lit ; l'appareil réglé en sombre donne une page sombre.
TEST_F(BancPublication, PageLisibleDeTouteLargeur) {
    constexpr int Inscrits = 8;
    PreparerCourseA(Inscrits);
    GrilleConcurrents& g = programme().course(1).MSFlexGrid;
    const QString longNom = QStringLiteral("Marie-Amélie de La Tour-Saint-Jean-Baptiste-"
                                           "Vandervoorde-Kowalczykowska (Entente Athlétique)");
    g.setTextMatrix(2, 4, longNom);
    g.setTextMatrix(3, 4, QStringLiteral("Jean\nPierre Sansespacesnullepartdanscenomtreslong"));
    g.setTextMatrix(4, 4, QStringLiteral("Zoé 🚴‍♀️🏁 Équipe 🇫🇷"));
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    for (int tour = 1; tour <= 3; ++tour)
        for (int i = 0; i < Inscrits; ++i)
            sim->envoyer(Passage(i, tour) + "\r\n");
    ASSERT_TRUE(AttendreQue([] { return Tours(1, Inscrits + 1) == u"3"; }));
    m_publication->diffusion().publierMaintenant();

    Navigateur chromium;
    ASSERT_EQ(chromium.lancer(1280, 900), QString());
    ASSERT_TRUE(chromium.ouvrir(m_publication->adresse() + QStringLiteral("course/1")));
    ASSERT_TRUE(
        AttendreQue([&] { return chromium.evaluer(LireTableau)["majs"].toInt() >= 1; }, 30000));
    for (const int largeur : {320, 390, 600, 768, 769, 1024, 1280, 1920}) {
        Largeur(chromium, largeur);
        QJsonValue v;
        // La mise en page suit le changement de largeur.
        AttendreQue([&] {
            v = chromium.evaluer(LireMiseEnPage);
            return v["largeur"].toInt() == largeur;
        });
        EXPECT_EQ(v["largeur"].toInt(), largeur);
        EXPECT_EQ(v["fautes"].toArray(), QJsonArray())
            << largeur << QJsonDocument(v["fautes"].toArray()).toJson().toStdString();
        EXPECT_LE(v["debord"].toInt(), 0) << largeur;
        EXPECT_EQ(v["nom"].toString(), longNom) << largeur;
        EXPECT_TRUE(v["direct"].toString().startsWith(QStringLiteral("Classement en direct")));
        EXPECT_EQ(v["fond"].toString(), QStringLiteral("rgb(255, 255, 255)")) << largeur;
        if (largeur == 390) Capturer(chromium, QStringLiteral("telephone.png"));
    }
    Sombre(chromium, true);
    Largeur(chromium, 390);
    QJsonValue v;
    EXPECT_TRUE(AttendreQue([&] {
        v = chromium.evaluer(LireMiseEnPage);
        return v["fond"].toString() == QStringLiteral("rgb(18, 20, 23)");
    })) << v["fond"].toString().toStdString();
    EXPECT_EQ(v["fautes"].toArray(), QJsonArray());
    Capturer(chromium, QStringLiteral("telephone-sombre.png"));
}

// L'accueil se met à jour seul : une course choisie pendant qu'il est ouvert y apparaît, avec son
// état, sans recharger la page.
TEST_F(BancPublication, AccueilAJourSansRecharger) {
    PreparerCourseA(3);
    Navigateur chromium;
    ASSERT_EQ(chromium.lancer(390, 800), QString());
    ASSERT_TRUE(chromium.ouvrir(m_publication->adresse()));
    const QString lire = QStringLiteral(
        "JSON.stringify({v: Array.from(document.querySelectorAll('#courses li')).map("
        "l => l.querySelector('a').getAttribute('href') + ' ' + l.textContent)})");
    ASSERT_TRUE(AttendreQue([&] { return chromium.evaluer(lire).toArray().size() == 1; }, 20000));
    PreparerCourse(2, {QStringLiteral("000901")});
    programme().CheminClasseur[2] = dossier() + QStringLiteral("/Course B.xls");
    programme().NomCourse[2] = QStringLiteral("Course B <i>");
    QJsonArray liste;
    EXPECT_TRUE(AttendreQue(
        [&] {
            liste = chromium.evaluer(lire).toArray();
            return liste.size() == 2;
        },
        20000));
    EXPECT_EQ(liste.last().toString(), QStringLiteral("/course/2 Course B <i> En marche"));
}

// Un navigateur refusé (503, tous les lecteurs du flux pris) ne s'arrête pas : la page redemande
// son flux, de plus en plus espacé, et passe « En direct » dès qu'une place se libère.
TEST_F(BancPublication, PageRefuseeReessaie) {
    reglages.connexionsMax = 1;
    PreparerCourseA(3);
    QTcpSocket occupant;
    occupant.bind(QHostAddress(QStringLiteral("127.0.0.2")));
    occupant.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(AttendreQue([&] { return occupant.state() == QAbstractSocket::ConnectedState; }));
    occupant.write("GET /flux/1 HTTP/1.1\r\nHost: e\r\n\r\n");
    ASSERT_TRUE(AttendreQue([&] { return serveur().lecteursFlux() == 1; }));

    Navigateur chromium;
    ASSERT_EQ(chromium.lancer(390, 800), QString());
    ASSERT_TRUE(chromium.ouvrir(m_publication->adresse() + QStringLiteral("course/1")));
    const QString lire =
        QStringLiteral("JSON.stringify({v: {essais: Number(document.body.dataset.essais || 0),"
                       " liaison: document.getElementById('liaison').textContent}})");
    QJsonValue v;
    // Deux refus au moins : le navigateur a redemandé après le premier.
    ASSERT_TRUE(AttendreQue(
        [&] {
            v = chromium.evaluer(lire);
            return v["essais"].toInt() >= 2;
        },
        20000));
    EXPECT_EQ(v["liaison"].toString(), QStringLiteral("Liaison perdue, nouvel essai…"));
    EXPECT_GE(serveur().compteurs().refusPlein, 2);
    occupant.abort();
    EXPECT_TRUE(AttendreQue(
        [&] {
            v = chromium.evaluer(lire);
            return v["liaison"].toString() == QStringLiteral("En direct");
        },
        20000));
    EXPECT_EQ(serveur().lecteursFlux(), 1);
}

// Le site statique exporté, servi par un serveur de fichiers ordinaire (celui de python3) comme
// chez un hébergeur : la page d'une course se lit et se met à jour seule quand l'export change ;
// ouverte comme fichier, sans aucun serveur, elle se lit aussi, et l'accueil mène aux courses.
TEST_F(BancPublication, SiteStatiqueDansChromium) {
    const QString site = dossier() + QStringLiteral("/site");
    reglages.site.dossier = site;
    reglages.site.periodeMs = 200;
    constexpr int Inscrits = 6;
    PreparerCourseA(Inscrits);
    ExportSite* e = m_publication->exportSite();
    ASSERT_TRUE(e);
    ASSERT_TRUE(AttendreQue([&] { return e->etat().exports >= 1; }, 20000));

    QTcpServer libre;
    libre.listen(QHostAddress::LocalHost, 0);
    const quint16 portSite = libre.serverPort();
    libre.close();
    QProcess fichiers;
    fichiers.start(QStringLiteral("python3"), {"-m", "http.server", QString::number(portSite),
                                               "--bind", "127.0.0.1", "--directory", site});
    ASSERT_TRUE(AttendreQue(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, portSite);
            return s.waitForConnected(100);
        },
        10000));

    Navigateur chromium;
    ASSERT_EQ(chromium.lancer(390, 800), QString());
    ASSERT_TRUE(chromium.ouvrir(QStringLiteral("http://127.0.0.1:%1/course-1.html").arg(portSite)));
    ASSERT_TRUE(AttendreQue(
        [&] { return Lignes(chromium.evaluer(LireTableau)).size() == size_t(Inscrits); }, 20000));

    // Un tour de chacun : l'export change, la page le relit seule.
    const int exports = e->etat().exports;
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    for (int i = 0; i < Inscrits; ++i)
        sim->envoyer(Passage(i, 1) + "\r\n");
    ASSERT_TRUE(AttendreQue([] { return Tours(1, Inscrits + 1) == u"1"; }));
    ASSERT_TRUE(AttendreQue([&] { return e->etat().exports > exports && !e->occupe(); }, 20000));
    QJsonValue v;
    EXPECT_TRUE(AttendreQue(
        [&] {
            v = chromium.evaluer(LireTableau);
            return Lignes(v) == Photographier(programme(), 1).lignes;
        },
        30000));
    EXPECT_TRUE(v["liaison"].toString().startsWith(QStringLiteral("Mis à jour à ")))
        << v["liaison"].toString().toStdString();
    fichiers.kill();
    fichiers.waitForFinished(5000);

    // Sans serveur : le fichier de l'accueil et celui de la course.
    ASSERT_TRUE(
        chromium.ouvrir(QUrl::fromLocalFile(site + QStringLiteral("/index.html")).toString()));
    const QString lire = QStringLiteral(
        "JSON.stringify({v: Array.from(document.querySelectorAll('#courses li')).map("
        "l => l.querySelector('a').getAttribute('href') + ' ' + l.textContent)})");
    EXPECT_TRUE(AttendreQue(
        [&] {
            return chromium.evaluer(lire).toArray() ==
                   QJsonArray{QStringLiteral("course-1.html Course A En marche")};
        },
        10000));
    ASSERT_TRUE(
        chromium.ouvrir(QUrl::fromLocalFile(site + QStringLiteral("/course-1.html")).toString()));
    EXPECT_TRUE(AttendreQue(
        [&] {
            v = chromium.evaluer(LireTableau);
            return Lignes(v) == Photographier(programme(), 1).lignes;
        },
        10000));
    EXPECT_EQ(v["liaison"].toString(), QString());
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
