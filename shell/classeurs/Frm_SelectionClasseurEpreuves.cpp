#include "shell/classeurs/Frm_SelectionClasseurEpreuves.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "shell/BarreBoutons.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Geometrie.h"
#include "shell/classeurs/CheminsClasseurs.h"
#include "timing/Programme.h"
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <cmath>
#include <exception>

namespace {

const QString NomFenetre = QStringLiteral("Frm_SelectionClasseurEpreuves");
constexpr double Hauteur = 5360, Largeur = 8950;
const QString TitreChoix = QStringLiteral("Sélection du fichier du classeur de la 1ère course");
const QString FiltreClasseur = QStringLiteral("Fichier Excel (*.xls)|*.xls");

} // namespace

Frm_SelectionClasseurEpreuves::Frm_SelectionClasseurEpreuves(QWidget* parent) : QDialog(parent) {
    setObjectName(NomFenetre);
    setWindowTitle(QStringLiteral("Sélection des classeurs de épreuves simultanées"));
    setAttribute(Qt::WA_QuitOnClose, false);

    F_ListeCourse = new QGroupBox(QStringLiteral("Classeurs des courses"), this);
    F_ListeCourse->setObjectName(QStringLiteral("F_ListeCourse"));
    Placer(F_ListeCourse, 120, 60, 8710, 4680);
    const QString titres[] = {QString(), QStringLiteral("1ère course"),
                              QStringLiteral("2ème course"), QStringLiteral("3ème course"),
                              QStringLiteral("4ème course")};
    for (int k = 1; k <= 4; ++k) {
        const size_t i = size_t(k);
        F_Course[i] = new QGroupBox(titres[k], F_ListeCourse);
        F_Course[i]->setObjectName(k == 1 ? QStringLiteral("Frame1")
                                          : QStringLiteral("F_Course%1").arg(k));
        Placer(F_Course[i], 120, 300 + (k - 1) * 1080, 8470, 1020);

        L_Classeur[i] = new QLabel(QStringLiteral("Classeur Excel"), F_Course[i]);
        L_Classeur[i]->setObjectName(QStringLiteral("L_Classeur%1").arg(k));
        Placer(L_Classeur[i], 120, 450, 1320, 255);

        T_Classeur[i] = new QLineEdit(F_Course[i]);
        T_Classeur[i]->setObjectName(QStringLiteral("T_Classeur%1").arg(k));
        Placer(T_Classeur[i], 1440, 390, 6300, 345);
        // Un texte tapé est rangé quand l'opérateur quitte le champ (ou valide) : rangé à chaque
        // touche, un premier champ qui finit par "/" en cours de frappe prendrait le chemin du
        // suivant sous ses doigts.
        connect(T_Classeur[i], &QLineEdit::editingFinished, this, [this] { RangerChamps(); });

        Parcourir[i] = new QToolButton(F_Course[i]);
        Parcourir[i]->setObjectName(QStringLiteral("Parcourir%1").arg(k));
        Parcourir[i]->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        Parcourir[i]->setToolTip(QStringLiteral("Parcourir"));
        Parcourir[i]->setCursor(Qt::PointingHandCursor);
        Placer(Parcourir[i], 7860, 360, 450, 405);
        connect(Parcourir[i], &QToolButton::clicked, this, [this, k] {
            ExecuterClic(QStringLiteral("Sélection des classeurs"), [&] { Parcourir_Click(k); });
        });
    }
}

Frm_SelectionClasseurEpreuves::~Frm_SelectionClasseurEpreuves() {
    DetruireControles(this);
}

void Frm_SelectionClasseurEpreuves::setVisible(bool visible) {
    if (visible && !m_charge) Form_Load();
    QDialog::setVisible(visible);
}

void Frm_SelectionClasseurEpreuves::Form_Load() {
    m_charge = true;
    Base1 = {};
    for (int k = 1; k <= 4; ++k) {
        const QString& chemin = programme().CheminClasseur[size_t(k)];
        PoserChemin(k, chemin.isEmpty() ? LecteurProgramme : chemin);
    }
    resize(EnPixels(Largeur), EnPixels(Hauteur));
    move(static_cast<int>(std::lround(EnPixels((LargeurEcranTwips() - Largeur) / 2))),
         static_cast<int>(std::lround(EnPixels((HauteurEcranTwips() - Hauteur) / 2))));
    PlacerBoutons(0x10000002, Orientation::Horizontale, this, 2);
}

void Frm_SelectionClasseurEpreuves::done(int resultat) {
    // Fermée, elle est déchargée : la prochaine ouverture repart des chemins du programme.
    m_charge = false;
    QDialog::done(resultat);
}

void Frm_SelectionClasseurEpreuves::PoserChemin(int k, const QString& texte) {
    T_Classeur[size_t(k)]->setText(texte);
    RangerChamps();
}

void Frm_SelectionClasseurEpreuves::RangerChamps() {
    ChampsClasseurs t;
    for (size_t k = 1; k <= 4; ++k)
        t[k] = T_Classeur[k]->text();
    RangerChemins(t);
    for (size_t k = 1; k <= 4; ++k)
        if (T_Classeur[k]->text() != t[k]) {
            const QSignalBlocker bloque(T_Classeur[k]);
            T_Classeur[k]->setText(t[k]);
        }
}

void Frm_SelectionClasseurEpreuves::Parcourir_Click(int k) {
    if (k < 1 || k > 4) return;
    Base1.Tag.clear();
    const QString nom =
        ChoisirFichier(TitreChoix, Base1.Tag.trimmed(), FiltreClasseur, this, Base1);
    // Boîte annulée (ou en panne, déjà dit) : le champ garde le chemin qu'il avait.
    if (nom.isEmpty()) return;
    Base1.Text = nom;
    PoserChemin(k, Base1.Tag.trimmed() + Base1.Text);
}

void Frm_SelectionClasseurEpreuves::cmdBouton_Click(int Index) {
    QWidget* bouton = cmdBouton(this, Index);
    if (!bouton) return;
    const QString code = bouton->property(ProprieteBarre::Tag).toString();
    const QString legende = Legende(bouton);
    if (legende == u"Annuler" || code == u"A1") {
        reject();
    } else if (legende == u"OK" || code == u"O0") {
        // Un texte tapé dans le champ qui a encore le focus n'a pas encore été rangé.
        RangerChamps();
        Programme& p = programme();
        for (size_t k = 1; k <= 4; ++k)
            p.NomCourse[k] = ExtraireNomCourse(T_Classeur[k]->text());
        for (size_t k = 1; k <= 4; ++k)
            p.CheminClasseur[k] = T_Classeur[k]->text();
        accept();
    }
}
