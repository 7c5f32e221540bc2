// La démonstration qui se déroule seule, sans écran ni décodeur : les vraies fenêtres du
// programme (plateforme offscreen), le vrai LibreOffice sur les quatre classeurs d'exemple du
// dossier, un décodeur simulé au bout d'un vrai pseudo-terminal lié comme ports/com1 du dossier.
// Choix des épreuves, importation, départs échelonnés des quatre courses, passages, une
// correction au clic droit, arrêts (chaque arrêt enregistre son classeur). Laisse les captures
// de chaque fenêtre et le déroulement (deroulement.txt) que verifier_demo confronte aux
// classeurs.
//   demo_automatique --dossier DOSSIER [--duree 60] [--ecart-departs 10]
#include "app/Composition.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "publication/Instantane.h"
#include "publication/Publication.h"
#include "publication/ResultatsPdf.h"
#include "shell/BarreBoutons.h"
#include "shell/Controles.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Configuration.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/chronometrage/Correction.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/Frm_Tours.h"
#include "shell/classeurs/ChoixFichier.h"
#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "shell/classeurs/Frm_SelectionClasseurEpreuves.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include "tools/demo/Deroulement.h"
#include "tools/navigateur/Navigateur.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

QTextStream& sortie() {
    static QTextStream s(stdout);
    return s;
}

// Les passages des concurrents d'une course, partis avec elle.
struct Peloton {
    GenerateurCourse generateur;
    int64_t origine; // heure du décodeur au départ de la course
};

// Le décodeur de la ligne d'arrivée : servi par la boucle d'événements toutes les 20 ms, il
// écoute l'hôte et envoie les passages des pelotons partis, sauf pendant une pause (autour de
// chaque clic de l'opérateur, pour que chaque passage tombe nettement avant ou après lui).
class DecodeurDemo {
public:
    DecodeurDemo(const QString& lien, QFile& deroulement) : m_deroulement(deroulement) {
        m_sim.lier(lien);
        QObject::connect(&m_tic, &QTimer::timeout, [this] { servir(); });
        m_tic.start(20);
    }

    void partir(int course, const QList<QByteArray>& codes) {
        m_pelotons[course].emplace(Peloton{
            GenerateurCourse(codes, 15000, 2000, static_cast<uint32_t>(course)), m_sim.heure()});
    }
    void arreter(int course) { m_pelotons[course].reset(); }
    void noter(const EvenementDemo& e) {
        m_deroulement.write((LigneDeroulement(e) + u'\n').toUtf8());
        m_deroulement.flush();
    }
    int64_t heure() const { return m_sim.heure(); }
    int passagesEnvoyes() const { return m_envoyes; }
    bool enPanne() const { return m_panne; }

    // Plus rien n'est envoyé ; rend la main quand l'hôte a tout lu et a eu le temps de le traiter.
    void pause(const std::function<void(int)>& attendre) {
        m_pause = true;
        QElapsedTimer t;
        t.start();
        while (m_sim.nonLus() > 0 && t.elapsed() < 10000)
            attendre(20);
        attendre(400);
    }
    void reprendre() { m_pause = false; }

private:
    void servir() {
        m_sim.commandes(0);
        if (!m_sim.enMarche()) return;
        const int64_t maintenant = m_sim.heure();
        QList<Passage> lot;
        for (auto& p : m_pelotons) {
            if (!p) continue;
            for (Passage x : p->generateur.passagesJusqua(maintenant - p->origine)) {
                x.temps += p->origine;
                lot.append(x);
            }
        }
        // Pendant une pause, les concurrents passent sans être vus : rien n'est envoyé ni noté.
        if (m_pause || lot.isEmpty()) return;
        std::sort(lot.begin(), lot.end(),
                  [](const Passage& a, const Passage& b) { return a.temps < b.temps; });
        QByteArray octets;
        for (const Passage& x : lot) {
            octets += Ligne(x.code, x.temps);
            noter({EvenementDemo::Passage, 0, QString::fromLatin1(x.code), x.temps});
        }
        try {
            m_sim.envoyer(octets);
        } catch (const std::exception& e) {
            // Le programme ne lit plus : la démonstration a échoué, ces passages sont notés.
            sortie() << "Décodeur simulé : " << e.what() << "\n";
            m_panne = true;
            m_sim.oublierNonLus();
        }
        m_envoyes += static_cast<int>(lot.size());
    }

    SimulateurDecodeur m_sim;
    QFile& m_deroulement;
    QTimer m_tic;
    std::array<std::optional<Peloton>, 5> m_pelotons;
    bool m_pause = false;
    bool m_panne = false;
    int m_envoyes = 0;
};

void Attendre(int ms) {
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

QWidget* BoutonOk(QWidget* fenetre) {
    for (int i = 1; QWidget* b = cmdBouton(fenetre, i); ++i)
        if (b->property("Tag").toString() == u"O0") return b;
    return nullptr;
}

class Demonstration {
public:
    Demonstration(const QString& dossier, int dureeS, int ecartDepartsS, Publication& publication)
        : m_publication(publication), m_dossier(dossier), m_duree(dureeS), m_ecart(ecartDepartsS),
          m_captures(QDir(dossier).filePath(QStringLiteral("captures"))),
          m_fichierDeroulement(QDir(dossier).filePath(QStringLiteral("deroulement.txt"))) {}

    int derouler();

private:
    QString classeur(int n) const {
        return QDir(m_dossier).filePath(QStringLiteral("course%1.xls").arg(n));
    }
    void capturer(QWidget* w, const QString& nom) {
        QApplication::processEvents();
        const QString chemin = QDir(m_captures).filePath(nom + QStringLiteral(".png"));
        w->grab().save(chemin);
        sortie() << "  capture : " << chemin << "\n";
        sortie().flush();
    }
    void etape(const QString& texte) {
        sortie() << "* " << texte << "\n";
        sortie().flush();
    }
    // Un clic de l'opérateur qui touche aux courses : le décodeur se tait autour de lui.
    void cliquerAuCalme(const std::function<void()>& clic) {
        m_decodeur->pause(Attendre);
        clic();
        Attendre(300);
        m_decodeur->reprendre();
    }
    QList<QByteArray> codes(int n) const {
        QList<QByteArray> l;
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            if (!g.TextMatrix(r, 2).isEmpty()) l.append(g.TextMatrix(r, 2).toLatin1());
        return l;
    }

    // La page d'adresse donnée, vue par Chromium sans écran quand elle a reçu sa course par son
    // flux, dans les captures. Le serveur de la page tourne dans ce programme.
    void capturerPage(const QString& adresse, const QString& nom, int largeur = 1280,
                      int hauteur = 860) {
        Navigateur chromium;
        if (const QString echec = chromium.lancer(largeur, hauteur); !echec.isEmpty()) {
            sortie() << "  pas de capture de " << adresse << " : " << echec << "\n";
            return;
        }
        const QString chemin = QDir(m_captures).filePath(nom + QStringLiteral(".png"));
        bool recue = chromium.ouvrir(adresse);
        // La fenêtre sans écran de Chromium ne descend pas sous 500 pixels : la largeur d'un
        // téléphone est imposée à la page.
        if (recue)
            chromium.commande(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                              {{QStringLiteral("width"), largeur},
                               {QStringLiteral("height"), hauteur},
                               {QStringLiteral("deviceScaleFactor"), 1},
                               {QStringLiteral("mobile"), largeur < 800}});
        recue =
            recue &&
            Navigateur::Attendre(
                [&] {
                    return chromium
                               .evaluer(QStringLiteral(
                                   "JSON.stringify({v: Number(document.body.dataset.majs || 0)})"))
                               .toInt() >= 1;
                },
                30000);
        if (recue) chromium.capturer().save(chemin);
        sortie() << "  capture : " << chemin << (recue ? QString() : QStringLiteral(" (manquée)"))
                 << "\n";
        sortie().flush();
    }

    Publication& m_publication;
    QString m_dossier;
    int m_duree, m_ecart;
    QString m_captures;
    QFile m_fichierDeroulement;
    std::unique_ptr<DecodeurDemo> m_decodeur;
};

int Demonstration::derouler() {
    for (int n = 1; n <= 4; ++n)
        if (!QFile::exists(classeur(n))) {
            sortie() << "Il manque le classeur " << classeur(n)
                     << " (scripts/demo.sh le fabrique avec classeur_exemple).\n";
            return 2;
        }
    QDir().mkpath(m_captures);
    QDir(m_dossier).mkpath(QStringLiteral("ports"));
    if (!m_fichierDeroulement.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        sortie() << "Impossible d'écrire " << m_fichierDeroulement.fileName() << " : "
                 << m_fichierDeroulement.errorString() << "\n";
        return 1;
    }
    m_decodeur = std::make_unique<DecodeurDemo>(
        QDir(m_dossier).filePath(QStringLiteral("ports/com1")), m_fichierDeroulement);

    etape(QStringLiteral("Démarrage du programme (décodeur simulé sur ports/com1)"));
    Frm_Transpondeur principale;
    if (!principale.Form_Load()) return 1;
    principale.show();
    PrechaufferTableur();
    Attendre(200);

    etape(QStringLiteral("Configuration"));
    {
        Frm_Configuration configuration(&principale);
        configuration.show();
        // Une date fixe : celle de l'exécutable changerait la capture à chaque construction. En
        // français, comme la fenêtre l'écrit sur un poste qui ne l'est pas.
        configuration.L_DaVersion->setText(QLocale(QLocale::French, QLocale::France)
                                               .toString(QDate(2026, 1, 5), QLocale::ShortFormat) +
                                           QStringLiteral(" 09:30:00"));
        capturer(&configuration, QStringLiteral("2-configuration"));
        configuration.close();
    }

    etape(QStringLiteral("Choix des épreuves : les quatre classeurs du dossier"));
    int choisi = 0;
    InstallerChoixFichier([&](const DemandeFichier&) { return classeur(++choisi); });
    auto* selection = static_cast<Frm_SelectionClasseurEpreuves*>(
        Fenetre(QStringLiteral("Frm_SelectionClasseurEpreuves")));
    selection->show();
    for (int n = 1; n <= 4; ++n)
        selection->Parcourir[size_t(n)]->click();
    capturer(selection, QStringLiteral("3-choix-des-epreuves"));
    CliquerControle(BoutonOk(selection));
    InstallerChoixFichier(nullptr);
    principale.Form_Activate();
    capturer(&principale, QStringLiteral("1-fenetre-principale"));

    etape(QStringLiteral("Echange des données : importation des quatre courses"));
    auto* echange = static_cast<Frm_EchangeDonnees*>(Fenetre(QStringLiteral("Frm_EchangeDonnees")));
    echange->show();
    for (int n = 1; n <= 4; ++n)
        echange->C_Course[size_t(n)]->setChecked(true);
    // La capture est prise pendant l'importation, la barre à mi-course.
    QTimer sonde;
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        QWidget* b = echange->ProgressBar;
        if (b->isVisible() && b->property("Value").toFloat() * 2 >= b->property("Max").toFloat()) {
            capturer(echange, QStringLiteral("4-echange-des-donnees"));
            sonde.stop();
        }
    });
    sonde.start(0);
    CliquerControle(echange->Bt_Importation);
    sonde.stop();
    echange->hide();
    for (int n = 1; n <= 4; ++n)
        if (codes(n).isEmpty()) {
            sortie() << "La course " << n << " n'a pas été chargée.\n";
            return 1;
        }

    etape(QStringLiteral("Chronométrage : départs échelonnés toutes les %1 s").arg(m_ecart));
    auto* chrono = static_cast<Frm_Chronometrage*>(Fenetre(QStringLiteral("Frm_Chronometrage")));
    chrono->show();
    Attendre(200);
    chrono->resize(1100, 620);
    for (int n = 1; n <= 4; ++n) {
        Course& c = programme().course(n);
        cliquerAuCalme([&] {
            CliquerControle(chrono->boutonCourse(n));
            CliquerControle(chrono->bouton(n, QStringLiteral("Bt_Depart_Arret")));
            const QString d = c.S_Duree.Caption;
            const int64_t decalage = d.startsWith(u'-') ? MillisecondesDe(d.mid(1)) : 0;
            m_decodeur->noter({EvenementDemo::Depart, n, {}, decalage});
            m_decodeur->partir(n, codes(n));
        });
        if (!c.enCours()) {
            sortie() << "La course " << n << " n'est pas partie.\n";
            return 1;
        }
        sortie() << "  course " << n << " partie (décalage " << c.S_Duree.Caption << ")\n";
        Attendre(n < 4 ? m_ecart * 1000 : 0);
    }

    etape(QStringLiteral("Publication des résultats sur le réseau local"));
    if (const QString echec = m_publication.demarrer(); !echec.isEmpty())
        sortie() << "  " << echec << "\n";
    else
        sortie() << "  Résultats en direct : " << m_publication.adresse() << "\n";
    sortie().flush();

    etape(QStringLiteral("Passages pendant %1 s").arg(m_duree));
    Attendre(m_duree * 1000 / 2);
    for (int n = 4; n >= 1; --n) {
        CliquerControle(chrono->boutonCourse(n));
        capturer(chrono, QStringLiteral("5-chronometrage-course%1").arg(n));
    }
    if (m_publication.enService()) {
        capturerPage(m_publication.adresse() + QStringLiteral("course/1"),
                     QStringLiteral("8-resultats-en-direct"));
        capturerPage(m_publication.adresse() + QStringLiteral("annonceur/1"),
                     QStringLiteral("9-annonceur"));
        // La même course sur un téléphone.
        capturerPage(m_publication.adresse() + QStringLiteral("course/1"),
                     QStringLiteral("10-telephone"), 390, 844);
    }
    etape(QStringLiteral("Résultats provisoires de la course 1 en PDF (menu du panneau de "
                         "commande)"));
    {
        QMenu* menu = chrono->menuPanneau(1);
        for (QAction* a : menu->actions())
            if (a->text() == u"Résultats de la course en PDF") a->trigger();
        delete menu;
    }

    etape(QStringLiteral("Correction : « + un tours » au premier de la course 1 (clic droit)"));
    Course& c1 = programme().course(1);
    QString corrige;
    cliquerAuCalme([&] {
        const int ligne = 2; // le premier du classement
        corrige = c1.MSFlexGrid.TextMatrix(ligne, 2);
        QTimer::singleShot(100, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<Frm_Tours*>(w); f && f->isVisible()) {
                    capturer(f, QStringLiteral("6-ajustement-des-tours"));
                    CliquerControle(f->Bt_Plus);
                }
        });
        MSFlexGrid_MouseUp(c1, 2, ligne, chrono);
        m_decodeur->noter({EvenementDemo::Correction, 1, corrige, 0});
    });
    sortie() << "  transpondeur " << corrige << " : " << c1.MSFlexGrid.TextMatrix(2, 5)
             << " tours\n";
    Attendre(m_duree * 1000 / 2);

    etape(QStringLiteral("Arrêt des quatre courses (chacune enregistre son classeur)"));
    for (int n = 1; n <= 4; ++n) {
        cliquerAuCalme([&] {
            CliquerControle(chrono->boutonCourse(n));
            CliquerControle(chrono->bouton(n, QStringLiteral("Bt_Depart_Arret")));
            m_decodeur->noter({EvenementDemo::Arret, n, {}, 0});
            m_decodeur->arreter(n);
        });
        if (programme().course(n).enCours()) {
            sortie() << "La course " << n << " ne s'est pas arrêtée.\n";
            return 1;
        }
    }
    capturer(chrono, QStringLiteral("7-chronometrage-fin"));
    etape(QStringLiteral("Résultats des quatre courses en PDF"));
    for (int n = 1; n <= 4; ++n) {
        const QString pdf =
            QDir(m_captures).filePath(QStringLiteral("resultats-course%1.pdf").arg(n));
        const QString echec =
            EcrireResultatsPdf(Photographier(programme(), n), pdf, QDateTime::currentDateTime());
        sortie() << "  " << (echec.isEmpty() ? pdf : echec) << "\n";
        if (!echec.isEmpty()) return 1;
    }
    sortie() << m_decodeur->passagesEnvoyes() << " passages envoyés par le décodeur simulé.\n";
    const bool panne = m_decodeur->enPanne();
    chrono->hide();
    m_decodeur.reset(); // retire le lien ports/com1
    LibererFenetres();
    return panne ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Démonstration automatique du chronométrage de "
                                               "quatre courses."));
    p.addHelpOption();
    const QCommandLineOption dossier(QStringLiteral("dossier"),
                                     QStringLiteral("Dossier des classeurs course1.xls à "
                                                    "course4.xls ; reçoit les captures."),
                                     QStringLiteral("dossier"));
    const QCommandLineOption duree(QStringLiteral("duree"),
                                   QStringLiteral("Secondes de passages après le dernier départ."),
                                   QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption ecart(QStringLiteral("ecart-departs"),
                                   QStringLiteral("Secondes entre deux départs."),
                                   QStringLiteral("s"), QStringLiteral("10"));
    p.addOptions({dossier, duree, ecart});
    p.process(app);
    bool ok1 = false, ok2 = false;
    const int d = p.value(duree).toInt(&ok1), e = p.value(ecart).toInt(&ok2);
    if (!p.isSet(dossier) || !ok1 || !ok2 || d < 2 || e < 0) {
        std::fputs("usage : demo_automatique --dossier DOSSIER [--duree 60] [--ecart-departs 10]\n",
                   stderr);
        return 2;
    }

    DefinirDossierProgramme(QDir(p.value(dossier)).absolutePath());
    Composition programmeComplet;
    // Personne pour répondre : chaque message est écrit, et reçoit la réponse par défaut.
    InstallerAfficheur([](const QString& titre, const QString& texte, int) {
        sortie() << "  message « " << titre << " » : " << QString(texte).replace(u'\r', u' ')
                 << "\n";
        sortie().flush();
        return Reponse::Ok;
    });

    int code = 1;
    try {
        code = Demonstration(DossierProgramme(), d, e, programmeComplet.publication()).derouler();
    } catch (const std::exception& x) {
        sortie() << "Démonstration interrompue : " << x.what() << "\n";
    }
    InstallerAfficheur(nullptr);
    return code;
}
