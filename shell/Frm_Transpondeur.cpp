#include "shell/Frm_Transpondeur.h"
#include "base/Couleurs.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "racecontrol/ControleCourses.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/EssaiPort.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Configuration.h"
#include "shell/Geometrie.h"
#include "shell/Processus.h"
#include "timing/Programme.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QVariantMap>
#include <exception>

namespace {
constexpr double Hauteur = 1425, Largeur = 8500, Haut = 120;
constexpr double LargeurBouton = 1905, HauteurBouton = 600, HautBouton = 120;
const QString NomFenetre = QStringLiteral("Frm_Transpondeur");
} // namespace

QString TexteUnicite(int n) {
    return QStringLiteral("L'orvalise est déjà ") + QString::number(n - 1) +
           QStringLiteral(" fois en cours d'exécution sur se poste !") + QChar(u'\r') +
           QStringLiteral("On ne peut pas lancer plusieurs instances sur le même poste !");
}

std::function<void()>& Frm_Transpondeur::FinProgramme() {
    static std::function<void()> fin = [] { QCoreApplication::quit(); };
    return fin;
}

Frm_Transpondeur::Frm_Transpondeur(QWidget* parent) : QWidget(parent) {
    setObjectName(NomFenetre);
    setWindowTitle(QStringLiteral("Chronométrage avec transpondeurs "));
    Bouton3 = CreerBouton(QStringLiteral("Bouton3"), 120, QStringLiteral("Chronométrage"));
    Bouton4 = CreerBouton(QStringLiteral("Bouton4"), 2160, QStringLiteral("Echange des données"));
    Bouton2 = CreerBouton(QStringLiteral("Bouton2"), 4200, QStringLiteral("Choix des épreuves"));
    Bouton1 = CreerBouton(QStringLiteral("Bouton1"), 6240, QStringLiteral("Configuration"));
    if (Bouton1) ConnecterClic(Bouton1, [this] { Bouton1_Click(); });
    if (Bouton2) ConnecterClic(Bouton2, [this] { Bouton2_Click(); });
    if (Bouton3) ConnecterClic(Bouton3, [this] { Bouton3_Click(); });
    if (Bouton4) ConnecterClic(Bouton4, [this] { Bouton4_Click(); });
    PoserGeometrie();
}

Frm_Transpondeur::~Frm_Transpondeur() {
    DetruireControles(this);
}

QWidget* Frm_Transpondeur::CreerBouton(const QString& nom, int gauche, const QString& legende) {
    QWidget* bouton = CreerBoutonCommande(this, nom, legende);
    if (!bouton) return nullptr;
    bouton->setGeometry(EnPixels(gauche), EnPixels(HautBouton), EnPixels(LargeurBouton),
                        EnPixels(HauteurBouton));
    return bouton;
}

void Frm_Transpondeur::PoserGeometrie() {
    // Hauteur et largeur comptent le cadre de la fenêtre : corrigées à l'affichage.
    resize(EnPixels(Largeur), EnPixels(Hauteur));
    const double gauche = (LargeurEcranTwips() - Largeur) / 2;
    move(EnPixels(gauche), EnPixels(Haut));
}

bool Frm_Transpondeur::Form_Load() {
    try {
        const QString nom = NomExecutableProgramme;
        if (GererProcessus(nom, QString()) == QStringLiteral("Oui")) {
            const int n = GererProcessus(nom, QStringLiteral("Compte")).toInt();
            if (n > 1) {
                const int reponse =
                    AfficherMessage(QStringLiteral("Test de l'unicité d'exécution de l'orvalise."),
                                    Boutons::OkAnnuler, TexteUnicite(n));
                if (reponse != Reponse::Ok &&
                    GererProcessus(nom, QString()) == QStringLiteral("Oui"))
                    GererProcessus(nom, QStringLiteral("Détruire"));
                return false;
            }
        }

        PoserGeometrie();

        CouleurNormale = Couleur::BleuClair;
        CouleurSelection = Couleur::Jaune;

        ValeursParDefautTemps();
        programme().ProchainClassementPassage = QStringLiteral("00:00:00");
        programme().ProchainClassementProvisoire = QStringLiteral("00:00:00");

        LireSetup();

        EssayerPort(liaison().MSComm);
    } catch (const Erreur& e) {
        SignalerProblemeConnexion(e.description());
    } catch (const std::exception& e) {
        SignalerProblemeConnexion(QString::fromLocal8Bit(e.what()));
    }
    return true;
}

void Frm_Transpondeur::Form_Activate() {
    const bool classeur = programme().CheminClasseur[1].right(3).compare(QStringLiteral("XLS"),
                                                                         Qt::CaseInsensitive) == 0;
    const bool libre = !m_chronometrageOuvert;
    if (Bouton3) FixerActif(Bouton3, libre && classeur);
    if (Bouton4) FixerActif(Bouton4, libre && classeur);
    if (Bouton1) FixerActif(Bouton1, libre);
    if (Bouton2) FixerActif(Bouton2, libre);
}

void Frm_Transpondeur::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    QWidget::changeEvent(e);
}

void Frm_Transpondeur::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Le cadre n'est connu qu'une fois la fenêtre montrée : la taille donnée est extérieure.
    if (!m_tailleExterieure) {
        m_tailleExterieure = true;
        AjusterTailleExterieure(this, Largeur, Hauteur);
    }
    Form_Activate();
}

void Frm_Transpondeur::closeEvent(QCloseEvent* e) {
    const int reponse = AfficherMessage(QStringLiteral("Sortie du sytème"), Boutons::OkAnnuler,
                                        QStringLiteral("Etes-vous sur de vouloir sortir ?"));
    if (reponse != Reponse::Ok) {
        e->ignore();
        return;
    }
    e->accept();
    // Comme une fin demandée par le système : chaque course en marche est enregistrée dans son
    // classeur (classement final compris), le décodeur arrêté et le port fermé. Sans cela le
    // classeur garderait la dernière sauvegarde du cycle, jusqu'à dix minutes plus tôt.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CadreProgressionMemoire sansFenetre;
    controleCourses().SauverEtFermer(sansFenetre);
    QApplication::restoreOverrideCursor();
    FinProgramme()();
}

void Frm_Transpondeur::OuvrirFenetre(const QString& nom) {
    AfficherModal(Fenetre(nom));
    // Au retour d'une fenêtre modale la fenêtre principale redevient active.
    Form_Activate();
}

void Frm_Transpondeur::Bouton1_Click() {
    Frm_Configuration configuration(this);
    AfficherModal(&configuration);
    Form_Activate();
}

void Frm_Transpondeur::Bouton2_Click() {
    OuvrirFenetre(QStringLiteral("Frm_SelectionClasseurEpreuves"));
}

void Frm_Transpondeur::Bouton3_Click() {
    // La fenêtre principale attend la fenêtre de chronométrage comme une modale (ses boutons sont
    // inactifs), mais n'est pas bloquée : sa case de fermeture termine le programme, les courses
    // enregistrées, même pendant le chronométrage.
    m_chronometrageOuvert = true;
    Form_Activate();
    AfficherModal(Fenetre(QStringLiteral("Frm_Chronometrage")), false);
    m_chronometrageOuvert = false;
    Form_Activate();
}

void Frm_Transpondeur::Bouton4_Click() {
    OuvrirFenetre(QStringLiteral("Frm_EchangeDonnees"));
}
