#pragma once
// Le code QR d'une adresse (celle de la page des résultats), pour qu'un téléphone l'ouvre d'un
// coup d'œil : dessiné dans un PDF, ou en image pour la fenêtre de chronométrage.
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// Les modules du code (vrai : noir), carré de cote modules ; vide quand le texte ne tient pas
// dans un code QR.
struct CodeQr {
    int cote = 0;
    std::vector<bool> modules;
    bool noir(int x, int y) const { return modules[size_t(y * cote + x)]; }
};
CodeQr CoderQr(const QString& texte);
// Le code dans le carré donné (marge blanche de quatre modules comprise) ; faux s'il n'a pas pu
// être fait.
bool DessinerCodeQr(QPainter& p, const QRectF& carre, const QString& texte);
// Le code en image, pixelsParModule pixels par module, marge comprise (nulle en cas d'échec).
QImage ImageCodeQr(const QString& texte, int pixelsParModule = 4);
