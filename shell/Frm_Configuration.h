#pragma once
// La fenêtre de configuration : réglages de la liaison série et des temporisations, essai à la
// main de la liaison avec le décodeur (texte brut reçu, le plus récent en haut), version.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class Frm_Configuration : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Configuration(QWidget* parent = nullptr);
    ~Frm_Configuration() override;

    // Le texte brut reçu du décodeur, tel que la liaison le tient (le plus récent en haut).
    void AfficherTexteRecu(const QString& texte);

    QGroupBox* F_Version;
    QLabel* Label1;
    QLabel* L_NumVersion;
    QLabel* L_Du;
    QLabel* L_DaVersion;
    QLabel* L_NomEXE;

    QGroupBox* F_Connexion;
    QComboBox* C_Port;
    QComboBox* C_Vitesse;
    QComboBox* C_BitsDonnees;
    QComboBox* C_Parite;
    QComboBox* C_StopBit;
    QLabel *L_Port, *L_Vitesse, *L_BitsDonnees, *L_Parite, *L_StopBit, *L_Test;
    QWidget* Bt_TestConnexion;

    QGroupBox* F_Temporisation;
    QLabel *L_Lecture, *L_Classeur, *L_Sauvegarde, *L_VitesseMoyenne, *L_MinuteSeconde;
    QLineEdit *T_MMLecture, *T_SSLecture, *T_MMClasseur, *T_SSClasseur, *T_MMEnregt, *T_SSEnregt;
    QLineEdit* T_VitesseMoyenne;

    QGroupBox* F_ConnexionIP;
    QPlainTextEdit* Text_Message;
    QWidget* Bt_TestConnexionEthernet;
    QWidget* Bt_Arret;

public slots:
    void cmdBouton_Click(int Index);
    void Bt_TestConnexion_Click();
    void Bt_TestConnexionEthernet_Click();
    void Bt_Arret_Click();

protected:
    void done(int resultat) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void ChangementCombo(QComboBox* combo, const QString& valeurActuelle, bool saisieFinie);
    void ValiderTemporisation(QLineEdit* boite, const QString& remplacement);
    void ValiderFocus();
    void CopierCombos();
    void CopierTextes();
    QWidget* Bouton(const QString& nom, const QString& legende, int gauche, int haut, int largeur,
                    int hauteur, QWidget* parent);
    bool m_decharge = false;
};

// La version du programme telle que la fenêtre la montre : "1.0 R 12".
QString TexteVersion(int majeur, int mineur, int revision);
