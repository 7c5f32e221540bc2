// Galerie : chaque contrôle de Kelmor dans ses aspects, pour qu'une personne les regarde.
//   galerie                       la fenêtre, vivante (survol, clic, clavier)
//   galerie --capture fichier.png  la capture de la fenêtre, puis fin
#include "Kelmor.h"
#include "controls/GProgressBar/GProgressBar.h"
#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/commun/GSubClasser.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {

QLabel* Legende(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// L'aspect demandé, par les mêmes voies qu'en vrai : survol et appui annoncés au sous-classeur
// du bouton, défaut par le conteneur.
void Montrer(GXPCmdButton* b, bool survole, bool parDefaut, bool enfonce) {
    GSubClasser envoi;
    if (survole) envoi.SendMessage(b->hwnd(), WM_MOUSEHOVER, 0, 0);
    b->setProperty("DisplayAsDefault", parDefaut);
    b->AmbientChanged(QStringLiteral("DisplayAsDefault"));
    if (enfonce) envoi.SendMessage(b->hwnd(), WM_LBUTTONDOWN, 0, GSubClasser::MergeHiLo(10, 20));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString capture;
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--capture"));
    if (i >= 0) {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "galerie : il manque le nom du fichier après --capture\n");
            return 2;
        }
        capture = args.at(i + 1);
    }

    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Kelmor — galerie des contrôles"));
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPixelSize(12);
    fenetre.setFont(police);
    QPalette pal = fenetre.palette();
    pal.setColor(QPalette::Window, QColor(236, 233, 216));
    fenetre.setPalette(pal);
    fenetre.setAutoFillBackground(true);
    auto* grille = new QGridLayout(&fenetre);
    grille->setSpacing(10);
    grille->setContentsMargins(16, 16, 16, 16);

    // Boutons : normal, survolé, par défaut, enfoncé, inactif.
    struct Aspect {
        const char* legende;
        const char* libelle;
        bool survole, parDefaut, enfonce, actif;
    };
    const Aspect aspects[] = {{"Normal", "&Importation", false, false, false, true},
                              {"Survolé", "&Départ", true, false, false, true},
                              {"Par défaut", "&Ok", false, true, false, true},
                              {"Enfoncé", "A&rrêt", false, false, true, true},
                              {"Inactif", "&Exportation", false, false, false, false}};
    QList<GXPCmdButton*> boutons;
    int col = 0;
    for (const Aspect& a : aspects) {
        SacProprietes sac;
        sac.WriteProperty(QStringLiteral("Caption"), QString::fromUtf8(a.libelle));
        sac.WriteProperty(QStringLiteral("Enabled"), a.actif, true);
        sac.WriteProperty(QStringLiteral("HandPointer"), true, false);
        auto* b = qobject_cast<GXPCmdButton*>(
            Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &fenetre, sac));
        b->setFixedSize(96, 25);
        grille->addWidget(b, 0, col, Qt::AlignCenter);
        grille->addWidget(Legende(QString::fromUtf8(a.legende), &fenetre), 1, col);
        boutons << b;
        ++col;
    }

    // Barres : pavés, bande pleine, dégradé ; puis les mêmes à la verticale.
    struct Mode {
        const char* legende;
        QVariantMap proprietes;
    };
    const QList<Mode> modes = {
        {"Pavés",
         {{"Value", 40},
          {"ProgressForeColor", 0x6B8200u},
          {"ProgressBackColor", 0xFFFFFFu},
          {"ProgressRemainColor", 0xFFFFFFu}}},
        {"Lisse",
         {{"Value", 65},
          {"Scrolling", 1},
          {"ProgressForeColor", 0xE7A26Bu},
          {"ProgressRemainColor", 0xFFFFFFu},
          {"ValueSuffix", QStringLiteral(" %")}}},
        {"Dégradé",
         {{"Value", 80},
          {"UseGradientColors", true},
          {"ProgressRemainColor", 0xFFFFFFu},
          {"ValuePrefix", QStringLiteral("Classeur ")},
          {"ValueSuffix", QStringLiteral(" %")}}},
    };
    int ligne = 2;
    for (const Mode& m : modes) {
        auto* p = Kelmor::create(QStringLiteral("Kelmor.GProgressBar"), &fenetre, m.proprietes);
        p->setFixedSize(360, 22);
        grille->addWidget(Legende(QString::fromUtf8(m.legende), &fenetre), ligne, 0);
        grille->addWidget(p, ligne, 1, 1, 3);
        ++ligne;
    }
    auto* verticales = new QWidget(&fenetre);
    auto* h = new QHBoxLayout(verticales);
    h->setContentsMargins(0, 0, 0, 0);
    for (const Mode& m : modes) {
        QVariantMap props = m.proprietes;
        props.insert(QStringLiteral("Orientation"), 1);
        props.insert(QStringLiteral("ShowValue"), false);
        auto* p = Kelmor::create(QStringLiteral("Kelmor.GProgressBar"), verticales, props);
        p->setFixedSize(22, 96);
        h->addWidget(p);
    }
    grille->addWidget(verticales, 2, 4, 3, 1, Qt::AlignCenter);
    grille->addWidget(Legende(QStringLiteral("Verticales"), &fenetre), 5, 4);

    fenetre.show();
    // Aucun bouton n'a le focus : chacun garde l'aspect qu'on lui donne.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    for (int k = 0; k < boutons.size(); ++k)
        Montrer(boutons[k], aspects[k].survole, aspects[k].parDefaut, aspects[k].enfonce);

    if (capture.isEmpty()) return app.exec();
    QTimer::singleShot(50, &app, [&] {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        for (int k = 0; k < boutons.size(); ++k)
            Montrer(boutons[k], aspects[k].survole, aspects[k].parDefaut, aspects[k].enfonce);
        if (!fenetre.grab().save(capture)) {
            std::fprintf(stderr, "galerie : impossible d'écrire « %s »\n", qPrintable(capture));
            app.exit(1);
            return;
        }
        app.quit();
    });
    return app.exec();
}
