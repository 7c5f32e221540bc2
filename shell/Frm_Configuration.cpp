#include "shell/Frm_Configuration.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "racecontrol/ControleCourses.h"
#include "shell/BarreBoutons.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Geometrie.h"
#include "timing/Programme.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <array>
#include <cmath>

#ifndef VIVO_VERSION_MAJEURE
#define VIVO_VERSION_MAJEURE 1
#define VIVO_VERSION_MINEURE 0
#define VIVO_VERSION_REVISION 0
#endif

namespace {

const QString NomConfiguration = QStringLiteral("Frm_Configuration");
constexpr double HauteurConfiguration = 7860, LargeurConfiguration = 6360;

QComboBox* Combo(const QString& nom, const QStringList& liste, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(nom);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(liste);
    return c;
}

// Les listes et le champ des réglages que chacune montre.
std::array<std::pair<QComboBox*, QString Parametres::*>, 5> Listes(const Frm_Configuration& f) {
    return {{{f.C_Port, &Parametres::Port},
             {f.C_Vitesse, &Parametres::Vitesse},
             {f.C_BitsDonnees, &Parametres::BitsDonnees},
             {f.C_Parite, &Parametres::Parite},
             {f.C_StopBit, &Parametres::StopBit}}};
}

bool DebutDUnElement(const QComboBox* combo, const QString& texte) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(texte, Qt::CaseSensitive)) return true;
    return false;
}

QLineEdit* Boite(const QString& nom, QWidget* parent) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(nom);
    return t;
}

} // namespace

QString TexteVersion(int majeur, int mineur, int revision) {
    return QString::number(majeur) + QStringLiteral(".") + QString::number(mineur) +
           QStringLiteral(" R ") + QString::number(revision);
}

Frm_Configuration::Frm_Configuration(QWidget* parent) : QDialog(parent) {
    setObjectName(NomConfiguration);
    setWindowTitle(QStringLiteral("Configuration"));

    F_Version = new QGroupBox(QStringLiteral("A propos de"), this);
    F_Version->setObjectName(QStringLiteral("F_Version"));
    Placer(F_Version, 120, 60, 6120, 900);
    Label1 = Etiquette(QStringLiteral("Label1"), QStringLiteral("Version "), F_Version);
    Placer(Label1, 120, 300, 700, 255);
    L_NumVersion = Etiquette(QStringLiteral("L_NumVersion"), QString(), F_Version);
    Placer(L_NumVersion, 840, 300, 1200, 255);
    L_Du = Etiquette(QStringLiteral("L_Du"), QStringLiteral("Du"), F_Version);
    Placer(L_Du, 2160, 300, 360, 255);
    L_DaVersion = Etiquette(QStringLiteral("L_DaVersion"), QString(), F_Version);
    Placer(L_DaVersion, 2520, 300, 3480, 255);
    L_NomEXE = Etiquette(QStringLiteral("L_NomEXE"), QString(), F_Version);
    Placer(L_NomEXE, 120, 580, 5880, 255);

    F_Connexion = new QGroupBox(QStringLiteral("Connexion série"), this);
    F_Connexion->setObjectName(QStringLiteral("F_Connexion"));
    Placer(F_Connexion, 120, 1020, 6120, 1740);
    QStringList ports;
    for (int i = 1; i <= 30; ++i)
        ports << QStringLiteral("Com%1").arg(i);
    struct Colonne {
        QLabel** etiquette;
        QString nomEtiquette, titre;
        QComboBox** combo;
        QString nomCombo;
        QStringList liste;
    };
    const Colonne colonnes[] = {
        {&L_Port, QStringLiteral("L_Port"), QStringLiteral("Port"), &C_Port,
         QStringLiteral("C_Port"), ports},
        {&L_Vitesse,
         QStringLiteral("L_Vitesse"),
         QStringLiteral("Vitesse"),
         &C_Vitesse,
         QStringLiteral("C_Vitesse"),
         {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
          QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
          QStringLiteral("57600")}},
        {&L_BitsDonnees,
         QStringLiteral("L_BitsDonnees"),
         QStringLiteral("Bits données"),
         &C_BitsDonnees,
         QStringLiteral("C_BitsDonnees"),
         {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
          QStringLiteral("8")}},
        {&L_Parite,
         QStringLiteral("L_Parite"),
         QStringLiteral("Parité"),
         &C_Parite,
         QStringLiteral("C_Parite"),
         {QStringLiteral("Paire"), QStringLiteral("Impaire"), QStringLiteral("Aucune")}},
        {&L_StopBit,
         QStringLiteral("L_StopBit"),
         QStringLiteral("Bit d'arrêt"),
         &C_StopBit,
         QStringLiteral("C_StopBit"),
         {QStringLiteral("1"), QStringLiteral("2")}},
    };
    double gauche = 120;
    for (const Colonne& c : colonnes) {
        *c.etiquette = Etiquette(c.nomEtiquette, c.titre, F_Connexion);
        Placer(*c.etiquette, gauche, 300, 1100, 255);
        *c.combo = Combo(c.nomCombo, c.liste, F_Connexion);
        Placer(*c.combo, gauche, 570, 1100, 330);
        gauche += 1180;
    }
    Bt_TestConnexion = Bouton(QStringLiteral("Bt_TestConnexion"), QStringLiteral("Connexion"), 120,
                              1080, 1620, 450, F_Connexion);
    L_Test = Etiquette(QStringLiteral("L_Test"), QStringLiteral("Ouvrir ou fermer le port"),
                       F_Connexion);
    Placer(L_Test, 1860, 1180, 4100, 255);

    F_Temporisation = new QGroupBox(QStringLiteral("Réglage des temporisations"), this);
    F_Temporisation->setObjectName(QStringLiteral("F_Temporisation"));
    Placer(F_Temporisation, 120, 2880, 6120, 2040);
    L_MinuteSeconde = Etiquette(QStringLiteral("L_MinuteSeconde"), QStringLiteral("MM    :    SS"),
                                F_Temporisation);
    Placer(L_MinuteSeconde, 4320, 260, 1500, 255);
    struct Ligne {
        QLabel** etiquette;
        QString nomEtiquette, titre;
        QLineEdit** mm;
        QString nomMM;
        QLineEdit** ss;
        QString nomSS;
    };
    const Ligne lignes[] = {
        {&L_Lecture, QStringLiteral("L_Lecture"), QStringLiteral("Classement au passage"),
         &T_MMLecture, QStringLiteral("T_MMLecture"), &T_SSLecture, QStringLiteral("T_SSLecture")},
        {&L_Classeur, QStringLiteral("L_Classeur"), QStringLiteral("Classement provisoire"),
         &T_MMClasseur, QStringLiteral("T_MMClasseur"), &T_SSClasseur,
         QStringLiteral("T_SSClasseur")},
        {&L_Sauvegarde, QStringLiteral("L_Sauvegarde"),
         QStringLiteral("Enregistrer les données tout les "), &T_MMEnregt,
         QStringLiteral("T_MMEnregt"), &T_SSEnregt, QStringLiteral("T_SSEnregt")},
    };
    double haut = 560;
    for (const Ligne& l : lignes) {
        *l.etiquette = Etiquette(l.nomEtiquette, l.titre, F_Temporisation);
        Placer(*l.etiquette, 120, haut + 30, 4100, 255);
        *l.mm = Boite(l.nomMM, F_Temporisation);
        Placer(*l.mm, 4320, haut, 560, 315);
        *l.ss = Boite(l.nomSS, F_Temporisation);
        Placer(*l.ss, 5220, haut, 560, 315);
        haut += 380;
    }
    L_VitesseMoyenne =
        Etiquette(QStringLiteral("L_VitesseMoyenne"),
                  QStringLiteral("Vitesse moyenne du calul du temps minimum"), F_Temporisation);
    Placer(L_VitesseMoyenne, 120, haut + 30, 4100, 255);
    T_VitesseMoyenne = Boite(QStringLiteral("T_VitesseMoyenne"), F_Temporisation);
    Placer(T_VitesseMoyenne, 4320, haut, 560, 315);

    F_ConnexionIP = new QGroupBox(QStringLiteral("Test"), this);
    F_ConnexionIP->setObjectName(QStringLiteral("F_ConnexionIP"));
    Placer(F_ConnexionIP, 120, 5040, 6120, 2160);
    Text_Message = new QPlainTextEdit(F_ConnexionIP);
    Text_Message->setObjectName(QStringLiteral("Text_Message"));
    Text_Message->setLineWrapMode(QPlainTextEdit::NoWrap);
    Placer(Text_Message, 120, 300, 4200, 1740);
    Bt_TestConnexionEthernet =
        Bouton(QStringLiteral("Bt_TestConnexionEthernet"), QStringLiteral("Démarrage"), 4440, 300,
               1560, 450, F_ConnexionIP);
    Bt_Arret = Bouton(QStringLiteral("Bt_Arrêt"), QStringLiteral("Arrêt"), 4440, 840, 1560, 450,
                      F_ConnexionIP);

    if (Bt_TestConnexion) ConnecterClic(Bt_TestConnexion, [this] { Bt_TestConnexion_Click(); });
    if (Bt_TestConnexionEthernet)
        ConnecterClic(Bt_TestConnexionEthernet, [this] { Bt_TestConnexionEthernet_Click(); });
    if (Bt_Arret) ConnecterClic(Bt_Arret, [this] { Bt_Arret_Click(); });

    for (const auto& [combo, champ] : Listes(*this)) {
        connect(combo, &QComboBox::editTextChanged, this,
                [this, combo, champ] { ChangementCombo(combo, parametres().*champ, false); });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, combo, champ] { ChangementCombo(combo, parametres().*champ, true); });
    }
    // Les durées d'enregistrement ne sont pas bornées, mais ce sont des nombres.
    for (QLineEdit* boite : {T_MMEnregt, T_SSEnregt})
        boite->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), boite));
    const std::pair<QLineEdit*, QString> validations[] = {
        {T_MMLecture, QStringLiteral("00")},
        {T_SSLecture, QStringLiteral("30")},
        {T_MMClasseur, QStringLiteral("15")},
        {T_SSClasseur, QStringLiteral("00")},
    };
    for (const auto& [boite, remplacement] : validations) {
        connect(boite, &QLineEdit::editingFinished, this,
                [this, boite, remplacement] { ValiderTemporisation(boite, remplacement); });
    }

    // Décodeur débranché : le port est fermé, le bouton le dit.
    connect(&liaison().MSComm, &PortSerie::PortPerdu, this, [this] {
        if (Bt_TestConnexion) FixerLegende(Bt_TestConnexion, QStringLiteral("Connexion"));
    });

    Text_Message->setReadOnly(true);
    connect(&liaison(), &Liaison::Text_MessageChange, this, &Frm_Configuration::AfficherTexteRecu);
    // Chaque ouverture part d'une boîte vide, comme une fenêtre neuve.
    liaison().setText_Message(QString());

    Form_Load();
}

Frm_Configuration::~Frm_Configuration() {
    if (!m_decharge) Form_Unload();
    DetruireControles(this);
}

QWidget* Frm_Configuration::Bouton(const QString& nom, const QString& legende, int gauche, int haut,
                                   int largeur, int hauteur, QWidget* parent) {
    QWidget* b = CreerBoutonCommande(parent, nom, legende);
    if (!b) return nullptr;
    Placer(b, gauche, haut, largeur, hauteur);
    return b;
}

void Frm_Configuration::Form_Load() {
    // Tant qu'elle est montrée, la ligne du décodeur y est montrée brute.
    liaison().setTexteBrut(true);

    const Parametres& p = parametres();
    C_Port->setEditText(p.Port);
    C_Vitesse->setEditText(p.Vitesse);
    C_BitsDonnees->setEditText(p.BitsDonnees);
    C_Parite->setEditText(p.Parite);
    C_StopBit->setEditText(p.StopBit);
    T_MMLecture->setText(p.MMLecture);
    T_SSLecture->setText(p.SSLecture);
    T_MMClasseur->setText(p.MMClasseur);
    T_SSClasseur->setText(p.SSClasseur);
    T_MMEnregt->setText(p.MMEnregt);
    T_SSEnregt->setText(p.SSEnregt);
    T_VitesseMoyenne->setText(p.VitesseMoyenne);

    L_NumVersion->setText(
        TexteVersion(VIVO_VERSION_MAJEURE, VIVO_VERSION_MINEURE, VIVO_VERSION_REVISION));
    // La date de l'exécutable qui tourne, quel que soit son nom de fichier.
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    if (executable.exists()) {
        const QDateTime date = executable.lastModified();
        // Au format du poste quand il est en français ; sinon en français (jamais "5 Dec 2025").
        QLocale poste = QLocale::system();
        if (poste.language() != QLocale::French) poste = QLocale(QLocale::French, QLocale::France);
        L_DaVersion->setText(poste.toString(date.date(), QLocale::ShortFormat) +
                             QStringLiteral(" ") +
                             date.time().toString(QStringLiteral("HH:mm:ss")));
    }
    L_NomEXE->setText(QCoreApplication::applicationName());

    resize(EnPixels(LargeurConfiguration), EnPixels(HauteurConfiguration));
    move(static_cast<int>(std::lround(EnPixels((LargeurEcranTwips() - LargeurConfiguration) / 2))),
         static_cast<int>(std::lround(EnPixels((HauteurEcranTwips() - HauteurConfiguration) / 2))));

    PlacerBoutons(0x10000082, Orientation::Horizontale, this, 2);
}

void Frm_Configuration::ChangementCombo(QComboBox* combo, const QString& valeurActuelle,
                                        bool saisieFinie) {
    const QString texte = combo->currentText();
    if (!texte.isEmpty() && combo->findText(texte, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Le début d'un élément attend la fin de la frappe : remis à chaque touche, "Com2" tapé
    // donnait "Com12".
    if (!saisieFinie && !texte.isEmpty() && DebutDUnElement(combo, texte)) return;
    // Remettre la valeur ne doit pas relancer la règle : une valeur hors liste venue du fichier
    // la relancerait sans fin.
    const QSignalBlocker bloque(combo);
    combo->setEditText(valeurActuelle);
    // La touche suivante remplace la valeur remise au lieu de s'y ajouter ; après la touche en
    // cours, qui placerait encore le curseur.
    QMetaObject::invokeMethod(combo->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
}

void Frm_Configuration::ValiderTemporisation(QLineEdit* boite, const QString& remplacement) {
    if (boite->text().compare(QStringLiteral("59")) > 0) boite->setText(remplacement);
}

void Frm_Configuration::ValiderFocus() {
    // Un clic sur un bouton qui ne prend pas le focus ne valide pas la boîte quittée : on le fait.
    const std::pair<QLineEdit*, QString> validations[] = {
        {T_MMLecture, QStringLiteral("00")},
        {T_SSLecture, QStringLiteral("30")},
        {T_MMClasseur, QStringLiteral("15")},
        {T_SSClasseur, QStringLiteral("00")},
    };
    for (const auto& [boite, remplacement] : validations)
        if (boite->hasFocus()) ValiderTemporisation(boite, remplacement);
}

void Frm_Configuration::CopierCombos() {
    Parametres& p = parametres();
    // Une frappe inachevée ("Com") n'entre pas dans les réglages.
    for (const auto& [combo, champ] : Listes(*this))
        ChangementCombo(combo, p.*champ, true);
    p.Port = C_Port->currentText();
    p.Vitesse = C_Vitesse->currentText();
    p.BitsDonnees = C_BitsDonnees->currentText();
    p.Parite = C_Parite->currentText();
    p.StopBit = C_StopBit->currentText();
}

void Frm_Configuration::CopierTextes() {
    Parametres& p = parametres();
    p.MMLecture = T_MMLecture->text();
    p.SSLecture = T_SSLecture->text();
    p.MMClasseur = T_MMClasseur->text();
    p.SSClasseur = T_SSClasseur->text();
    p.MMEnregt = T_MMEnregt->text();
    p.SSEnregt = T_SSEnregt->text();
    p.VitesseMoyenne = T_VitesseMoyenne->text();
}

void Frm_Configuration::cmdBouton_Click(int Index) {
    QWidget* bouton = cmdBouton(this, Index);
    if (!bouton) return;
    const QString code = bouton->property(ProprieteBarre::Tag).toString();
    if (code == QStringLiteral("A1")) {
        reject();
    } else if (code == QStringLiteral("E0")) {
        ValiderFocus();
        CopierCombos();
        CopierTextes();
        EcrireSetup();
    } else if (code == QStringLiteral("O0")) {
        ValiderFocus();
        CopierCombos();
        CopierTextes();
        accept();
    }
}

void Frm_Configuration::Bt_TestConnexion_Click() {
    CopierCombos();
    const QString deconnexion = QStringLiteral("Déconnexion");
    const QString connexion = QStringLiteral("Connexion");
    QString resultat;
    if (Legende(Bt_TestConnexion) != deconnexion) {
        FixerLegende(Bt_TestConnexion, deconnexion);
        resultat = OuvrirPort(liaison());
    } else {
        FixerLegende(Bt_TestConnexion, connexion);
        resultat = FermerPort(liaison());
        liaison().setText_Message(QString());
    }
    if (resultat != QStringLiteral("Erreur")) {
        AfficherMessage(QStringLiteral("Test de connexion au port com"), Boutons::Information,
                        resultat);
    } else {
        FixerLegende(Bt_TestConnexion,
                     Legende(Bt_TestConnexion) == deconnexion ? connexion : deconnexion);
    }
}

void Frm_Configuration::Bt_TestConnexionEthernet_Click() {
    controleCourses().DemarrageEssai();
}

void Frm_Configuration::Bt_Arret_Click() {
    controleCourses().ArretEssai();
}

void Frm_Configuration::AfficherTexteRecu(const QString& texte) {
    // Le décodeur sépare les lots par un retour chariot seul : une ligne chacun à l'écran.
    QString affiche = texte;
    affiche.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    affiche.replace(QChar(u'\r'), QChar(u'\n'));
    Text_Message->setPlainText(affiche);
}

void Frm_Configuration::showEvent(QShowEvent* e) {
    // Rouverte après une fermeture : la prochaine fermeture décharge de nouveau.
    m_decharge = false;
    QDialog::showEvent(e);
}

void Frm_Configuration::done(int resultat) {
    if (!m_decharge) Form_Unload();
    QDialog::done(resultat);
}

void Frm_Configuration::Form_Unload() {
    m_decharge = true;
    controleCourses().FermetureConfiguration();
}
