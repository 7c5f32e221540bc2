#include "publication/CodeQr.h"
#include <QPainter>
#include <qrencode.h>

namespace {
// La marge blanche autour du code, que les lecteurs attendent.
constexpr int Marge = 4;
} // namespace

CodeQr CoderQr(const QString& texte) {
    CodeQr c;
    const QByteArray utf8 = texte.toUtf8();
    QRcode* q = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!q) return c;
    c.cote = q->width;
    c.modules.resize(size_t(q->width) * size_t(q->width));
    for (size_t i = 0; i < c.modules.size(); ++i)
        c.modules[i] = q->data[i] & 1;
    QRcode_free(q);
    return c;
}

bool DessinerCodeQr(QPainter& p, const QRectF& carre, const QString& texte) {
    const CodeQr c = CoderQr(texte);
    if (c.cote == 0) return false;
    const double module = std::min(carre.width(), carre.height()) / (c.cote + 2 * Marge);
    p.save();
    p.fillRect(carre, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPointF origine = carre.topLeft() + QPointF(Marge * module, Marge * module);
    // Une ligne de modules noirs voisins en un seul rectangle : un PDF plus léger, sans joints.
    for (int y = 0; y < c.cote; ++y)
        for (int x = 0; x < c.cote;) {
            if (!c.noir(x, y)) {
                ++x;
                continue;
            }
            int fin = x;
            while (fin < c.cote && c.noir(fin, y))
                ++fin;
            p.drawRect(QRectF(origine + QPointF(x * module, y * module),
                              QSizeF((fin - x) * module, module)));
            x = fin;
        }
    p.restore();
    return true;
}

QImage ImageCodeQr(const QString& texte, int pixelsParModule) {
    const CodeQr c = CoderQr(texte);
    if (c.cote == 0) return {};
    const int cote = (c.cote + 2 * Marge) * pixelsParModule;
    QImage image(cote, cote, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < c.cote; ++y)
        for (int x = 0; x < c.cote; ++x)
            if (c.noir(x, y))
                for (int dy = 0; dy < pixelsParModule; ++dy)
                    for (int dx = 0; dx < pixelsParModule; ++dx)
                        image.setPixel((x + Marge) * pixelsParModule + dx,
                                       (y + Marge) * pixelsParModule + dy, 0xff000000);
    return image;
}
