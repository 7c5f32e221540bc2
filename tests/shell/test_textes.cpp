// Chaque fenêtre et chaque boîte que le programme ouvre, dans la composition du programme (textes
// de Qt en français, police de 8 points) : aucun mot anglais, aucun texte coupé. Le test
// textes_120ppp refait la tournée sur un écran de 120 ppp.
#include "app/Composition.h"
#include "base/Message.h"
#include "shell/BoiteMessage.h"
#include "shell/Frm_Configuration.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/Frm_Tours.h"
#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "shell/classeurs/Frm_SelectionClasseurEpreuves.h"
#include "tests/shell/Dossier.h"
#include "tests/shell/TextesCoupes.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Les mots anglais que Qt ou un oubli laisseraient ; aucun n'est aussi un mot français.
const QSet<QString> MotsAnglais = {
    "folder",   "file",   "files",    "name",    "size",      "modified",    "open",     "cancel",
    "save",     "look",   "back",     "forward", "directory", "create",      "new",      "detail",
    "details",  "list",   "view",     "yes",     "apply",     "close",       "jan",      "feb",
    "apr",      "may",    "jun",      "jul",     "aug",       "sep",         "oct",      "nov",
    "dec",      "drive",  "computer", "unknown", "error",     "warning",     "delete",   "rename",
    "show",     "hidden", "recent",   "choose",  "abort",     "retry",       "help",     "discard",
    "copy",     "select", "start",    "stop",    "connect",   "disconnect",  "settings", "race",
    "lap",      "time",   "speed",    "best",    "import",    "export",      "recovery", "refresh",
    "progress", "browse", "kind",     "bytes",   "worksheet", "spreadsheet", "text",     "plain",
    "shortcut", "alias",  "my",
};

QStringList TextesDe(const QWidget* fenetre) {
    QStringList t{fenetre->windowTitle()};
    const auto objets = fenetre->findChildren<QObject*>();
    for (const QObject* o : objets) {
        if (const auto* a = qobject_cast<const QAction*>(o)) t << a->text() << a->toolTip();
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w) continue;
        t << w->toolTip() << w->windowTitle();
        if (const auto* l = qobject_cast<const QLabel*>(w)) t << l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) t << b->text();
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) t << g->title();
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) t << e->placeholderText();
        if (const auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                t << c->itemText(i);
        if (w->metaObject()->indexOfProperty("Caption") >= 0)
            t << w->property("Caption").toString();
        if (const auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            const QModelIndex racine = v->rootIndex();
            for (int c = 0; c < m->columnCount(racine); ++c) {
                t << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < std::min(m->rowCount(racine), 30); ++r)
                    t << m->index(r, c, racine).data().toString();
            }
        }
    }
    return t;
}

QStringList Anglais(const QString& ou, const QStringList& textes) {
    QStringList trouves;
    static const QRegularExpression mot(QStringLiteral("[A-Za-z]+"));
    for (const QString& texte : textes)
        for (const auto& m : mot.globalMatch(texte))
            if (MotsAnglais.contains(m.captured().toLower()))
                trouves << QStringLiteral("%1 : « %2 » dans « %3 »").arg(ou, m.captured(), texte);
    return trouves;
}

// Relève chaque fenêtre modale que le programme ouvre (boîtes de message, boîte de fichier), puis
// la ferme comme l'opérateur qui annule.
class Releveur {
public:
    Releveur() {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] { regarder(); });
        m_minuterie.start(20);
    }
    void relever(const QWidget* w) {
        m_anglais << Anglais(w->objectName() + u' ' + w->windowTitle(), TextesDe(w));
        for (const QString& c : TextesCoupes(w))
            m_coupes << w->objectName() + QStringLiteral(" : ") + c;
        m_vues << w->metaObject()->className();
    }
    QStringList m_anglais, m_coupes, m_vues;
    // Le dossier que la boîte de fichier montre au relevé (un sous-dossier, un classeur).
    QString dossierDeFichiers;

private:
    void regarder() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        // La boîte de fichier une fois son dossier lu : ses genres de fichiers sont relevés.
        if (auto* f = qobject_cast<QFileDialog*>(w)) {
            if (!dossierDeFichiers.isEmpty() &&
                f->directory().absolutePath() != dossierDeFichiers) {
                f->setDirectory(dossierDeFichiers);
                return;
            }
            const auto* vue = f->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (vue && vue->model()->rowCount(vue->rootIndex()) < 2 && ++m_attente < 100) return;
            f->setViewMode(QFileDialog::Detail);
            QApplication::processEvents();
        }
        m_attente = 0;
        relever(w);
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
    QTimer m_minuterie;
    int m_attente = 0;
};

} // namespace

TEST(Textes, ToutesLesFenetresEtBoitesEnFrancaisSansTexteCoupe) {
    if (const QByteArray ppp = qgetenv("VIVO_PPP"); !ppp.isEmpty()) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), ppp.toDouble());
    }
    DossierEssai dossier;
    dossier.portAbsent(1); // la fenêtre principale dit que le port ne s'ouvre pas
    QDir(dossier.chemin(QString())).mkpath(QStringLiteral("classeurs/archives"));
    QFile(dossier.chemin(QStringLiteral("classeurs/course.xls"))).open(QIODevice::WriteOnly);
    Composition composition;
    InstallerBoiteMessage();
    Releveur releveur;
    releveur.dossierDeFichiers = QDir(dossier.chemin(QStringLiteral("classeurs"))).absolutePath();
    programme().CheminClasseur[1] = dossier.chemin(QStringLiteral("classeurs/course.xls"));
    programme().NomCourse[1] = QStringLiteral("course");

    const auto montrer = [&](QWidget& w) {
        w.show();
        QApplication::processEvents();
        releveur.relever(&w);
    };
    Frm_Transpondeur principale;
    principale.Form_Load();
    montrer(principale);
    Frm_Configuration configuration;
    montrer(configuration);
    configuration.close();
    Frm_SelectionClasseurEpreuves selection;
    montrer(selection);
    selection.T_Classeur[1]->setText(dossier.chemin(QStringLiteral("classeurs/")));
    selection.Parcourir_Click(1); // boîte de fichier, annulée : son message d'erreur suit
    selection.close();
    Frm_EchangeDonnees echange;
    montrer(echange);
    echange.close();
    Frm_Chronometrage chronometrage;
    montrer(chronometrage);
    Frm_Tours tours(&chronometrage);
    montrer(tours);
    tours.close();
    chronometrage.close();
    AfficherMessage(QStringLiteral("Sortie du sytème"), Boutons::OkAnnuler | Boutons::Question,
                    QStringLiteral("Etes-vous sur de vouloir Arrêter la course ?"));
    AfficherMessage(QStringLiteral("Décodeur"), Boutons::OuiNon | Boutons::Question,
                    QStringLiteral("Essai"));
    InstallerAfficheur(nullptr);

    EXPECT_TRUE(releveur.m_vues.contains(QStringLiteral("QFileDialog")))
        << releveur.m_vues.join(", ").toStdString();
    EXPECT_GE(releveur.m_vues.count(QStringLiteral("QMessageBox")), 3);
    EXPECT_EQ(releveur.m_anglais, QStringList());
    EXPECT_EQ(releveur.m_coupes, QStringList());
}
