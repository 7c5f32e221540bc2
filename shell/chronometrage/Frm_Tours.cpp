#include "shell/chronometrage/Frm_Tours.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Geometrie.h"
#include "timing/Nombres.h"
#include "timing/Programme.h"
#include <QEvent>
#include <QLabel>

namespace {

const QString NomTours = QStringLiteral("Frm_Tours");
constexpr double HauteurTours = 2625, LargeurTours = 6450;

} // namespace

Frm_Tours::Frm_Tours(QWidget* fenetreChronometrage) : QWidget(fenetreChronometrage, Qt::Dialog) {
    setObjectName(NomTours);
    setWindowTitle(QStringLiteral("Ajustement du nombre de tours"));
    setAttribute(Qt::WA_QuitOnClose, false);

    L_LiDossard = Etiquette(QStringLiteral("L_LiDossard"), QStringLiteral("Dossard"), this);
    Placer(L_LiDossard, 120, 120, 960, 255);
    L_Dossard = Etiquette(QStringLiteral("L_Dossard"), QString(), this);
    Placer(L_Dossard, 120, 420, 960, 375);
    L_liNomcoureur =
        Etiquette(QStringLiteral("L_liNomcoureur"), QStringLiteral("Nom du coureur"), this);
    Placer(L_liNomcoureur, 1200, 120, 3240, 255);
    L_NomCoureur = Etiquette(QStringLiteral("L_NomCoureur"), QString(), this);
    Placer(L_NomCoureur, 1200, 420, 3240, 375);
    L_liTours = Etiquette(QStringLiteral("L_liTours"), QStringLiteral("Tours"), this);
    Placer(L_liTours, 4560, 120, 1620, 255);
    L_Tours = Etiquette(QStringLiteral("L_Tours"), QString(), this);
    Placer(L_Tours, 4560, 420, 660, 375);

    Bt_Moins1 = Bouton(QStringLiteral("Bt_Moins1"), QStringLiteral("-"), 5280, 420, 420, 375);
    Bt_Plus1 = Bouton(QStringLiteral("Bt_Plus1"), QStringLiteral("+"), 5760, 420, 420, 375);
    Bt_Moins =
        Bouton(QStringLiteral("Bt_Moins"), QStringLiteral("- un tours"), 120, 960, 1980, 450);
    Bt_Plus = Bouton(QStringLiteral("Bt_Plus"), QStringLiteral("+ un tours"), 2220, 960, 1980, 450);
    Bt_Ok = Bouton(QStringLiteral("Bt_Ok"), QStringLiteral("Ok"), 4320, 960, 1860, 450);
    Bt_Abandon =
        Bouton(QStringLiteral("Bt_Abandon"), QStringLiteral("Abandon"), 120, 1530, 1980, 450);
    Bt_MiseHorsCourse = Bouton(QStringLiteral("Bt_MiseHorsCourse"),
                               QStringLiteral("Mise Hors Course"), 2220, 1530, 1980, 450);
    Bt_Fermer =
        Bouton(QStringLiteral("Bt_Fermer"), QStringLiteral("Annuler"), 4320, 1530, 1860, 450);

    const std::pair<QWidget*, void (Frm_Tours::*)()> clics[] = {
        {Bt_Plus1, &Frm_Tours::Bt_Plus1_Click},
        {Bt_Moins1, &Frm_Tours::Bt_Moins1_Click},
        {Bt_Plus, &Frm_Tours::Bt_Plus_Click},
        {Bt_Moins, &Frm_Tours::Bt_Moins_Click},
        {Bt_Ok, &Frm_Tours::Bt_Ok_Click},
        {Bt_Abandon, &Frm_Tours::Bt_Abandon_Click},
        {Bt_MiseHorsCourse, &Frm_Tours::Bt_MiseHorsCourse_Click},
        {Bt_Fermer, &Frm_Tours::Bt_Fermer_Click},
    };
    for (const auto& [bouton, clic] : clics)
        if (bouton) ConnecterClic(bouton, [this, clic] { (this->*clic)(); });

    Form_Load(fenetreChronometrage);
}

Frm_Tours::~Frm_Tours() {
    DetruireControles(this);
}

QWidget* Frm_Tours::Bouton(const QString& nom, const QString& legende, double gauche, double haut,
                           double largeur, double hauteur) {
    QWidget* b = CreerBoutonCommande(this, nom, legende);
    if (!b) return nullptr;
    Placer(b, gauche, haut, largeur, hauteur);
    return b;
}

void Frm_Tours::Form_Load(QWidget* fenetreChronometrage) {
    // Taille extérieure : corrigée du cadre à l'affichage.
    resize(EnPixels(LargeurTours), EnPixels(HauteurTours));
    if (!fenetreChronometrage) return;
    const QRect c = fenetreChronometrage->frameGeometry();
    const double haut =
        EnTwips(c.y()) + ArrondiBancaire((EnTwips(c.height()) - HauteurTours) / 2, 0);
    const double gauche =
        EnTwips(c.x()) + ArrondiBancaire((EnTwips(c.width()) - LargeurTours) / 2, 0);
    move(EnPixels(gauche), EnPixels(haut));
}

void Frm_Tours::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Le cadre n'est connu qu'une fois la fenêtre montrée.
    if (!m_tailleExterieure) {
        m_tailleExterieure = true;
        AjusterTailleExterieure(this, LargeurTours, HauteurTours);
    }
}

void Frm_Tours::Terminer(const QString& resultat) {
    programme().ResultatTours = resultat;
    close();
}

void Frm_Tours::Bt_Plus1_Click() {
    L_Tours->setText(NombreEnTexte(LectureSouple(L_Tours->text()) + 1));
}

void Frm_Tours::Bt_Moins1_Click() {
    const double tours = LectureSouple(L_Tours->text()) - 1;
    L_Tours->setText(tours < 0 ? QStringLiteral("0") : NombreEnTexte(tours));
}

void Frm_Tours::Bt_Plus_Click() {
    Bt_Plus1_Click();
    Terminer(L_Tours->text());
}

void Frm_Tours::Bt_Moins_Click() {
    Bt_Moins1_Click();
    Terminer(L_Tours->text());
}

void Frm_Tours::Bt_Ok_Click() {
    Terminer(L_Tours->text());
}

void Frm_Tours::Bt_Abandon_Click() {
    Terminer(QStringLiteral("Abandon"));
}

void Frm_Tours::Bt_MiseHorsCourse_Click() {
    Terminer(QStringLiteral("Hors Course"));
}

void Frm_Tours::Bt_Fermer_Click() {
    Terminer(QString());
}
