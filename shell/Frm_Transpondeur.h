#pragma once
// La fenêtre principale : une barre en haut de l'écran avec les quatre boutons qui ouvrent les
// autres fenêtres. Elle reste chargée tout le programme : le port série lui appartient.
#include <QWidget>
#include <functional>

class Frm_Transpondeur : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Transpondeur(QWidget* parent = nullptr);
    ~Frm_Transpondeur() override;

    // Séquence de démarrage. false : le programme doit s'arrêter (un autre exemplaire tourne).
    bool Form_Load();
    // Chronométrage et Echange des données seulement quand la course 1 a un classeur ".xls".
    void Form_Activate();

    QWidget* Bouton1 = nullptr; // Configuration
    QWidget* Bouton2 = nullptr; // Choix des épreuves
    QWidget* Bouton3 = nullptr; // Chronométrage
    QWidget* Bouton4 = nullptr; // Echange des données

    // Ce qui termine le programme après confirmation (les tests le remplacent).
    static std::function<void()>& FinProgramme();

public slots:
    void Bouton1_Click();
    void Bouton2_Click();
    void Bouton3_Click();
    void Bouton4_Click();

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* CreerBouton(const QString& nom, int gauche, const QString& legende);
    void OuvrirFenetre(const QString& nom);
    void PoserGeometrie();
    bool m_tailleExterieure = false;
    // La fenêtre de chronométrage est ouverte : les quatre boutons attendent qu'elle se ferme.
    bool m_chronometrageOuvert = false;
};

// Le texte du refus d'un exemplaire de plus, n exemplaires tournant en tout.
QString TexteUnicite(int n);
