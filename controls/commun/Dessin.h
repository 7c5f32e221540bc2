#pragma once
// Tracés au pixel sur l'image d'une surface. Une ligne ne trace pas son dernier point (deux
// lignes qui se suivent ne repassent pas sur leur jonction) ; une boîte et une boîte pleine
// couvrent leurs deux coins.
#include <QImage>

class Dessin {
public:
    explicit Dessin(QImage& image) : m_image(image) {}
    void point(int x, int y, quint32 couleur);
    void ligne(int x1, int y1, int x2, int y2, quint32 couleur);
    void boite(int x1, int y1, int x2, int y2, quint32 couleur);
    void boitePleine(int x1, int y1, int x2, int y2, quint32 couleur);
    // Rectangle de focus pointillé en inversion (droite et bas exclus).
    void rectangleFocus(int gauche, int haut, int droite, int bas);

private:
    QImage& m_image;
};
