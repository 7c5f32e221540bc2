#pragma once
// La fenêtre de chronométrage : les quatre courses, leurs panneaux de commande et leurs tableaux.
// Elle dessine les modèles des courses et transforme les clics en opérations des courses ; elle
// ne garde aucun état de chronométrage à elle.
#include "racecontrol/CadreProgression.h"
#include <QPointer>
#include <QWidget>
#include <array>
#include <map>
#include <memory>

class Course;
class Cycle;
class Publication;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QWindow;
class VueGrille;

class Frm_Chronometrage : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Chronometrage(QWidget* parent = nullptr);
    ~Frm_Chronometrage() override;

    void Form_Load();
    void Form_Activate();
    void DisposerFenetre(const QString& mode);
    void MarquerBoutonCourse(const QString& n);
    void AfficherCadreCourse(const QString& n);

    // Le cadre de progression des actions sur les classeurs.
    CadreProgression& cadre();
    Cycle& cycle() { return *m_cycle; }
    VueGrille* grille(int n) const { return m_panneaux[size_t(n - 1)].grille; }
    QWidget* bouton(int n, const QString& nom) const;
    QWidget* boutonCourse(int n) const { return m_panneaux[size_t(n - 1)].Bt_Course; }
    QWidget* boutonActualisation() const { return m_btActualisation; }
    QGroupBox* panneau(int n) const { return m_panneaux[size_t(n - 1)].F_Course; }
    QLabel* etiquette(int n, const QString& nom) const;
    QComboBox* regle(int n) const { return m_panneaux[size_t(n - 1)].regle; }

    // La publication des résultats du programme (nulle : le menu du panneau ne la propose pas).
    void setPublication(Publication* p);
    // En service, l'adresse des pages et son code QR, dans la barre des courses.
    QWidget* bandeauPublication() const { return m_bandeauPublication; }
    // Le menu d'un clic droit sur le panneau de commande de la course n (hors du tableau, dont le
    // clic droit ouvre l'ajustement des tours) : résultats en PDF, publication sur le réseau.
    QMenu* menuPanneau(int n);

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Panneau {
        QGroupBox* F_Course = nullptr;
        QGroupBox* F_Tours = nullptr;  // panneau de commande
        QGroupBox* F_Tours_ = nullptr; // cadre "Tours" des circuits
        QWidget* Bt_Course = nullptr;
        std::map<QString, QWidget*> boutons;
        std::map<QString, QLabel*> etiquettes;
        VueGrille* grille = nullptr;
        QComboBox* regle = nullptr; // règle d'arrivée, modifiable avant le départ
        QLabel* arrivee = nullptr;  // annonce de l'arrivée
    };
    class Cadre;

    QWidget* creerBouton(QWidget* parent, const QString& nom, const QString& legende);
    void creerPanneau(int n);
    void afficherCourse(int n);
    void placerPanneau(int n);
    void montrerPublication();
    void changerRegle(int n);
    double largeurMinimumTwips() const;
    bool retourDUneFenetreDuProgramme() const;
    void disposerApresLeClic(int essais);

    std::array<Panneau, 4> m_panneaux;
    QGroupBox* m_fCourse = nullptr;
    QWidget* m_btActualisation = nullptr;
    QLabel* m_titreHeure = nullptr;
    QLabel* m_heureFin = nullptr;
    QWidget* m_bandeauPublication = nullptr;
    QLabel* m_codeQr = nullptr;
    QLabel* m_adressePublication = nullptr;
    QPointer<QObject> m_exportSuivi;
    QPointer<QWindow> m_fenetrePrecedente;
    std::unique_ptr<Cadre> m_cadre;
    Cycle* m_cycle = nullptr;
    Publication* m_publication = nullptr;
    bool m_charge = false;
};
