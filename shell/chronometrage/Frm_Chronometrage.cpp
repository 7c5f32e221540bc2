#include "shell/chronometrage/Frm_Chronometrage.h"
#include "base/Couleurs.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "publication/CodeQr.h"
#include "publication/Publication.h"
#include "publication/ResultatsPdf.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/Cycle.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Geometrie.h"
#include "shell/MesurePolice.h"
#include "shell/chronometrage/Correction.h"
#include "shell/chronometrage/VueGrille.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>

namespace {

const QString NomFenetre = QStringLiteral("Frm_Chronometrage");
const QString NomTitre = QStringLiteral("Chronométrage");

// Titre, valeur et forme la plus large d'un champ de la course, dans l'ordre du panneau.
struct ChampAffiche {
    const char* nom;
    const char16_t* titre;
    Champ Course::*champ;
    const char16_t* modele;
};
const ChampAffiche ChampsAffiches[] = {
    {"L_NbrTours", u"A faire", &Course::L_NbrTours, u"9999"},
    {"L_Toursfait", u"Reste", &Course::L_Toursfait, u"-9999,5"},
    {"L_HeureDebut", u"Début", &Course::L_HeureDebut, u"00:00:00"},
    {"L_Duree", u"Durée", &Course::L_Duree, u"00:00:00,000"},
    {"L_Meilleur", u"Meilleur", &Course::L_Meilleur, u"00:00:00,000"},
    {"L_MinimumA", u"Minimum", &Course::L_MinimumA, u"00:00:00"},
    {"L_MinimumB", u"Minimum", &Course::L_MinimumB, u"00:00:00"},
    {"L_Ecart", u"Temp tour", &Course::L_Ecart, u"00:00:00"},
};

// Les champs des circuits, dans le cadre "Tours" (deux lignes : circuit 1, circuit 2). Ils n'ont
// pas de titre : leur légende avant le chargement le redit en info-bulle.
struct ChampCircuit {
    const char* nom;
    Champ Course::*champ;
    int ligne, colonne;
    const char16_t* bulle;
};
const ChampCircuit ChampsCircuits[] = {
    {"L_NbrTourCircuitA_", &Course::L_NbrTourCircuitA, 0, 0, u"Nombre de tours circuit1"},
    {"L_TailleCircuitA_", &Course::L_TailleCircuitA, 0, 1, u"Taille du tours circuit1"},
    {"L_NbrTourCircuitB_", &Course::L_NbrTourCircuitB, 1, 0, u"Nombre de tours circuit2"},
    {"L_TailleCircuitB_", &Course::L_TailleCircuitB, 1, 1, u"Taille du tours circuit2"},
};

// La forme la plus large d'un nombre de tours ou d'une longueur de tour de circuit.
const QString ModeleCircuit = QStringLiteral("99999,999");

QLabel* CreerValeur(QWidget* parent, const QString& nom) {
    auto* valeur = new QLabel(parent);
    valeur->setObjectName(nom);
    valeur->setFrameShape(QFrame::Panel);
    valeur->setFrameShadow(QFrame::Sunken);
    return valeur;
}

struct BoutonPanneau {
    const char* nom;
    Bouton Course::*bouton;
};
const BoutonPanneau BoutonsPanneau[] = {
    {"Bt_Depart_Arret", &Course::Bt_Depart_Arret},
    {"Bt_Suspendre", &Course::Bt_Suspendre},
    {"Bt_Reinitialisation", &Course::Bt_Reinitialisation},
    {"Bt_Importation", &Course::Bt_Importation},
    {"Bt_Exportation", &Course::Bt_Exportation},
    {"Bt_Recuperation", &Course::Bt_Recuperation},
};

} // namespace

// Le cadre de progression partagé par les quatre courses, avec la barre de Kelmor.
class Frm_Chronometrage::Cadre : public CadreProgression {
public:
    explicit Cadre(Frm_Chronometrage* fenetre) : m_fenetre(fenetre) {
        F_ProgressBar = new QGroupBox(fenetre);
        F_ProgressBar->setObjectName(QStringLiteral("F_ProgressBar"));
        F_ProgressBar->hide();
        ProgressBar1 = CreerControle(Kelmor::Identifiant::GProgressBar, F_ProgressBar,
                                     {{Kelmor::Propriete::UseGradientColors, true}});
        if (ProgressBar1) ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    }
    void afficherCadre(const QString& legende) override {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        F_ProgressBar->setTitle(legende);
        const double largeur = 8760;
        Placer(F_ProgressBar, (EnTwips(m_fenetre->width()) - largeur) / 2, 2540, largeur, 700);
        Placer(ProgressBar1, 120, 280, largeur - 240, 300);
        F_ProgressBar->show();
        F_ProgressBar->raise();
    }
    void masquerCadre() override {
        F_ProgressBar->hide();
        QApplication::restoreOverrideCursor();
    }
    void setVisible(bool v) override { poser("Visible", v); }
    void setMin(int v) override { poser("Min", float(v)); }
    void setMax(int v) override { poser("Max", float(v)); }
    void setValue(int v) override { poser("Value", float(v)); }
    int Value() const override {
        return ProgressBar1 ? int(ProgressBar1->property(Kelmor::Propriete::Value).toFloat()) : 0;
    }

    QGroupBox* F_ProgressBar = nullptr;
    QWidget* ProgressBar1 = nullptr;

private:
    void poser(const char* nom, const QVariant& v) {
        if (ProgressBar1) ProgressBar1->setProperty(nom, v);
    }
    Frm_Chronometrage* m_fenetre;
};

Frm_Chronometrage::Frm_Chronometrage(QWidget* parent) : QWidget(parent) {
    setObjectName(NomFenetre);
    setWindowTitle(QStringLiteral("Chronométrage"));
    setAttribute(Qt::WA_QuitOnClose, false);

    m_fCourse = new QGroupBox(QStringLiteral("Courses en cours"), this);
    m_fCourse->setObjectName(QStringLiteral("F_Course"));
    for (int n = 1; n <= 4; ++n) {
        QWidget* b = creerBouton(m_fCourse, QStringLiteral("Bt_Course%1").arg(n),
                                 QStringLiteral("Pas de course"));
        m_panneaux[size_t(n - 1)].Bt_Course = b;
        Placer(b, 120 + (n - 1) * 2040, 280, 1935, 420);
        ConnecterClic(b, [this, n] {
            MarquerBoutonCourse(QString::number(n));
            AfficherCadreCourse(QString::number(n));
        });
    }
    m_btActualisation =
        creerBouton(m_fCourse, QStringLiteral("Bt_Actualisation"), QStringLiteral("Actualisation"));
    Placer(m_btActualisation, 120 + 4 * 2040, 280, 1935, 420);
    ConnecterClic(m_btActualisation, [] {
        ExecuterClic(QStringLiteral("Chronométrage"), [] { controleCourses().Actualisation(); });
    });
    m_titreHeure = new QLabel(QStringLiteral("Heure courante"), m_fCourse);
    m_titreHeure->setObjectName(QStringLiteral("L_HeureCourante"));
    Placer(m_titreHeure, 120 + 5 * 2040, 230, 1400, 240);
    m_heureFin = new QLabel(QStringLiteral("00:00:00"), m_fCourse);
    m_heureFin->setObjectName(QStringLiteral("L_HeureFin"));
    Placer(m_heureFin, 120 + 5 * 2040, 470, 1400, 240);
    Placer(m_fCourse, 0, 0, 120 + 5 * 2040 + 1500, 800);
    // L'adresse des pages des résultats et son code QR, à montrer aux spectateurs : un téléphone
    // qui le vise ouvre la page.
    m_bandeauPublication = new QWidget(m_fCourse);
    m_bandeauPublication->setObjectName(QStringLiteral("F_Publication"));
    auto* ligne = new QHBoxLayout(m_bandeauPublication);
    ligne->setContentsMargins(0, 0, 0, 0);
    m_codeQr = new QLabel(m_bandeauPublication);
    m_codeQr->setObjectName(QStringLiteral("Img_CodeQr"));
    m_adressePublication = new QLabel(m_bandeauPublication);
    m_adressePublication->setObjectName(QStringLiteral("L_AdressePublication"));
    m_adressePublication->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ligne->addWidget(m_codeQr);
    ligne->addWidget(m_adressePublication);
    m_bandeauPublication->hide();

    m_cadre = std::make_unique<Cadre>(this);
    m_cycle = new Cycle(controleCourses(), *m_cadre, this);
    connect(m_cycle, &Cycle::heureFinChangee, m_heureFin, &QLabel::setText);

    for (int n = 1; n <= 4; ++n)
        creerPanneau(n);
    m_cadre->F_ProgressBar->raise();

    // La dernière autre fenêtre active (aucune : un autre programme) dit d'où l'on revient.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (!w || w != windowHandle()) m_fenetrePrecedente = w;
    });
}

Frm_Chronometrage::~Frm_Chronometrage() {
    if (m_publication) m_publication->quandChange(nullptr);
    if (QApplication::overrideCursor() && m_cadre && m_cadre->F_ProgressBar->isVisible())
        QApplication::restoreOverrideCursor();
    DetruireControles(this);
}

CadreProgression& Frm_Chronometrage::cadre() {
    return *m_cadre;
}

QWidget* Frm_Chronometrage::creerBouton(QWidget* parent, const QString& nom,
                                        const QString& legende) {
    if (QWidget* b = CreerBoutonCommande(parent, nom, legende)) return b;
    // Kelmor absent : le panneau reste utilisable par programme.
    auto* b = new QWidget(parent);
    b->setObjectName(nom);
    FixerLegende(b, legende);
    return b;
}

void Frm_Chronometrage::creerPanneau(int n) {
    Panneau& p = m_panneaux[size_t(n - 1)];
    Course& course = programme().course(n);
    p.F_Course = new QGroupBox(course.F_Course.Caption, this);
    p.F_Course->setObjectName(QStringLiteral("F_Course%1").arg(n));
    p.F_Tours = new QGroupBox(QStringLiteral("Panneau de commande"), p.F_Course);
    p.F_Tours->setObjectName(QStringLiteral("F_Tours%1").arg(n));

    auto* disposition = new QGridLayout(p.F_Tours);
    disposition->setContentsMargins(6, 4, 6, 4);
    disposition->setHorizontalSpacing(8);
    disposition->setVerticalSpacing(2);
    int colonne = 0;
    for (const ChampAffiche& c : ChampsAffiches) {
        const QString nom = QString::fromLatin1(c.nom) + QString::number(n);
        // Les deux minimums partagent une place : un seul est visible.
        const bool minimumB = QByteArray(c.nom) == "L_MinimumB";
        const int col = minimumB ? colonne - 1 : colonne;
        if (!minimumB) {
            auto* titre = new QLabel(QString::fromUtf16(c.titre), p.F_Tours);
            disposition->addWidget(titre, 0, col);
        }
        QLabel* valeur = CreerValeur(p.F_Tours, nom);
        // La place de la forme la plus large : le panneau ne bouge pas quand un temps s'allonge.
        const int marges = 2 * valeur->frameWidth() + 2 * valeur->margin() + 4;
        valeur->setMinimumWidth(LargeurModele(valeur->fontMetrics(), QString::fromUtf16(c.modele)) +
                                marges);
        disposition->addWidget(valeur, 1, col);
        p.etiquettes[QString::fromLatin1(c.nom)] = valeur;
        if (!minimumB) ++colonne;
    }
    auto* boutons = new QHBoxLayout;
    boutons->setSpacing(8);
    for (const BoutonPanneau& b : BoutonsPanneau) {
        const QString nom = QString::fromLatin1(b.nom);
        QWidget* w = creerBouton(p.F_Tours, nom + QString::number(n), (course.*b.bouton).Caption);
        w->setMinimumSize(EnPixels(1200), EnPixels(400));
        boutons->addWidget(w);
        p.boutons[nom] = w;
    }
    disposition->addLayout(boutons, 2, 0, 1, colonne);

    // La règle d'arrivée (modifiable avant le départ) et son annonce, sur une ligne à elles qui
    // ne change la largeur d'aucune colonne du panneau.
    auto* arrivee = new QHBoxLayout;
    arrivee->setSpacing(8);
    arrivee->addWidget(new QLabel(QStringLiteral("Arrivée"), p.F_Tours));
    p.regle = new QComboBox(p.F_Tours);
    p.regle->setObjectName(QStringLiteral("Cb_Regle%1").arg(n));
    p.regle->setEditable(true);
    p.regle->setInsertPolicy(QComboBox::NoInsert);
    p.regle->addItems({QStringLiteral("Tours"), QStringLiteral("Drapeau"),
                       QStringLiteral("Temps 00:45:00"),
                       QStringLiteral("Temps 00:45:00 + 1 tour")});
    p.regle->setToolTip(QStringLiteral("Règle d'arrivée : Tours, Drapeau, « Temps hh:mm:ss » ou "
                                       "« Temps hh:mm:ss + N tours » (avant le départ)"));
    p.regle->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    arrivee->addWidget(p.regle);
    p.arrivee = CreerValeur(p.F_Tours, QStringLiteral("L_Arrivee%1").arg(n));
    p.arrivee->setToolTip(QStringLiteral("Annonce de l'arrivée : temps restant, tours du meneur, "
                                         "« Dernier tour », drapeau"));
    // Sa place ne suit pas son texte : les boutons du panneau ne bougent pas quand l'annonce
    // change.
    p.arrivee->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    arrivee->addWidget(p.arrivee, 1);
    disposition->addLayout(arrivee, 3, 0, 1, colonne);
    p.etiquettes[QStringLiteral("L_Arrivee")] = p.arrivee;
    connect(p.regle, &QComboBox::activated, this, [this, n] { changerRegle(n); });
    connect(p.regle->lineEdit(), &QLineEdit::editingFinished, this, [this, n] { changerRegle(n); });

    p.F_Tours_ = new QGroupBox(course.F_Tours.Caption, p.F_Tours);
    p.F_Tours_->setObjectName(QStringLiteral("F_Tours_%1").arg(n));
    auto* circuits = new QGridLayout(p.F_Tours_);
    circuits->setContentsMargins(6, 2, 6, 4);
    circuits->setHorizontalSpacing(8);
    circuits->setVerticalSpacing(2);
    for (const ChampCircuit& c : ChampsCircuits) {
        QLabel* valeur = CreerValeur(p.F_Tours_, QString::fromLatin1(c.nom) + QString::number(n));
        valeur->setToolTip(QString::fromUtf16(c.bulle));
        // Largeur fixe : le panneau a la même disposition, ses boutons la même place, que la course
        // soit chargée ou non (avant le chargement, ces champs portent leur longue légende).
        const int marges = 2 * valeur->frameWidth() + 2 * valeur->margin() + 4;
        valeur->setFixedWidth(LargeurModele(valeur->fontMetrics(), ModeleCircuit) + marges);
        circuits->addWidget(valeur, c.ligne, c.colonne);
        p.etiquettes[QString::fromLatin1(c.nom)] = valeur;
    }
    disposition->addWidget(p.F_Tours_, 0, colonne, 4, 1);

    const auto connecter = [&](const char* nom, std::function<void(Course&)> action) {
        ConnecterClic(p.boutons[QString::fromLatin1(nom)], [n, action] {
            ExecuterClic(QStringLiteral("Chronométrage"), [&] { action(programme().course(n)); });
        });
    };
    p.F_Tours->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.F_Tours, &QWidget::customContextMenuRequested, this, [this, n, &p](const QPoint& o) {
        QMenu* menu = menuPanneau(n);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(p.F_Tours->mapToGlobal(o));
    });

    connecter("Bt_Depart_Arret", [this](Course& c) { controleCourses().DepartArret(c, *m_cadre); });
    connecter("Bt_Suspendre",
              [this](Course& c) { controleCourses().SuspendreReprendre(c, *m_cadre); });
    connecter("Bt_Reinitialisation", [](Course& c) { controleCourses().RemiseAZero(c); });
    connecter("Bt_Importation",
              [this](Course& c) { controleCourses().ImporterCourse(c, *m_cadre); });
    connecter("Bt_Exportation",
              [this](Course& c) { controleCourses().ExporterCourse(c, *m_cadre, QString()); });
    connecter("Bt_Recuperation",
              [this](Course& c) { controleCourses().RecupererCourse(c, *m_cadre, QString()); });

    p.grille = new VueGrille(course.MSFlexGrid, p.F_Course);
    p.grille->setObjectName(QStringLiteral("MSFlexGrid%1").arg(n));
    p.grille->etatLigne = [n](int ligne) {
        const Course& c = programme().course(n);
        VueGrille::EtatLigne e;
        e.arrive = c.arrive(ligne);
        const QString& code = c.MSFlexGrid.TextMatrix(ligne, 2);
        if (!code.isEmpty())
            for (const PassageGarde& g : c.Arrivee.gardes)
                if (g.code == code) e.apresArrivee << TexteTempsDeCourse(g.tempsMs);
        return e;
    };
    p.grille->surPression = [n](int bouton, int ligne) {
        MSFlexGrid_MouseDown(programme().course(n), bouton, ligne);
    };
    p.grille->surClic = [this, n](int bouton, int ligne) {
        ExecuterClic(QStringLiteral("Chronométrage"),
                     [&] { MSFlexGrid_MouseUp(programme().course(n), bouton, ligne, this); });
    };
    connect(&course, &Course::modifie, this, [this, n] { afficherCourse(n); });
    afficherCourse(n);
}

QMenu* Frm_Chronometrage::menuPanneau(int n) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuPanneau%1").arg(n));
    // Un drapeau tombé à tort (mauvais meneur, mauvaise règle) : les passages gardés comptent de
    // nouveau.
    QAction* annuler = menu->addAction(QStringLiteral("Annuler le drapeau"));
    annuler->setObjectName(QStringLiteral("AnnulerDrapeau"));
    annuler->setEnabled(programme().course(n).Arrivee.drapeau.has_value());
    connect(annuler, &QAction::triggered, this, [this, n] {
        ExecuterClic(QStringLiteral("Chronométrage"),
                     [&] { controleCourses().AnnulerDrapeau(programme().course(n), *m_cadre); });
    });
    menu->addSeparator();
    QAction* pdf = menu->addAction(QStringLiteral("Résultats de la course en PDF"));
    pdf->setEnabled(!programme().CheminClasseur[size_t(n)].isEmpty());
    connect(pdf, &QAction::triggered, this, [this, n] {
        ExecuterClic(QStringLiteral("Chronométrage"), [this, n] {
            QString chemin;
            // En publication, le code QR de la page de la course sur la feuille.
            const QString adresse =
                m_publication && m_publication->enService()
                    ? m_publication->adresse() + QStringLiteral("course/%1").arg(n)
                    : QString();
            const QString echec = ResultatsPdfDeLaCourse(
                programme(), n, QDateTime::currentDateTime(), chemin, adresse);
            if (echec.isEmpty())
                AfficherMessage(NomTitre, Boutons::Ok | Boutons::Information,
                                QStringLiteral("Résultats enregistrés dans %1").arg(chemin));
            else
                AfficherMessage(NomTitre, Boutons::Ok | Boutons::Exclamation, echec);
        });
    });
    if (!m_publication) return menu;
    menu->addSeparator();
    QAction* reseau = menu->addAction(QStringLiteral("Publier les résultats sur le réseau"));
    reseau->setCheckable(true);
    reseau->setChecked(m_publication->enService());
    connect(reseau, &QAction::triggered, this, [this](bool publier) {
        ExecuterClic(QStringLiteral("Chronométrage"), [this, publier] {
            if (!publier) {
                m_publication->arreter();
                return;
            }
            const QString echec = m_publication->demarrer();
            if (echec.isEmpty())
                AfficherMessage(NomTitre, Boutons::Ok | Boutons::Information,
                                QStringLiteral("Les résultats sont publiés à l'adresse %1")
                                    .arg(m_publication->adresse()));
            else
                AfficherMessage(NomTitre, Boutons::Ok | Boutons::Exclamation, echec);
        });
    });
    if (m_publication->enService()) {
        QAction* adresse = menu->addAction(
            QStringLiteral("Adresse des lecteurs : %1").arg(m_publication->adresse()));
        adresse->setEnabled(false);
    }
    return menu;
}

QWidget* Frm_Chronometrage::bouton(int n, const QString& nom) const {
    const auto& b = m_panneaux[size_t(n - 1)].boutons;
    const auto it = b.find(nom);
    return it == b.end() ? nullptr : it->second;
}

QLabel* Frm_Chronometrage::etiquette(int n, const QString& nom) const {
    const auto& e = m_panneaux[size_t(n - 1)].etiquettes;
    const auto it = e.find(nom);
    return it == e.end() ? nullptr : it->second;
}

void Frm_Chronometrage::afficherCourse(int n) {
    Panneau& p = m_panneaux[size_t(n - 1)];
    Course& course = programme().course(n);
    for (const ChampAffiche& c : ChampsAffiches) {
        QLabel* l = p.etiquettes[QString::fromLatin1(c.nom)];
        const Champ& champ = course.*c.champ;
        l->setText(champ.Caption);
        l->setVisible(champ.Visible);
        l->setToolTip(champ.ToolTipText);
    }
    for (const ChampCircuit& c : ChampsCircuits) {
        // Un texte plus large que sa place est abrégé ; l'info-bulle le donne entier.
        QLabel* l = p.etiquettes[QString::fromLatin1(c.nom)];
        const QString& texte = (course.*c.champ).Caption;
        const int place = l->width() - 2 * l->frameWidth() - 2 * l->margin() - 4;
        const QString abrege = l->fontMetrics().elidedText(texte, Qt::ElideRight, place);
        l->setText(abrege);
        const QString bulle = QString::fromUtf16(c.bulle);
        l->setToolTip(abrege == texte || texte == bulle ? bulle
                                                        : bulle + QStringLiteral(" : ") + texte);
    }
    for (const BoutonPanneau& b : BoutonsPanneau) {
        QWidget* w = p.boutons[QString::fromLatin1(b.nom)];
        const Bouton& etat = course.*b.bouton;
        FixerLegende(w, etat.Caption);
        // La couleur d'abord : la légende d'un bouton inactif se choisit lisible sur elle.
        if (etat.BackColor != 0)
            w->setProperty(Kelmor::Propriete::BackColor,
                           QVariant::fromValue(quint32(etat.BackColor)));
        FixerActif(w, etat.Enabled);
    }
    // La règle se choisit avant le départ ; pendant la saisie, le texte de l'opérateur reste.
    p.regle->setEnabled(course.regleModifiable());
    if (!p.regle->lineEdit()->hasFocus()) p.regle->setEditText(course.Regle.texte());
    p.arrivee->setText(course.L_Arrivee.Caption);
    // "Dernier tour" en rouge, le drapeau tombé en vert : l'opérateur le voit de loin.
    const AnnonceArrivee& a = course.Annonce;
    p.arrivee->setStyleSheet(a.drapeau       ? QStringLiteral("color: #006400")
                             : a.dernierTour ? QStringLiteral("color: #c00000; font-weight: bold")
                                             : QString());
    // Un champ des circuits plus long que sa place (chargement) : seul ce panneau est replacé.
    if (m_charge && p.F_Tours->sizeHint().width() > p.F_Tours->width()) placerPanneau(n);
}

void Frm_Chronometrage::changerRegle(int n) {
    Panneau& p = m_panneaux[size_t(n - 1)];
    Course& course = programme().course(n);
    const QString texte = p.regle->currentText().trimmed();
    if (texte == course.Regle.texte()) return;
    const std::optional<RegleArrivee> lue = RegleArrivee::lire(texte);
    if (!lue) {
        p.regle->setEditText(course.Regle.texte());
        AfficherMessage(QStringLiteral("Règle d'arrivée"), Boutons::Ok | Boutons::Exclamation,
                        QStringLiteral("« %1 » n'est pas une règle d'arrivée : Tours, Drapeau, "
                                       "« Temps 00:45:00 » ou « Temps 00:45:00 + 1 tour ».")
                            .arg(texte));
        return;
    }
    // Le délai et la clôture du classeur restent.
    RegleArrivee regle = course.Regle;
    regle.genre = lue->genre;
    regle.dureeMs = lue->dureeMs;
    regle.toursApres = lue->toursApres;
    if (!controleCourses().ChangerRegle(course, regle)) {
        p.regle->setEditText(course.Regle.texte());
        AfficherMessage(QStringLiteral("Règle d'arrivée"), Boutons::Ok | Boutons::Information,
                        QStringLiteral("La course %1 est partie : sa règle d'arrivée ne change "
                                       "plus (remise à zéro d'abord).")
                            .arg(n));
    }
}

void Frm_Chronometrage::Form_Load() {
    DisposerFenetre(QStringLiteral("Init"));
    MarquerBoutonCourse(QStringLiteral("1"));
    AfficherCadreCourse(QStringLiteral("1"));
    m_charge = true;
}

void Frm_Chronometrage::Form_Activate() {
    Programme& p = programme();
    p.HeureReferenceDecodeur = QStringLiteral("00:00:00");
    m_cycle->Timer1.start();
}

void Frm_Chronometrage::MarquerBoutonCourse(const QString& n) {
    for (const Panneau& p : m_panneaux)
        p.Bt_Course->setProperty(Kelmor::Propriete::BackColor,
                                 QVariant::fromValue(quint32(CouleurNormale)));
    bool ok = false;
    const int i = n.toInt(&ok);
    if (ok && i >= 1 && i <= 4)
        m_panneaux[size_t(i - 1)].Bt_Course->setProperty(
            "BackColor", QVariant::fromValue(quint32(CouleurSelection)));
}

void Frm_Chronometrage::AfficherCadreCourse(const QString& n) {
    bool ok = false;
    const int i = n.toInt(&ok);
    if (!ok || i < 1 || i > 4) return;
    for (int k = 1; k <= 4; ++k) {
        m_panneaux[size_t(k - 1)].F_Course->setVisible(k == i);
        programme().course(k).F_Course.Visible = k == i;
    }
}

double Frm_Chronometrage::largeurMinimumTwips() const {
    double panneau = 0;
    for (const Panneau& p : m_panneaux)
        panneau = std::max(panneau, EnTwips(p.F_Tours->minimumSizeHint().width()));
    // Le panneau de commande entier dans son cadre de course, et la barre des courses.
    return std::max({9650.0, panneau + 480 + 240 + 120, EnTwips(m_fCourse->width())});
}

void Frm_Chronometrage::DisposerFenetre(const QString& mode) {
    if (isMinimized()) return;
    if (!isMaximized() && !isFullScreen()) {
        if (mode == u"Init") {
            const double largeur = LargeurEcranTwips() - 240, hauteur = HauteurEcranTwips() - 2170;
            if (largeur > 0 && hauteur > 0) {
                resize(EnPixels(std::max(largeur, largeurMinimumTwips())), EnPixels(hauteur));
                move(EnPixels((LargeurEcranTwips() - largeur) / 2), EnPixels(1650));
            }
        } else {
            resize(std::max(width(), EnPixels(largeurMinimumTwips())),
                   std::max(height(), EnPixels(5000)));
        }
    }
    Programme& prog = programme();
    // Chaque bouton de course à la largeur de son nom, 1935 twips au moins.
    double gauche = 120;
    for (int n = 1; n <= 4; ++n) {
        Panneau& p = m_panneaux[size_t(n - 1)];
        const QString& chemin = prog.CheminClasseur[size_t(n)];
        const QString legende =
            chemin.isEmpty() ? QStringLiteral("Pas de course") : prog.NomCourse[size_t(n)];
        FixerLegende(p.Bt_Course, legende);
        p.Bt_Course->setVisible(!chemin.isEmpty());
        const double largeur =
            std::max(1935.0, EnTwips(p.Bt_Course->fontMetrics().horizontalAdvance(legende)) + 300);
        Placer(p.Bt_Course, gauche, 280, largeur, 420);
        gauche += largeur + 105;
    }
    Placer(m_btActualisation, gauche, 280, 1935, 420);
    gauche += 1935 + 105;
    const double heure = std::max(
        1400.0,
        EnTwips(std::max(m_titreHeure->sizeHint().width(),
                         LargeurModele(m_heureFin->fontMetrics(), QStringLiteral("00:00:00")))) +
            60);
    Placer(m_titreHeure, gauche, 230, heure, 240);
    Placer(m_heureFin, gauche, 470, heure, 240);
    double largeurCourses = gauche + heure + 100;
    // En publication, la barre s'agrandit pour un code QR qu'un téléphone lit sur l'écran.
    double hauteurCourses = 800;
    montrerPublication();
    if (!m_bandeauPublication->isHidden()) {
        const QSize voulu = m_bandeauPublication->sizeHint();
        const double hauteurBandeau = EnTwips(voulu.height());
        hauteurCourses = std::max(800.0, hauteurBandeau + 300);
        const double largeurBandeau = EnTwips(voulu.width()) + 60;
        Placer(m_bandeauPublication, largeurCourses, 200, largeurBandeau, hauteurBandeau);
        largeurCourses += largeurBandeau + 100;
    }
    const double largeurFenetre = EnTwips(width());
    Placer(m_fCourse, std::max(0.0, (largeurFenetre - largeurCourses) / 2), 0, largeurCourses,
           hauteurCourses);
    // Le code QR ajouté ne laisse pas la barre dépasser la fenêtre : elle s'élargit (et se
    // redispose).
    if (largeurCourses + 240 > largeurFenetre && !isMaximized() && !isFullScreen())
        resize(EnPixels(largeurCourses + 240), height());
    for (int n = 1; n <= 4; ++n)
        placerPanneau(n);
}

void Frm_Chronometrage::placerPanneau(int n) {
    Panneau& p = m_panneaux[size_t(n - 1)];
    const double largeurFenetre = EnTwips(width()), hauteurFenetre = EnTwips(height());
    const double basCourses = EnTwips(m_fCourse->geometry().bottom() + 1);
    const double largeur = largeurFenetre - 480;
    const double hauteur = hauteurFenetre - basCourses - 240;
    Placer(p.F_Course, 120, basCourses + 120, largeur, hauteur);
    p.F_Course->setTitle(programme().NomCourse[size_t(n)]);
    const QSize voulu = p.F_Tours->sizeHint();
    const double largeurTours = std::min(EnTwips(voulu.width()), largeur - 240);
    const double hauteurTours = EnTwips(voulu.height());
    Placer(p.F_Tours, (largeur - largeurTours) / 2 + 120, 240, largeurTours, hauteurTours);
    Placer(p.grille, 120, hauteurTours + 360, largeur - 240, hauteur - (hauteurTours + 480));
}

void Frm_Chronometrage::setPublication(Publication* p) {
    if (m_publication) m_publication->quandChange(nullptr);
    m_publication = p;
    // Lancée ou arrêtée (par le menu, au démarrage, par la démonstration) : la barre des courses
    // montre ou retire son adresse.
    if (m_publication)
        m_publication->quandChange([this] {
            if (m_charge)
                DisposerFenetre(QString());
            else
                montrerPublication();
        });
    montrerPublication();
}

void Frm_Chronometrage::montrerPublication() {
    if (!m_bandeauPublication) return;
    const QString adresse =
        m_publication && m_publication->enService() ? m_publication->adresse() : QString();
    if (adresse.isEmpty()) {
        m_bandeauPublication->hide();
        m_adressePublication->clear();
        return;
    }
    // L'export en site statique, s'il y en a un : son état sous l'adresse, tenu à jour.
    ExportSite* site = m_publication->exportSite();
    if (site && m_exportSuivi != site) {
        m_exportSuivi = site;
        connect(site, &ExportSite::etatChange, m_adressePublication, [this] {
            if (m_exportSuivi) montrerPublication();
        });
    }
    QString texte = QStringLiteral("Résultats en direct :\n%1").arg(adresse);
    if (site) texte += u'\n' + site->resume();
    // La largeur du plus long état : la barre ne change pas de taille à chaque envoi.
    m_adressePublication->setMinimumWidth(
        site ? m_adressePublication->fontMetrics().horizontalAdvance(
                   QStringLiteral("Envoi du site impossible, nouvel essai dans 300 s"))
             : 0);
    const bool nouvelle = m_codeQr->toolTip() != adresse || m_bandeauPublication->isHidden();
    m_adressePublication->setText(texte);
    if (!nouvelle) return;
    // Trois pixels par module au moins : lisible sur l'écran par un téléphone.
    const int modules = ImageCodeQr(adresse, 1).width();
    m_codeQr->setPixmap(QPixmap::fromImage(
        ImageCodeQr(adresse, std::max(3, EnPixels(1440) / std::max(modules, 1)))));
    m_codeQr->setToolTip(adresse);
    m_bandeauPublication->show();
}

bool Frm_Chronometrage::retourDUneFenetreDuProgramme() const {
    if (!m_fenetrePrecedente) return false;
    // La fenêtre principale reste utilisable pendant le chronométrage, elle n'est pas ouverte
    // par-dessus : en revenir ne redispose rien (la taille choisie par l'opérateur reste).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->windowHandle() == m_fenetrePrecedente)
            return w->objectName().startsWith(QLatin1String("Frm_")) &&
                   w->objectName() != QLatin1String("Frm_Transpondeur");
    return false;
}

void Frm_Chronometrage::disposerApresLeClic(int essais) {
    // Un clic qui rend la fenêtre active ne doit pas voir ses contrôles bouger sous lui (il serait
    // perdu) : la disposition attend que les boutons de la souris soient relâchés (10 s au plus).
    if (QGuiApplication::mouseButtons() != Qt::NoButton && essais < 200) {
        QTimer::singleShot(50, this, [this, essais] { disposerApresLeClic(essais + 1); });
        return;
    }
    DisposerFenetre(QStringLiteral("Init"));
}

void Frm_Chronometrage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
        // Disposée au retour d'une autre fenêtre du programme seulement : une boîte de message
        // fermée ou le retour d'un autre programme ne déplacent aucun contrôle.
        if (retourDUneFenetreDuProgramme()) disposerApresLeClic(0);
    }
    QWidget::changeEvent(e);
}

void Frm_Chronometrage::showEvent(QShowEvent* e) {
    if (!m_charge)
        Form_Load();
    else if (!e->spontaneous())
        DisposerFenetre(QStringLiteral("Init"));
    Form_Activate();
    QWidget::showEvent(e);
}
void Frm_Chronometrage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_charge) DisposerFenetre(QString());
}

void Frm_Chronometrage::closeEvent(QCloseEvent* e) {
    // Cachée, pas détruite : l'état des courses survit jusqu'à la fin du programme.
    e->ignore();
    hide();
}
