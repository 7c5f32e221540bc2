// Galerie : chaque contrôle de Kelmor dans ses aspects, pour qu'une personne les regarde.
// Un double clic sur un contrôle ouvre sa feuille de propriétés.
//   galerie                        la fenêtre, vivante (survol, clic, clavier)
//   galerie --capture fichier.png  la capture de la fenêtre et celle d'une feuille de
//                                  propriétés (fichier-proprietes.png), puis fin
#include "Kelmor.h"
#include "controls/GTextBox/GTextBox.h"
#include "controls/GXPCheckBox/GXPCheckBox.h"
#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/GXPUpDown/GXPUpDown.h"
#include "controls/commun/GSubClasser.h"
#include "controls/pages/FeuilleProprietes.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace {

namespace P = Kelmor::Propriete;

QLabel* Legende(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// L'aspect demandé, par les mêmes voies qu'en vrai : survol et appui annoncés au sous-classeur
// du contrôle, défaut par le conteneur.
void Montrer(GXPCmdButton* b, bool survole, bool parDefaut, bool enfonce) {
    GSubClasser envoi;
    if (survole) envoi.SendMessage(b->hwnd(), WM_MOUSEHOVER, 0, 0);
    b->setProperty(Kelmor::Ambiante::DisplayAsDefault, parDefaut);
    b->AmbientChanged(QLatin1String(Kelmor::Ambiante::DisplayAsDefault));
    if (enfonce) envoi.SendMessage(b->hwnd(), WM_LBUTTONDOWN, 0, GSubClasser::MergeHiLo(10, 20));
}

// Double clic sur un contrôle (ou une de ses parties) : sa feuille de propriétés.
class OuvreurFeuilles : public QObject {
public:
    using QObject::QObject;
    void suivre(QWidget* controle) {
        m_controles.insert(controle);
        controle->installEventFilter(this);
        for (QWidget* partie : controle->findChildren<QWidget*>())
            partie->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        for (auto* w = qobject_cast<QWidget*>(objet); w; w = w->parentWidget())
            if (m_controles.contains(w)) {
                FeuilleProprietes feuille({w}, w->window());
                feuille.exec();
                return true;
            }
        return false;
    }

private:
    QSet<QWidget*> m_controles;
};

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
    OuvreurFeuilles ouvreur;
    auto creer = [&](const char* identifiant, QWidget* parent, const QVariantMap& sac,
                     const QString& nom = QString()) {
        QWidget* w = Kelmor::create(QLatin1String(identifiant), parent, SacProprietes(sac), nom);
        ouvreur.suivre(w);
        return w;
    };
    int ligne = 0;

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
        auto* b = qobject_cast<GXPCmdButton*>(creer(Kelmor::Identifiant::GXPCmdButton, &fenetre,
                                                    {{P::Caption, QString::fromUtf8(a.libelle)},
                                                     {P::Enabled, a.actif},
                                                     {P::HandPointer, true}}));
        b->setFixedSize(96, 25);
        grille->addWidget(b, ligne, col, Qt::AlignCenter);
        grille->addWidget(Legende(QString::fromUtf8(a.legende), &fenetre), ligne + 1, col);
        boutons << b;
        ++col;
    }
    ligne += 2;

    // Barres : pavés, bande pleine, dégradé ; puis les mêmes à la verticale.
    struct Mode {
        const char* legende;
        QVariantMap proprietes;
    };
    const QList<Mode> modes = {
        {"Pavés",
         {{P::Value, 40},
          {P::ProgressForeColor, 0x6B8200u},
          {P::ProgressBackColor, 0xFFFFFFu},
          {P::ProgressRemainColor, 0xFFFFFFu}}},
        {"Lisse",
         {{P::Value, 65},
          {P::Scrolling, 1},
          {P::ProgressForeColor, 0xE7A26Bu},
          {P::ProgressRemainColor, 0xFFFFFFu},
          {P::ValueSuffix, QStringLiteral(" %")}}},
        {"Dégradé",
         {{P::Value, 80},
          {P::UseGradientColors, true},
          {P::ProgressRemainColor, 0xFFFFFFu},
          {P::ValuePrefix, QStringLiteral("Classeur ")},
          {P::ValueSuffix, QStringLiteral(" %")}}},
    };
    const int premiereBarre = ligne;
    for (const Mode& m : modes) {
        auto* p = creer(Kelmor::Identifiant::GProgressBar, &fenetre, m.proprietes);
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
        props.insert(P::Orientation, 1);
        props.insert(P::ShowValue, false);
        auto* p = creer(Kelmor::Identifiant::GProgressBar, verticales, props);
        p->setFixedSize(22, 96);
        h->addWidget(p);
    }
    grille->addWidget(verticales, premiereBarre, 4, 3, 1, Qt::AlignCenter);
    grille->addWidget(Legende(QStringLiteral("Verticales"), &fenetre), ligne, 4);
    ++ligne;

    // Cases à cocher : décochée, cochée, survolée, inactive, libellé à gauche, fond transparent.
    auto* cases = new QGroupBox(QStringLiteral("Cases à cocher"), &fenetre);
    auto* gc = new QGridLayout(cases);
    const QList<QVariantMap> lesCases = {
        {{P::Caption, QStringLiteral("&Inscrit")}},
        {{P::Caption, QStringLiteral("Chronométré")}, {P::Value, 1}},
        {{P::Caption, QStringLiteral("Survolée")}, {P::Value, 1}},
        {{P::Caption, QStringLiteral("Inactive")}, {P::Value, 1}, {P::Enabled, false}},
        {{P::Caption, QStringLiteral("À droite")}, {P::Alignment, 1}},
        {{P::Caption, QStringLiteral("Transparente")}, {P::BackStyle, 0}, {P::Value, 1}},
    };
    QList<GXPCheckBox*> casesACocher;
    for (qsizetype k = 0; k < lesCases.size(); ++k) {
        auto* c =
            qobject_cast<GXPCheckBox*>(creer(Kelmor::Identifiant::GXPCheckBox, cases, lesCases[k]));
        c->setFixedSize(130, 19);
        gc->addWidget(c, int(k / 3), int(k % 3));
        casesACocher << c;
    }
    grille->addWidget(cases, ligne, 0, 1, 3);

    // Boutons radio : un choix exclusif dans le cadre, un inactif.
    auto* radios = new QGroupBox(QStringLiteral("Boutons radio"), &fenetre);
    auto* gr = new QVBoxLayout(radios);
    const QList<QVariantMap> lesRadios = {
        {{P::Caption, QStringLiteral("Course 1")}, {P::BackColor, 0xD8E9ECu}},
        {{P::Caption, QStringLiteral("Course 2")}, {P::BackColor, 0xD8E9ECu}, {P::Value, true}},
        {{P::Caption, QStringLiteral("Course 3")}, {P::BackColor, 0xD8E9ECu}, {P::Enabled, false}},
    };
    for (const QVariantMap& r : lesRadios)
        gr->addWidget(creer(Kelmor::Identifiant::GXPRadioButton, radios, r));
    grille->addWidget(radios, ligne, 3, 1, 2);
    ++ligne;

    // Doubles flèches : verticale, horizontale, moitié enfoncée, inactive ; la valeur à côté.
    auto* fleches = new QGroupBox(QStringLiteral("Doubles flèches"), &fenetre);
    auto* gf = new QHBoxLayout(fleches);
    const QList<QPair<const char*, QVariantMap>> lesFleches = {
        {"Verticale", {{P::Value, 5}}},
        {"Horizontale", {{P::Value, 3}, {P::Orientation, 0}}},
        {"Enfoncée", {{P::Value, 7}}},
        {"Inactive", {{P::Value, 2}, {P::Enabled, false}}},
    };
    QList<GXPUpDown*> doubles;
    for (const auto& [legende, sac] : lesFleches) {
        auto* u = qobject_cast<GXPUpDown*>(creer(Kelmor::Identifiant::GXPUpDown, fleches, sac));
        auto* valeur = new QLabel(QString::number(u->Value()), fleches);
        QObject::connect(u, &GXPUpDown::Change,
                         [u, valeur] { valeur->setText(QString::number(u->Value())); });
        gf->addWidget(u);
        gf->addWidget(valeur);
        gf->addWidget(new QLabel(QString::fromUtf8(legende), fleches));
        gf->addSpacing(12);
        doubles << u;
    }
    grille->addWidget(fleches, ligne, 0, 1, 3);
    ++ligne;

    // Zones de saisie : légende, obligatoire, coins arrondis, mot de passe, inactive, lignes.
    auto* zones = new QGroupBox(QStringLiteral("Zones de saisie"), &fenetre);
    auto* gz = new QGridLayout(zones);
    const QList<QVariantMap> lesZones = {
        {{P::Legende, QStringLiteral("Nom")}, {P::Text, QStringLiteral("Dupont")}},
        {{P::Legende, QStringLiteral("Dossard")},
         {P::Obligatoire, true},
         {P::Text, QString()},
         {P::CarPermis, QStringLiteral("0123456789")}},
        {{P::Legende, QStringLiteral("Club")},
         {P::Rond, true},
         {P::Text, QStringLiteral("VC Lyon")}},
        {{P::Legende, QStringLiteral("Code")},
         {P::CarMotDePasse, QStringLiteral("*")},
         {P::Text, QStringLiteral("000255")}},
        {{P::Legende, QStringLiteral("Tours")},
         {P::Enabled, false},
         {P::Text, QStringLiteral("12")}},
        {{P::Legende, QStringLiteral("Notes")},
         {P::MultiLigne, true},
         {P::ScrollBars, 2},
         {P::Text, QStringLiteral("Abandon au tour 8\nReparti")}},
    };
    for (qsizetype k = 0; k < lesZones.size(); ++k) {
        auto* z = creer(Kelmor::Identifiant::GTextBox, zones, lesZones[k]);
        z->setFixedSize(200, k == 5 ? 50 : 25);
        gz->addWidget(z, int(k / 2), int(k % 2));
    }
    grille->addWidget(zones, ligne - 1, 3, 2, 2);

    auto aspects_ = [&] {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        for (int k = 0; k < boutons.size(); ++k)
            Montrer(boutons[k], aspects[k].survole, aspects[k].parDefaut, aspects[k].enfonce);
        GSubClasser envoi;
        envoi.SendMessage(casesACocher[2]->hwnd(), WM_MOUSEHOVER, 0, 0);
        // La moitié basse enfoncée : l'appui annoncé au sous-classeur de la double flèche.
        envoi.SendMessage(doubles[2]->hwnd(), WM_LBUTTONDOWN, 1, GSubClasser::MergeHiLo(12, 7));
    };
    fenetre.show();
    // Aucun contrôle n'a le focus : chacun garde l'aspect qu'on lui donne.
    aspects_();

    if (capture.isEmpty()) return app.exec();
    QTimer::singleShot(50, &app, [&] {
        aspects_();
        if (!fenetre.grab().save(capture)) {
            std::fprintf(stderr, "galerie : impossible d'écrire « %s »\n", qPrintable(capture));
            app.exit(1);
            return;
        }
        // La feuille de propriétés d'une zone de saisie, comme l'ouvre un double clic.
        const QFileInfo info(capture);
        const QString seconde = info.path() + QLatin1Char('/') + info.completeBaseName() +
                                QStringLiteral("-proprietes.") + info.suffix();
        auto* zone = zones->findChild<GTextBox*>();
        auto* feuille = new FeuilleProprietes({zone}, &fenetre);
        feuille->setAttribute(Qt::WA_DeleteOnClose);
        feuille->show();
        QTimer::singleShot(50, &app, [&app, feuille, seconde] {
            if (!feuille->grab().save(seconde)) {
                std::fprintf(stderr, "galerie : impossible d'écrire « %s »\n", qPrintable(seconde));
                app.exit(1);
                return;
            }
            app.quit();
        });
    });
    return app.exec();
}
