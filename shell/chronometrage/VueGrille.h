#pragma once
// Le tableau des concurrents à l'écran : une vue dessinée sur le modèle de la grille, lignes et
// colonnes fixes gelées, première colonne défilante suivie (LeftCol), largeurs en twips, couleurs
// et gras des cellules. Elle se redessine une fois par lot de changements, jamais par cellule.
#include <QAbstractScrollArea>
#include <QStringList>
#include <functional>

class GrilleConcurrents;

class VueGrille : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VueGrille(GrilleConcurrents& grille, QWidget* parent = nullptr);

    // Clic droit sur une ligne (bouton 2, ligne sous le pointeur).
    std::function<void(int bouton, int ligne)> surClic;
    // Bouton enfoncé sur une ligne (-1 hors des lignes).
    std::function<void(int bouton, int ligne)> surPression;

    // L'arrivée d'une ligne de concurrent : arrivé ou non, et ses passages gardés après
    // l'arrivée (temps de course), montrés à la suite de ses tours sans être au tableau.
    struct EtatLigne {
        bool arrive = false;
        QStringList apresArrivee;
    };
    std::function<EtatLigne(int ligne)> etatLigne;

    // Ligne sous un point de la zone dessinée (-1 hors des lignes).
    int ligneEn(const QPoint& p) const;
    int hauteurLigne() const;
    // Largeur dessinée : celle du modèle au moins, élargie aux textes que la colonne peut tenir.
    int largeurColonne(int c) const;
    // Une colonne de travail (clé, code) est un trait sans texte.
    bool colonneDeTravail(int c) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;

private:
    void majBarres();
    void aRedessiner();
    int largeurTextes(int c) const;

    GrilleConcurrents& m_grille;
};
