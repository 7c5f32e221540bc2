#pragma once
// La fenêtre d'ajustement du nombre de tours d'un concurrent : corriger ses tours, le déclarer en
// abandon ou le mettre hors course. Le résultat passe par programme().ResultatTours ; l'appelant
// l'applique au tableau une fois la fenêtre fermée. Créée pour une seule correction, détruite
// ensuite : elle ne garde rien d'une ouverture à l'autre.
#include <QWidget>

class QLabel;

class Frm_Tours : public QWidget {
    Q_OBJECT
public:
    // Centrée sur la fenêtre de chronométrage, qui en est le parent (nullptr : position libre).
    explicit Frm_Tours(QWidget* fenetreChronometrage = nullptr);
    ~Frm_Tours() override;

    QLabel* L_LiDossard;
    QLabel* L_Dossard;
    QLabel* L_liNomcoureur;
    QLabel* L_NomCoureur;
    QLabel* L_liTours;
    QLabel* L_Tours;

    QWidget* Bt_Plus1;          // "+"
    QWidget* Bt_Moins1;         // "-"
    QWidget* Bt_Plus;           // "+ un tours"
    QWidget* Bt_Moins;          // "- un tours"
    QWidget* Bt_Ok;             // "Ok"
    QWidget* Bt_Abandon;        // "Abandon"
    QWidget* Bt_MiseHorsCourse; // "Mise Hors Course"
    QWidget* Bt_Fermer;         // "Annuler"

public slots:
    void Bt_Plus1_Click();
    void Bt_Moins1_Click();
    void Bt_Plus_Click();
    void Bt_Moins_Click();
    void Bt_Ok_Click();
    void Bt_Abandon_Click();
    void Bt_MiseHorsCourse_Click();
    void Bt_Fermer_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load(QWidget* fenetreChronometrage);
    QWidget* Bouton(const QString& nom, const QString& legende, double gauche, double haut,
                    double largeur, double hauteur);
    void Terminer(const QString& resultat);
    bool m_tailleExterieure = false;
};
