#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Geometrie.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <cmath>
#include <exception>

namespace {

const QString NomEchange = QStringLiteral("Frm_EchangeDonnees");
const QString TitreProgramme = QStringLiteral("Vivozorozozuv");
constexpr double HauteurEchange = 3570, LargeurEchange = 6945;

// La barre de progression de Kelmor vue par les opérations des classeurs.
class BarreKelmor : public Progression {
public:
    explicit BarreKelmor(QWidget* barre) : m_barre(barre) {}
    void setVisible(bool v) override { poser("Visible", v); }
    void setMin(int v) override { poser("Min", float(v)); }
    void setMax(int v) override { poser("Max", float(v)); }
    void setValue(int v) override { poser("Value", float(v)); }
    int Value() const override {
        return m_barre ? int(m_barre->property(Kelmor::Propriete::Value).toFloat()) : 0;
    }

private:
    void poser(const char* nom, const QVariant& v) {
        if (m_barre) m_barre->setProperty(nom, v);
    }
    QWidget* m_barre;
};

// Le sablier le temps d'une action, rendu quoi qu'il arrive.
class Sablier {
public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { rendre(); }
    void rendre() {
        if (m_pose) QApplication::restoreOverrideCursor();
        m_pose = false;
    }

private:
    bool m_pose = true;
};

// Le chargement des inscrits d'une course. Une course en marche ou qui tient des passages est
// actualisée, comme l'importation de la fenêtre de chronométrage : la recharger
// effacerait ses passages, ses tours et ses places.
bool ImporterInscrits(Course& course, Progression& barre, const QString& chemin, Tableur& t) {
    const bool actualiser = course.enCours() || ControleCourses::TientDesPassages(course);
    if (actualiser) return ActualiserConcurrents(course, barre, chemin, t);
    const bool ok = ChargerCourse(course, barre, chemin, t);
    // Les tours restants du meneur repartent du total seulement pour une course neuve.
    if (ok) course.L_Toursfait.Caption = course.L_NbrTours.Caption;
    return ok;
}

} // namespace

Frm_EchangeDonnees::Frm_EchangeDonnees(QWidget* parent) : QDialog(parent) {
    setObjectName(NomEchange);
    setWindowTitle(QStringLiteral("Echange des données avec les classeurs Excel"));
    setAttribute(Qt::WA_QuitOnClose, false);

    F_Classeur = new QGroupBox(QStringLiteral("Classeurs Excel"), this);
    F_Classeur->setObjectName(QStringLiteral("F_Classeur"));
    Placer(F_Classeur, 120, 60, 6705, 1680);
    for (int k = 1; k <= 4; ++k) {
        auto* c = new QCheckBox(F_Classeur);
        c->setObjectName(QStringLiteral("C_Course%1").arg(k));
        Placer(c, 240, 300 + (k - 1) * 330, 6345, 285);
        C_Course[size_t(k)] = c;
    }

    ProgressBar = CreerControle(Kelmor::Identifiant::GProgressBar, this,
                                {{Kelmor::Propriete::UseGradientColors, true}});
    if (ProgressBar) ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    Placer(ProgressBar, 120, 1860, 6705, 300);
    m_barre = std::make_unique<BarreKelmor>(ProgressBar);

    Bt_Importation = CreerBouton(QStringLiteral("Bt_Importation"),
                                 QStringLiteral("Importation des concurrents depuis Excel"));
    // L'un sous l'autre : côte à côte, leurs légendes ne tiennent pas dans la largeur de la
    // fenêtre.
    Placer(Bt_Importation, 120, 2280, 6705, 450);
    Bt_Mise_a_Jour = CreerBouton(QStringLiteral("Bt_Mise_a_Jour"),
                                 QStringLiteral("Exportation des données dans Excel"));
    Placer(Bt_Mise_a_Jour, 120, 2820, 6705, 450);
    if (Bt_Importation) ConnecterClic(Bt_Importation, [this] { Bt_Importation_Click(); });
    if (Bt_Mise_a_Jour) ConnecterClic(Bt_Mise_a_Jour, [this] { Bt_Mise_a_Jour_Click(); });
}

Frm_EchangeDonnees::~Frm_EchangeDonnees() {
    DetruireControles(this);
}

QWidget* Frm_EchangeDonnees::CreerBouton(const QString& nom, const QString& legende) {
    return CreerBoutonCommande(this, nom, legende);
}

void Frm_EchangeDonnees::setVisible(bool visible) {
    if (visible && !m_charge) Form_Load();
    QDialog::setVisible(visible);
}

void Frm_EchangeDonnees::Form_Load() {
    m_charge = true;
    for (size_t k = 1; k <= 4; ++k) {
        const QString& nom = programme().NomCourse[k];
        QCheckBox* c = C_Course[k];
        // Une course sans nom n'a pas de case : elle ne peut pas être cochée.
        c->setChecked(false);
        if (!nom.isEmpty()) {
            QString legende = nom;
            c->setText(legende.replace(u'&', QStringLiteral("&&")));
        }
        c->setVisible(!nom.isEmpty());
    }
    // Les opérations cachent la barre en finissant : une fenêtre rouverte la montre de nouveau.
    m_barre->setVisible(true);
    m_barre->setValue(0);
    resize(EnPixels(LargeurEchange), EnPixels(HauteurEchange));
    move(static_cast<int>(std::lround(EnPixels((LargeurEcranTwips() - LargeurEchange) / 2))),
         static_cast<int>(std::lround(EnPixels((HauteurEcranTwips() - HauteurEchange) / 2))));
}

void Frm_EchangeDonnees::done(int resultat) {
    m_charge = false;
    QDialog::done(resultat);
}

void Frm_EchangeDonnees::reject() {
    // Pas de fermeture au milieu d'une action : elle tourne encore sous la boucle modale.
    if (m_occupee) return;
    QDialog::reject();
}

void Frm_EchangeDonnees::Bt_Importation_Click() {
    Echanger(Sens::Importation);
}

void Frm_EchangeDonnees::Bt_Mise_a_Jour_Click() {
    Echanger(Sens::Exportation);
}

void Frm_EchangeDonnees::Echanger(Sens sens) {
    // Les opérations cèdent à la boucle à chaque ligne : un second clic attend la fin.
    if (m_occupee) return;
    m_occupee = true;
    const auto boutonsActifs = [this](bool actifs) {
        for (QWidget* b : {Bt_Importation, Bt_Mise_a_Jour})
            if (b) FixerActif(b, actifs);
    };
    boutonsActifs(false);

    // Un tableur par course : l'instance chaude rend chaque action peu coûteuse, un soffice mort
    // pendant une course est remplacé pour la suivante, et entre deux courses aucun classeur n'est
    // tenu pendant que la boucle est servie (sauvegardes périodiques des courses en marche).
    // Chaque course cochée est traitée : un refus est dit une fois, par son opération ou ici, et
    // n'empêche pas les suivantes.
    QStringList faites, refusees;
    bool cochee = false;
    for (size_t k = 1; k <= 4; ++k)
        cochee = cochee || (C_Course[k]->isChecked() && !programme().CheminClasseur[k].isEmpty());
    // Sans tableur, chaque course serait refusée pour la même cause : elle est dite une fois.
    if (cochee && !TableurDisponible()) {
        ActionTableur([](Tableur&) { return false; });
        boutonsActifs(true);
        m_occupee = false;
        return;
    }
    {
        Sablier sablier;
        for (size_t k = 1; k <= 4; ++k) {
            const QString p = C_Course[k]->isChecked() ? programme().CheminClasseur[k] : QString();
            if (p.isEmpty()) continue;
            const QString nom = programme().NomCourse[k].isEmpty()
                                    ? QStringLiteral("course %1").arg(k)
                                    : programme().NomCourse[k];
            if (!FichierExiste(p, QString())) {
                AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                                QStringLiteral("Tableau Excel ") + p +
                                    QStringLiteral(" non trouvé"));
                refusees << nom;
                continue;
            }
            Course& course = programme().course(int(k));
            QString panne;
            bool reussie = false;
            try {
                reussie = ActionTableur([&](Tableur& t) {
                    return sens == Sens::Importation
                               ? ImporterInscrits(course, *m_barre, p, t)
                               : EnregistrerClassement(course, *m_barre, p, t);
                });
            } catch (const Erreur& e) {
                panne = e.description();
            } catch (const std::exception& e) {
                panne = QString::fromLocal8Bit(e.what());
            }
            course.signalerChangement();
            if (!panne.isEmpty())
                AfficherMessage(TitreProgramme, Boutons::Information, panne + QStringLiteral(" !"));
            (reussie ? faites : refusees) << nom;
            QCoreApplication::processEvents();
        }
    }
    boutonsActifs(true);
    m_occupee = false;

    const bool importation = sens == Sens::Importation;
    const QString titre =
        importation ? QStringLiteral("Fin d'importation") : QStringLiteral("Fin de mise à jour");
    if (refusees.isEmpty()) {
        QString codes;
        int boutons = Boutons::Exclamation;
        QString texte = importation ? QStringLiteral("L'importation est terminée !\r")
                                    : QStringLiteral("La mise à jour des données est terminée !\r");
        AfficherMessage(codes, titre, boutons, texte);
        return;
    }
    // Un seul bilan : ce qui a été fait, ce qui ne l'a pas été (la cause a été dite pour chacune).
    const QString aucune = QStringLiteral("aucune");
    const QString sep = QStringLiteral(", ");
    AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                    (importation
                         ? QStringLiteral("Importation inachevée.\r\nCourses chargées : %1\r\n"
                                          "Courses non chargées : %2")
                         : QStringLiteral("Mise à jour inachevée.\r\nCourses enregistrées : %1\r\n"
                                          "Courses non enregistrées : %2"))
                            .arg(faites.isEmpty() ? aucune : faites.join(sep), refusees.join(sep)) +
                        QStringLiteral("\r\nLa cause de chaque refus vient d'être dite."));
}
