// La fenêtre de configuration : listes, validation, boutons de la barre, essais de la liaison sur
// un décodeur simulé au bout d'un pseudo-terminal.
#include "base/Message.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "shell/BarreBoutons.h"
#include "shell/BoiteMessage.h"
#include "shell/Controles.h"
#include "shell/Frm_Configuration.h"
#include "tests/common/ImpressionQt.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/Dossier.h"
#include "timing/Programme.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

void ReglagesParDefaut() {
    ValeursParDefautSerie();
    ValeursParDefautTemps();
}

QWidget* BoutonBarre(QWidget* f, const QString& code) {
    for (int i = 1; QWidget* b = cmdBouton(f, i); ++i)
        if (b->property("Tag").toString() == code) return b;
    return nullptr;
}

// Rend la main jusqu'à ce que la condition tienne (au plus 3 s).
template <typename F> bool Attendre(F condition) {
    QDeadlineTimer limite(3000);
    while (!condition() && !limite.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

void Saisir(QLineEdit* boite, const QString& texte) {
    boite->setFocus();
    boite->setText(texte);
    emit boite->editingFinished(); // comme quand le focus s'en va
}

class Configuration : public ::testing::Test {
protected:
    void SetUp() override { ReglagesParDefaut(); }
    void TearDown() override {
        if (liaison().MSComm.PortOpen()) liaison().MSComm.setPortOpen(false);
    }
    DossierEssai dossier;
    Repondeur repondeur;
};

TEST_F(Configuration, ChargementReglagesVersionEtBarre) {
    parametres().Port = QStringLiteral("Com7");
    parametres().SSClasseur = QStringLiteral("45");
    Frm_Configuration f;
    EXPECT_TRUE(liaison().versTexteBrut());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Configuration"));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com7"));
    EXPECT_EQ(f.C_Port->count(), 30);
    EXPECT_EQ(f.C_Port->itemText(29), QStringLiteral("Com30"));
    EXPECT_EQ(f.C_Vitesse->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(f.C_Parite->currentText(), QStringLiteral("Impaire"));
    EXPECT_EQ(f.T_SSClasseur->text(), QStringLiteral("45"));
    EXPECT_EQ(f.T_VitesseMoyenne->text(), QStringLiteral("55"));
    EXPECT_EQ(f.L_MinuteSeconde->text(), QStringLiteral("MM    :    SS"));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+ R \\d+$"))
                    .match(f.L_NumVersion->text())
                    .hasMatch())
        << f.L_NumVersion->text().toStdString();
    EXPECT_EQ(TexteVersion(1, 0, 12), QStringLiteral("1.0 R 12"));
    // La date est celle de l'exécutable qui tourne, quel que soit son nom.
    EXPECT_FALSE(f.L_DaVersion->text().isEmpty());
    EXPECT_FALSE(f.L_NomEXE->text().isEmpty());

    QStringList legendes;
    for (int i = 1; QWidget* b = cmdBouton(&f, i); ++i)
        legendes.prepend(Legende(b));
    EXPECT_EQ(legendes, (QStringList{QStringLiteral("Ok"), QStringLiteral("Enregistrer"),
                                     QStringLiteral("Annuler")}));
    EXPECT_TRUE(repondeur.messages().isEmpty()); // la fenêtre est assez grande pour sa barre
}

TEST_F(Configuration, ListesNAcceptentQueLeursValeurs) {
    Frm_Configuration f;
    f.C_Port->setEditText(QStringLiteral("Com31"));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com1"));
    f.C_Port->setCurrentIndex(f.C_Port->findText(QStringLiteral("Com2")));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com2"));
    f.C_Vitesse->setEditText(QString());
    EXPECT_EQ(f.C_Vitesse->currentText(), QStringLiteral("19200"));
    f.C_Parite->setEditText(QStringLiteral("paire")); // casse comprise
    EXPECT_EQ(f.C_Parite->currentText(), QStringLiteral("Impaire"));
    f.C_StopBit->setEditText(QStringLiteral("2"));
    EXPECT_EQ(f.C_StopBit->currentText(), QStringLiteral("2"));
    f.C_BitsDonnees->setEditText(QStringLiteral("9"));
    EXPECT_EQ(f.C_BitsDonnees->currentText(), QStringLiteral("8"));
}

// Frappe au clavier, touche par touche, dans la boîte qui a le focus.
void Taper(QWidget* cible, const QString& texte) {
    for (QChar c : texte) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(cible, &appui);
        QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(cible, &relache);
        QApplication::processEvents();
    }
}

TEST_F(Configuration, FrappeDansLesListesEtLesDurees) {
    Frm_Configuration f;
    f.show();
    QApplication::setActiveWindow(&f);
    QLineEdit* port = f.C_Port->lineEdit();
    port->setFocus();
    port->selectAll();
    Taper(port, QStringLiteral("Com2")); // donnait "Com12"
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com2"));
    // Après une valeur remise, la frappe la remplace au lieu de s'y ajouter.
    Taper(port, QStringLiteral("x"));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com1"));
    Taper(port, QStringLiteral("Com3"));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com3"));
    // Une frappe inachevée n'entre jamais dans les réglages : remise en quittant la boîte ou
    // avant la copie d'Ok.
    f.C_Port->setEditText(QStringLiteral("Co"));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Co"));
    emit port->editingFinished();
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("Com1"));
    f.C_Port->setEditText(QStringLiteral("Com"));
    CliquerControle(BoutonBarre(&f, QStringLiteral("O0")));
    EXPECT_EQ(parametres().Port, QStringLiteral("Com1"));

    // Les durées d'enregistrement ne prennent que des chiffres.
    Frm_Configuration g;
    for (QLineEdit* boite : {g.T_MMEnregt, g.T_SSEnregt}) {
        boite->clear();
        Taper(boite, QStringLiteral("1a,2 b"));
        EXPECT_EQ(boite->text(), QStringLiteral("12")) << boite->objectName().toStdString();
    }
    CliquerControle(BoutonBarre(&g, QStringLiteral("E0")));
    EXPECT_TRUE(dossier.lireSetup().contains("12                        */ Enregitrement MM"));
}

TEST_F(Configuration, UneValeurHorsListeVenueDuFichierNeBouclePas) {
    parametres().Port = QStringLiteral("COM3");
    Frm_Configuration f;
    f.C_Port->setEditText(QStringLiteral("x"));
    EXPECT_EQ(f.C_Port->currentText(), QStringLiteral("COM3"));
}

TEST_F(Configuration, MinutesEtSecondesComparesCommeDuTexte) {
    Frm_Configuration f;
    const struct {
        QLineEdit* boite;
        const char* saisie;
        const char* attendu;
    } cas[] = {
        {f.T_MMClasseur, "75", "15"}, {f.T_MMClasseur, "7", "15"}, {f.T_MMClasseur, "100", "100"},
        {f.T_MMClasseur, "59", "59"}, {f.T_MMLecture, "60", "00"}, {f.T_SSLecture, "99", "30"},
        {f.T_SSClasseur, "6", "00"},  {f.T_MMEnregt, "75", "75"},  {f.T_SSEnregt, "99", "99"},
    };
    for (const auto& c : cas) {
        Saisir(c.boite, QString::fromLatin1(c.saisie));
        EXPECT_EQ(c.boite->text(), QString::fromLatin1(c.attendu))
            << c.boite->objectName().toStdString() << " " << c.saisie;
    }
}

TEST_F(Configuration, OkEnregistrerAnnulerSurLesReglagesEtLeFichier) {
    const auto modifier = [](Frm_Configuration& f) {
        f.C_Port->setCurrentIndex(f.C_Port->findText(QStringLiteral("Com4")));
        f.C_Parite->setCurrentIndex(f.C_Parite->findText(QStringLiteral("Paire")));
        f.T_MMEnregt->setText(QStringLiteral("20"));
        f.T_VitesseMoyenne->setText(QStringLiteral("42"));
    };
    { // Annuler : rien ne change.
        Frm_Configuration f;
        modifier(f);
        CliquerControle(BoutonBarre(&f, QStringLiteral("A1")));
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(parametres().Port, QStringLiteral("Com1"));
        EXPECT_EQ(parametres().MMEnregt, QStringLiteral("10"));
        EXPECT_TRUE(dossier.lireSetup().isEmpty());
    }
    { // Ok : les réglages, pas le fichier.
        Frm_Configuration f;
        modifier(f);
        f.show();
        Saisir(f.T_SSLecture, QStringLiteral("75"));
        CliquerControle(BoutonBarre(&f, QStringLiteral("O0")));
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(parametres().Port, QStringLiteral("Com4"));
        EXPECT_EQ(parametres().Parite, QStringLiteral("Paire"));
        EXPECT_EQ(parametres().SSLecture, QStringLiteral("30"));
        EXPECT_EQ(parametres().MMEnregt, QStringLiteral("20"));
        EXPECT_EQ(parametres().VitesseMoyenne, QStringLiteral("42"));
        EXPECT_TRUE(dossier.lireSetup().isEmpty());
    }
    { // Enregistrer : les réglages et le fichier ; la fenêtre reste.
        Frm_Configuration f;
        f.show();
        f.C_Vitesse->setCurrentIndex(f.C_Vitesse->findText(QStringLiteral("9600")));
        CliquerControle(BoutonBarre(&f, QStringLiteral("E0")));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(parametres().Vitesse, QStringLiteral("9600"));
        const QList<QByteArray> lignes = dossier.lireSetup().split('\n');
        ASSERT_GE(lignes.size(), 12);
        EXPECT_TRUE(lignes[0].startsWith("Com4                      */Port de communication"));
        EXPECT_TRUE(lignes[1].startsWith("9600                      */Vitesse"));
        EXPECT_TRUE(lignes[11].startsWith("42 "));
    }
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

TEST_F(Configuration, EssaisDeLaLiaisonSurLeDecodeurSimule) {
    SimulateurDecodeur decodeur;
    decodeur.lier(dossier.port(1));
    {
        Frm_Configuration f;
        f.show();
        QApplication::processEvents();

        CliquerControle(f.Bt_TestConnexion);
        EXPECT_TRUE(liaison().MSComm.PortOpen());
        EXPECT_EQ(Legende(f.Bt_TestConnexion), QStringLiteral("Déconnexion"));
        ASSERT_EQ(repondeur.messages().size(), 1);
        EXPECT_EQ(repondeur.messages().last().titre,
                  QStringLiteral("Test de connexion au port com"));
        EXPECT_EQ(repondeur.messages().last().texte, QStringLiteral("Port Com1 ouvert !"));
        EXPECT_EQ(repondeur.messages().last().boutons, Boutons::Information);

        CliquerControle(f.Bt_TestConnexionEthernet);
        QList<CommandeHote> recues = decodeur.commandes(1000);
        EXPECT_TRUE(std::any_of(recues.begin(), recues.end(), [](const CommandeHote& c) {
            return c.genre == CommandeHote::Depart;
        }));

        // Le texte brut du décodeur, le lot le plus récent en haut.
        const QByteArray premier = Ligne("000255", 31957);
        const QByteArray second = Ligne("000256", 42000);
        liaison().setTexteBrut(true);
        decodeur.envoyer(premier);
        ASSERT_TRUE(
            Attendre([&] { return f.Text_Message->toPlainText().contains(premier.left(38)); }));
        decodeur.envoyer(second);
        ASSERT_TRUE(
            Attendre([&] { return f.Text_Message->toPlainText().contains(second.left(38)); }));
        const QString montre = f.Text_Message->toPlainText();
        EXPECT_LT(montre.indexOf(QString::fromLatin1(second.left(38))),
                  montre.indexOf(QString::fromLatin1(premier.left(38))));
        EXPECT_TRUE(liaison().Text_Message().startsWith(QString::fromLatin1(second)));

        // Arrêt depuis la configuration : la commande, le port reste ouvert, rien n'est montré.
        const qsizetype messages = repondeur.messages().size();
        CliquerControle(f.Bt_Arret);
        recues = decodeur.commandes(1000);
        EXPECT_TRUE(std::any_of(recues.begin(), recues.end(), [](const CommandeHote& c) {
            return c.genre == CommandeHote::Arret;
        }));
        EXPECT_TRUE(liaison().MSComm.PortOpen());
        EXPECT_EQ(repondeur.messages().size(), messages);

        // Fermer la fenêtre port ouvert : commande d'arrêt puis port fermé.
        f.close();
        EXPECT_FALSE(liaison().MSComm.PortOpen());
        recues = decodeur.commandes(1000);
        EXPECT_TRUE(std::any_of(recues.begin(), recues.end(), [](const CommandeHote& c) {
            return c.genre == CommandeHote::Arret;
        }));
    }
    { // Déconnexion : port fermé, boîte vidée.
        Frm_Configuration f;
        repondeur.vider();
        CliquerControle(f.Bt_TestConnexion);
        ASSERT_TRUE(liaison().MSComm.PortOpen());
        liaison().setText_Message(QStringLiteral("ancien"));
        CliquerControle(f.Bt_TestConnexion);
        EXPECT_FALSE(liaison().MSComm.PortOpen());
        EXPECT_EQ(Legende(f.Bt_TestConnexion), QStringLiteral("Connexion"));
        EXPECT_TRUE(f.Text_Message->toPlainText().isEmpty());
        ASSERT_EQ(repondeur.messages().size(), 2);
        EXPECT_EQ(repondeur.messages().last().texte, QStringLiteral("Port Com1 fermer"));
    }
}

TEST_F(Configuration, DecodeurDebrancheRemetLaLegende) {
    SimulateurDecodeur decodeur;
    decodeur.lier(dossier.port(1));
    Frm_Configuration f;
    CliquerControle(f.Bt_TestConnexion);
    ASSERT_EQ(Legende(f.Bt_TestConnexion), QStringLiteral("Déconnexion"));
    repondeur.vider();
    decodeur.debrancher();
    ASSERT_TRUE(Attendre([] { return !liaison().MSComm.PortOpen(); }));
    EXPECT_EQ(Legende(f.Bt_TestConnexion), QStringLiteral("Connexion"));
    // Le clic suivant rouvre au lieu de dire "Port Com1 déjà Fermer".
    SimulateurDecodeur rebranche;
    rebranche.lier(dossier.port(1));
    repondeur.vider();
    CliquerControle(f.Bt_TestConnexion);
    EXPECT_TRUE(liaison().MSComm.PortOpen());
    ASSERT_FALSE(repondeur.messages().isEmpty());
    EXPECT_EQ(repondeur.messages().last().texte, QStringLiteral("Port Com1 ouvert !"));
    // Fermé avant que les décodeurs disparaissent : leur perte ne doit pas toucher au test suivant.
    liaison().MSComm.setPortOpen(false);
}

TEST_F(Configuration, FermeePendantUneCourseLaisseLePortAuxCourses) {
    SimulateurDecodeur decodeur;
    decodeur.lier(dossier.port(1));
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    programme().course(1).setEtat(EtatCourse::EnMarche);
    {
        Frm_Configuration f;
        f.show();
        QApplication::processEvents();
        f.close();
    }
    programme().course(1).setEtat(EtatCourse::Arretee);
    EXPECT_TRUE(liaison().MSComm.PortOpen());
    // Les enregistrements reviennent aux courses au lieu d'aller à la fenêtre fermée.
    EXPECT_FALSE(liaison().versTexteBrut());
    const QList<CommandeHote> recues = decodeur.commandes(300);
    EXPECT_TRUE(std::none_of(recues.begin(), recues.end(),
                             [](const CommandeHote& c) { return c.genre == CommandeHote::Arret; }));
}

TEST_F(Configuration, ConnexionImpossibleRemetLaLegende) {
    dossier.portAbsent(28);
    Frm_Configuration f;
    f.C_Port->setCurrentIndex(f.C_Port->findText(QStringLiteral("Com28")));
    CliquerControle(f.Bt_TestConnexion);
    EXPECT_FALSE(liaison().MSComm.PortOpen());
    EXPECT_EQ(Legende(f.Bt_TestConnexion), QStringLiteral("Connexion"));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages().first().titre,
              QStringLiteral("Problème de connexion au périphérique"));
    // Le port essayé est celui de la liste, copié dans les réglages.
    EXPECT_EQ(parametres().Port, QStringLiteral("Com28"));
}

TEST_F(Configuration, CauseDuSystemeEnFrancais) {
    // Un fichier ordinaire à la place du périphérique : le système refuse les réglages série.
    QFile faux(dossier.chemin(QStringLiteral("faux-tty")));
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.close();
    QFile::link(faux.fileName(), dossier.port(3));
    Frm_Configuration f;
    f.C_Port->setCurrentIndex(f.C_Port->findText(QStringLiteral("Com3")));
    CliquerControle(f.Bt_TestConnexion);
    EXPECT_FALSE(liaison().MSComm.PortOpen());
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages().first().texte.contains(
        QStringLiteral("ne peut pas être ouvert : ce n'est pas un port série")))
        << repondeur.messages().first().texte.toStdString();
}

TEST_F(Configuration, DemarrageSansPortOuvert) {
    Frm_Configuration f;
    CliquerControle(f.Bt_TestConnexionEthernet);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages().first().titre, QStringLiteral("Démarrage Impossible"));
}

TEST(BoiteMessage, BoutonsEnFrancaisEtTitreEntier) {
    QTranslator traduction;
    ASSERT_TRUE(ChargerTraductionsQt(traduction)) << "traductions de Qt absentes";
    QApplication::installTranslator(&traduction);
    InstallerBoiteMessage();
    const QString titre = QStringLiteral("Test de connexion au port com");
    QStringList legendes;
    int largeur = 0;
    QTimer::singleShot(0, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!boite) return;
        for (QAbstractButton* b : boite->buttons())
            legendes << b->text().remove(u'&');
        largeur = boite->width();
        boite->button(QMessageBox::Cancel)->click();
    });
    const int reponse = AfficherMessage(titre, Boutons::OkAnnuler, QStringLiteral("Court."));
    InstallerAfficheur(nullptr);
    QApplication::removeTranslator(&traduction);
    EXPECT_EQ(reponse, Reponse::Annuler);
    EXPECT_TRUE(legendes.contains(QStringLiteral("Annuler"))) << legendes.join(u' ').toStdString();
    // Place pour le titre écrit en gras dans la barre, avec l'icône et les boutons de la barre.
    QFont gras = QApplication::font();
    gras.setBold(true);
    gras.setPointSize(10);
    EXPECT_GE(largeur, QFontMetrics(gras).horizontalAdvance(titre) + 100);
}

} // namespace
