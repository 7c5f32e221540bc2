#pragma once
// La fenêtre d'échange des données : les inscrits de plusieurs courses chargés, ou leurs
// classements enregistrés, d'une seule action, sur les courses cochées. Elle travaille sur les
// modèles des courses (ceux que la fenêtre de chronométrage dessine) ; elle n'en garde rien.
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class Progression;

class Frm_EchangeDonnees : public QDialog {
    Q_OBJECT
public:
    explicit Frm_EchangeDonnees(QWidget* parent = nullptr);
    ~Frm_EchangeDonnees() override;

    // Refait à chaque ouverture : les cases suivent les noms de course du moment.
    void Form_Load();

    QGroupBox* F_Classeur = nullptr;
    std::array<QCheckBox*, 5> C_Course{}; // index 1 à 4
    QWidget* ProgressBar = nullptr;
    QWidget* Bt_Importation = nullptr;
    QWidget* Bt_Mise_a_Jour = nullptr;

    // Vrai pendant une importation ou une exportation.
    bool occupee() const { return m_occupee; }

    void setVisible(bool visible) override;

public slots:
    void Bt_Importation_Click();
    void Bt_Mise_a_Jour_Click();

protected:
    void done(int resultat) override;
    void reject() override;

private:
    enum class Sens { Importation, Exportation };
    void Echanger(Sens sens);
    QWidget* CreerBouton(const QString& nom, const QString& legende);

    std::unique_ptr<Progression> m_barre;
    bool m_charge = false;
    bool m_occupee = false;
};
