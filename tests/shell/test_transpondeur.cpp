// La fenêtre principale : démarrage, boutons, règle d'activation, confirmation de sortie.
#include "base/Couleurs.h"
#include "base/Message.h"
#include "link/Liaison.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Transpondeur.h"
#include "tests/common/ImpressionQt.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/Dossier.h"
#include "tools/simulateur/Simulateur.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString TitreConnexion = QStringLiteral("Problème de connexion au périphérique");
const QString Conseil =
    QStringLiteral(" !\rAllez dans l'option configuration pour corriger le problème.");

// Dès qu'une fenêtre modale est ouverte : la note puis la ferme (au plus 5 s d'attente).
void FermerLaModale(QString& nom) {
    auto* minuterie = new QTimer;
    auto restant = std::make_shared<int>(500);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, restant, &nom] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && --*restant > 0) return;
        if (w) {
            nom = w->objectName();
            w->close();
        }
        minuterie->deleteLater();
        minuterie->stop();
    });
    minuterie->start(10);
}

void AttendreFermeturePort() {
    if (liaison().MSComm.PortOpen()) liaison().MSComm.setPortOpen(false);
}

TEST(Demarrage, SansFichierDeReglagesLesDefautsEtLePortEssaye) {
    DossierEssai dossier;
    SimulateurDecodeur decodeur;
    decodeur.lier(dossier.port(1));
    Repondeur repondeur;
    CouleurNormale = CouleurSelection = 0;

    Frm_Transpondeur f;
    EXPECT_TRUE(f.Form_Load());

    EXPECT_TRUE(repondeur.messages().isEmpty());
    EXPECT_EQ(programme().NbCoursesEnCours(), 0);
    EXPECT_EQ(programme().ProchainClassementPassage, QStringLiteral("00:00:00"));
    EXPECT_EQ(programme().ProchainClassementProvisoire, QStringLiteral("00:00:00"));
    EXPECT_EQ(CouleurNormale, 15785682u);
    EXPECT_EQ(CouleurSelection, 64250u);
    const Parametres& p = parametres();
    EXPECT_EQ(QStringList({p.Port, p.Vitesse, p.Parite, p.BitsDonnees, p.StopBit, p.MMLecture,
                           p.SSLecture, p.MMClasseur, p.SSClasseur, p.MMEnregt, p.SSEnregt,
                           p.VitesseMoyenne}),
              QStringList({"Com1", "19200", "Impaire", "8", "1", "05", "00", "00", "30", "10", "00",
                           "55"}));
    // Le port a été ouvert avec les réglages puis refermé.
    EXPECT_FALSE(liaison().MSComm.PortOpen());
    EXPECT_EQ(liaison().MSComm.CommPort(), 1);
    EXPECT_EQ(liaison().MSComm.Settings(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(liaison().MSComm.RThreshold(), 1);
}

TEST(Demarrage, FichierCourtSignaleLErreurEtGardeLesDefautsSuivants) {
    DossierEssai dossier;
    dossier.ecrireSetup({QStringLiteral("Com5                      */Port de communication"),
                         QStringLiteral("9600                      */Vitesse"),
                         QStringLiteral("Paire                     */Parité")});
    Repondeur repondeur;
    Frm_Transpondeur f;
    EXPECT_TRUE(f.Form_Load());

    ASSERT_EQ(repondeur.messages().size(), 1);
    const MessageMontre& m = repondeur.messages().first();
    EXPECT_EQ(m.titre, TitreConnexion);
    EXPECT_EQ(m.boutons, Boutons::Information);
    EXPECT_TRUE(m.texte.endsWith(Conseil)) << m.texte.toStdString();
    EXPECT_GT(m.texte.size(), Conseil.size());
    const Parametres& p = parametres();
    EXPECT_EQ(p.Port, QStringLiteral("Com5"));
    EXPECT_EQ(p.Vitesse, QStringLiteral("9600"));
    EXPECT_EQ(p.Parite, QStringLiteral("Paire"));
    EXPECT_EQ(p.BitsDonnees, QStringLiteral("8"));
    EXPECT_EQ(p.MMLecture, QStringLiteral("05"));
    EXPECT_EQ(p.VitesseMoyenne, QStringLiteral("55"));
    // L'essai du port, après l'erreur, n'a pas eu lieu.
    EXPECT_NE(liaison().MSComm.CommPort(), 5);
}

TEST(Demarrage, PortAbsentMessagePuisFenetreAvecSesQuatreBoutons) {
    DossierEssai dossier;
    dossier.portAbsent(29);
    parametres().Port = QStringLiteral("Com29");
    parametres().Vitesse = QStringLiteral("19200");
    parametres().Parite = QStringLiteral("Aucune");
    parametres().BitsDonnees = QStringLiteral("8");
    parametres().StopBit = QStringLiteral("1");
    ValeursParDefautTemps();
    ASSERT_TRUE(EcrireSetup());
    Repondeur repondeur;

    Frm_Transpondeur f;
    EXPECT_TRUE(f.Form_Load());
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages().first().titre, TitreConnexion);
    EXPECT_TRUE(repondeur.messages().first().texte.endsWith(Conseil));
    EXPECT_FALSE(liaison().MSComm.PortOpen());

    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Chronométrage avec transpondeurs "));
    const struct {
        QWidget* bouton;
        const char* nom;
        const char16_t* legende;
        int gauche;
    } boutons[] = {
        {f.Bouton3, "Bouton3", u"Chronométrage", 120},
        {f.Bouton4, "Bouton4", u"Echange des données", 2160},
        {f.Bouton2, "Bouton2", u"Choix des épreuves", 4200},
        {f.Bouton1, "Bouton1", u"Configuration", 6240},
    };
    for (const auto& b : boutons) {
        ASSERT_NE(b.bouton, nullptr) << b.nom;
        EXPECT_EQ(b.bouton->objectName(), QString::fromLatin1(b.nom));
        EXPECT_STREQ(b.bouton->metaObject()->className(), "GXPCmdButton");
        EXPECT_EQ(Legende(b.bouton), QString::fromUtf16(b.legende));
        EXPECT_TRUE(b.bouton->property("HandPointer").toBool());
        EXPECT_TRUE(b.bouton->isVisible());
        EXPECT_EQ(b.bouton->geometry(),
                  QRect(EnPixels(b.gauche), EnPixels(120), EnPixels(1905), EnPixels(600)));
    }
    // Barre centrée en haut de l'écran.
    EXPECT_EQ(f.frameGeometry().top(), EnPixels(120));
    EXPECT_EQ(f.frameGeometry().width(), EnPixels(8500));
    EXPECT_EQ(f.frameGeometry().height(), EnPixels(1425));
    EXPECT_EQ(f.frameGeometry().left(), EnPixels((LargeurEcranTwips() - 8500) / 2));
}

TEST(FenetrePrincipale, ChronometrageEtEchangeSelonLeClasseurDeLaCourse1) {
    DossierEssai dossier;
    Repondeur repondeur;
    Frm_Transpondeur f;
    const struct {
        const char16_t* chemin;
        bool actifs;
    } cas[] = {
        {u"/courses/epreuve.xls", true},
        {u"/courses/EPREUVE.XLS", true},
        {u"/courses/Epreuve.Xls", true},
        {u"/courses/epreuve.xlsx", false},
        {u"", false},
        {u"/courses/epreuve.ods", false},
    };
    for (const auto& c : cas) {
        programme().CheminClasseur[1] = QString::fromUtf16(c.chemin);
        f.Form_Activate();
        const std::string quoi = programme().CheminClasseur[1].toStdString();
        EXPECT_EQ(Actif(f.Bouton3), c.actifs) << quoi;
        EXPECT_EQ(Actif(f.Bouton4), c.actifs) << quoi;
        EXPECT_TRUE(Actif(f.Bouton1)) << quoi;
        EXPECT_TRUE(Actif(f.Bouton2)) << quoi;
    }
    // Les autres courses ne comptent pas.
    programme().CheminClasseur[1].clear();
    programme().CheminClasseur[2] = QStringLiteral("/courses/b.xls");
    f.show();
    QApplication::processEvents();
    EXPECT_FALSE(Actif(f.Bouton3));
    // Au retour d'une fenêtre ouverte par un bouton, la règle est refaite.
    programme().CheminClasseur[1] = QStringLiteral("/courses/a.xls");
    QString ouverte;
    FermerLaModale(ouverte);
    CliquerControle(f.Bouton2);
    EXPECT_EQ(ouverte, QStringLiteral("Frm_SelectionClasseurEpreuves"));
    // Une seule fenêtre de chaque nom, créée au premier besoin et gardée.
    QWidget* choix = Fenetre(QStringLiteral("Frm_SelectionClasseurEpreuves"));
    EXPECT_EQ(choix->objectName(), QStringLiteral("Frm_SelectionClasseurEpreuves"));
    EXPECT_EQ(Fenetre(QStringLiteral("Frm_SelectionClasseurEpreuves")), choix);
    EXPECT_FALSE(choix->isVisible());
    EXPECT_TRUE(Actif(f.Bouton3));
    EXPECT_TRUE(Actif(f.Bouton4));
    // La fenêtre d'attente n'appartient à personne : sinon elle survit au test et fuit à la sortie.
    LibererFenetres();
}

TEST(FenetrePrincipale, ConfigurationOuverteEnModalePuisNomDeFeuilleGarde) {
    DossierEssai dossier;
    dossier.portAbsent(1);
    Repondeur repondeur;
    Frm_Transpondeur f;
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    QString ouverte;
    FermerLaModale(ouverte);
    CliquerControle(f.Bouton1);
    EXPECT_EQ(ouverte, QStringLiteral("Frm_Configuration"));
    // Fermée, la configuration ne veut plus du texte brut : le décodeur retourne aux courses.
    EXPECT_FALSE(liaison().versTexteBrut());
    EXPECT_FALSE(liaison().MSComm.PortOpen());
}

// Une fenêtre qui refuse la première demande de fermeture (un travail en cours, par exemple).
class FenetreRetive : public QWidget {
public:
    int refus = 1;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (refus > 0) {
            --refus;
            e->ignore();
            return;
        }
        QWidget::closeEvent(e);
    }
};

TEST(FenetrePrincipale, UneFermetureRefuseeNeRendPasLaMain) {
    FenetreRetive fenetre;
    QStringList journal;
    QTimer::singleShot(0, &fenetre, [&] {
        fenetre.close();
        journal << (fenetre.isVisible() ? QStringLiteral("refusée") : QStringLiteral("fermée"));
        QTimer::singleShot(20, &fenetre, [&] {
            fenetre.close();
            journal << (fenetre.isVisible() ? QStringLiteral("refusée") : QStringLiteral("fermée"));
        });
    });
    AfficherModal(&fenetre);
    journal << QStringLiteral("retour");
    EXPECT_EQ(journal, (QStringList{QStringLiteral("refusée"), QStringLiteral("fermée"),
                                    QStringLiteral("retour")}));
}

TEST(FenetrePrincipale, SortieDemandeConfirmation) {
    DossierEssai dossier;
    Repondeur repondeur;
    int fins = 0;
    auto ancienne = Frm_Transpondeur::FinProgramme();
    Frm_Transpondeur::FinProgramme() = [&fins] { ++fins; };

    Frm_Transpondeur f;
    f.show();
    QApplication::processEvents();
    repondeur.repondre(Reponse::Annuler);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(fins, 0);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages().first().titre, QStringLiteral("Sortie du sytème"));
    EXPECT_EQ(repondeur.messages().first().texte,
              QStringLiteral("Etes-vous sur de vouloir sortir ?"));
    EXPECT_EQ(repondeur.messages().first().boutons, Boutons::OkAnnuler);

    repondeur.repondre(Reponse::Ok);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(fins, 1);
    Frm_Transpondeur::FinProgramme() = ancienne;
    AttendreFermeturePort();
}

// Pendant que la fenêtre de chronométrage est ouverte, la fenêtre principale attend (ses boutons
// sont inactifs) sans être bloquée : sa fermeture demande confirmation et termine le programme.
TEST(FenetrePrincipale, FermetureDuProgrammePendantLeChronometrage) {
    DossierEssai dossier;
    Repondeur repondeur;
    int fins = 0;
    auto ancienne = Frm_Transpondeur::FinProgramme();
    programme().CheminClasseur[1] = QStringLiteral("/courses/a.xls");
    Frm_Transpondeur f;
    f.show();
    QApplication::processEvents();
    QWidget* chronometrage = Fenetre(QStringLiteral("Frm_Chronometrage"));
    // La fin du programme ferme aussi la fenêtre de chronométrage (sa boucle d'attente finit).
    Frm_Transpondeur::FinProgramme() = [&fins, chronometrage] {
        ++fins;
        chronometrage->hide();
    };
    bool bloquee = true, boutonsInactifs = false;
    QTimer::singleShot(50, [&] {
        bloquee = QGuiApplication::modalWindow() != nullptr;
        boutonsInactifs =
            !Actif(f.Bouton1) && !Actif(f.Bouton2) && !Actif(f.Bouton3) && !Actif(f.Bouton4);
        repondeur.repondre(Reponse::Ok);
        f.close();
    });
    CliquerControle(f.Bouton3);
    EXPECT_FALSE(bloquee);
    EXPECT_TRUE(boutonsInactifs);
    EXPECT_EQ(fins, 1);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages().first().texte,
              QStringLiteral("Etes-vous sur de vouloir sortir ?"));
    Frm_Transpondeur::FinProgramme() = ancienne;
    LibererFenetres();
    AttendreFermeturePort();
}

} // namespace
