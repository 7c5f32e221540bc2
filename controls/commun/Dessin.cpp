/*
 * Draws pixels, Bresenham lines, outlined and filled boxes and a dotted inverted focus rectangle
 * into a QImage held by reference. Each 32-bit library colour, system colours included, is
 * converted to a QRgb through MAPI. Every pixel write is clipped to the image bounds, so callers
 * may pass out-of-range coordinates. The image must outlive the Dessin, since only a reference is
 * kept.
 */
#include "controls/commun/Dessin.h"

#include "controls/commun/MAPI.h"

#include <algorithm>
#include <cstdlib>

namespace {
QRgb Qrgb(quint32 c) {
    const quint32 v = MAPI::SysColorToRGB(c);
    // Library colours keep red in the low byte and blue in bits 16-23, so the channels are
    // unpacked one by one and repacked with qRgb.
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
} // namespace

void Dessin::point(int x, int y, quint32 couleur) {
    if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
        m_image.setPixel(x, y, Qrgb(couleur));
}

void Dessin::ligne(int x1, int y1, int x2, int y2, quint32 couleur) {
    // Bresenham ; les lignes des contrôles sont droites, le cas général reste juste.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    // The loop stops before plotting (x2,y2). From (0,0) to (3,0) it plots x = 0, 1, 2 only; equal
    // end points plot nothing.
    while (!(x == x2 && y == y2)) {
        point(x, y, couleur);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Dessin::boite(int x1, int y1, int x2, int y2, quint32 couleur) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int x = x1; x <= x2; ++x) {
        point(x, y1, couleur);
        point(x, y2, couleur);
    }
    for (int y = y1; y <= y2; ++y) {
        point(x1, y, couleur);
        point(x2, y, couleur);
    }
}

void Dessin::boitePleine(int x1, int y1, int x2, int y2, quint32 couleur) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, m_image.width() - 1);
    y2 = std::min(y2, m_image.height() - 1);
    // After clipping, a box lying wholly outside the image leaves x1 > x2 or y1 > y2 and draws
    // nothing.
    if (x1 > x2 || y1 > y2) return;
    const QRgb c = Qrgb(couleur);
    for (int y = y1; y <= y2; ++y) {
        // Rows are filled directly through scanLine, which relies on the image having 32 bits per
        // pixel.
        auto* ligne = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        std::fill(ligne + x1, ligne + x2 + 1, c);
    }
}

void Dessin::rectangleFocus(int gauche, int haut, int droite, int bas) {
    if (droite - gauche < 1 || bas - haut < 1) return;
    // Un point sur deux, en inversion : le motif se voit sur toute couleur de face.
    auto inverser = [this, gauche, haut](int x, int y) {
        if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) return;
        // Parity is measured from (gauche, haut), so the corner is always inverted and the dots
        // alternate along each edge. XOR with 0x00FFFFFF flips the colour channels and keeps
        // alpha, so drawing the same rectangle twice restores the image.
        if (((x - gauche) + (y - haut)) % 2 != 0) return;
        m_image.setPixel(x, y, m_image.pixel(x, y) ^ 0x00FFFFFFu);
    };
    for (int x = gauche; x < droite; ++x) {
        inverser(x, haut);
        if (bas - 1 != haut) inverser(x, bas - 1);
    }
    for (int y = haut + 1; y < bas - 1; ++y) {
        inverser(gauche, y);
        if (droite - 1 != gauche) inverser(droite - 1, y);
    }
}
