#pragma once
// La fenêtre de sélection des classeurs des courses simultanées : un chemin de classeur par
// course, quatre au plus ; "Ok" range les chemins et les noms de course du programme.
#include "shell/classeurs/ChoixFichier.h"
#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

class Frm_SelectionClasseurEpreuves : public QDialog {
    Q_OBJECT
public:
    explicit Frm_SelectionClasseurEpreuves(QWidget* parent = nullptr);
    ~Frm_SelectionClasseurEpreuves() override;

    // Refait à chaque ouverture : les champs repartent des chemins du programme.
    void Form_Load();

    // Index 1 à 4 ; 0 inutilisé.
    QGroupBox* F_ListeCourse = nullptr;
    std::array<QGroupBox*, 5> F_Course{}; // Frame1, F_Course2, F_Course3, F_Course4
    std::array<QLabel*, 5> L_Classeur{};
    std::array<QLineEdit*, 5> T_Classeur{};
    std::array<QToolButton*, 5> Parcourir{};
    ChampTravail Base1;

    // Montrée : chargée d'abord quand elle ne l'est pas (première ouverture, ou après fermeture).
    void setVisible(bool visible) override;

public slots:
    void cmdBouton_Click(int Index);
    void Parcourir_Click(int k);

protected:
    void done(int resultat) override;

private:
    // Pose le texte d'un champ au nom de la fenêtre, puis range les quatre champs.
    void PoserChemin(int k, const QString& texte);
    // SupprimerDoublons puis TasserChemins jusqu'à ce que plus rien ne change.
    void RangerChamps();
    bool m_charge = false;
};
