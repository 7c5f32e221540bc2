/*
 * Implements a two-half spin control that holds a 16-bit value and steps it by Increment between
 * Min and Max, with optional wrap at either end. Its picture is one of six frames cut from a strip
 * built once per orientation by Bande and Cadre. activePart selects the frame, and Refresh
 * schedules a repaint only when orientation or part differs from what paintEvent last drew. Keys
 * arrive through keyPressEvent, while mouse input comes from a GSubClasser that forwards window
 * messages to SurMessage. InitProperties and ReadProperties clear ready so the setters do not
 * resize and repaint one by one, then paint once at the end.
 */
#include "controls/GXPUpDown/GXPUpDown.h"

#include "controls/commun/Ambiant.h"
#include "controls/commun/Clavier.h"
#include "controls/commun/Dessin.h"
#include "controls/commun/Frappe.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/MAPI.h"
#include "controls/commun/MSubClasser.h"
#include "controls/commun/Outils.h"
#include "controls/commun/SacProprietes.h"

#include <QBasicTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int Repetition = 125; // ms entre deux pas, bouton tenu
constexpr int Partage = 120;    // twips : la limite des deux moitiés

const quint32 Corps = MAPI::RGB(192, 211, 251);
const quint32 Bord = MAPI::RGB(225, 235, 253);
const quint32 Ombre = MAPI::RGB(120, 140, 190);
const quint32 Survol = MAPI::RGB(212, 235, 253);
const quint32 Appui = MAPI::RGB(147, 171, 240);
const quint32 Chevron = MAPI::RGB(77, 97, 133);

// Une image : l (largeur) x h, première moitié en haut (verticale) ou à gauche.
void Cadre(QImage& img, int x0, int l, int h, bool verticale, int partie) {
    // Frame index partie: 0 normal, 1 and 2 hover on the first or second half, 3 and 4 pressed on
    // the first or second half, 5 disabled, which ignores the halves.
    Dessin d(img);
    const bool inactif = partie == 5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < l; ++x) {
            // The first half is the top rows of a vertical frame or the left columns of a
            // horizontal one; with h = 16 that is rows 0 to 7.
            const bool premiere = verticale ? y < h / 2 : x < l / 2;
            quint32 c = inactif ? MAPI::RGB(218, 218, 218) : Corps;
            if (!inactif) {
                if ((partie == 1 && premiere) || (partie == 2 && !premiere)) c = Survol;
                if ((partie == 3 && premiere) || (partie == 4 && !premiere)) c = Appui;
            }
            d.point(x0 + x, y, c);
        }
    if (inactif) {
        d.boite(x0, 0, x0 + l - 1, h - 1, MAPI::RGB(216, 216, 216));
    } else {
        // Light top and left edges, dark bottom and right ones; disabled frames get a flat box
        // instead.
        d.ligne(x0, 0, x0 + l, 0, Bord);
        d.ligne(x0, 0, x0, h, Bord);
        d.ligne(x0, h - 1, x0 + l, h - 1, Ombre);
        d.ligne(x0 + l - 1, 0, x0 + l - 1, h, Ombre);
    }
    // Coins arrondis.
    const quint32 coin = inactif ? MAPI::RGB(240, 240, 240) : MAPI::RGB(236, 233, 216);
    d.point(x0, 0, coin), d.point(x0 + l - 1, 0, coin), d.point(x0, h - 1, coin),
        d.point(x0 + l - 1, h - 1, coin);
    // Chevrons de 7 points de large, pointe en colonne (ligne) 7.
    for (int i = 0; i < 4; ++i)
        for (int j = -i; j <= i; ++j) {
            // Row i of a chevron is 2i + 1 points wide (j from -i to i), so widths 1, 3, 5 and 7
            // from the tip. Both arrows are drawn on every frame, disabled included.
            if (verticale) {
                d.point(x0 + 7 + j, 2 + i, Chevron);  // vers le haut, lignes 2 à 5
                d.point(x0 + 7 + j, 13 - i, Chevron); // vers le bas, lignes 10 à 13
            } else {
                d.point(x0 + 2 + i, 7 + j, Chevron);  // vers la gauche, colonnes 2 à 5
                d.point(x0 + 13 - i, 7 + j, Chevron); // vers la droite, colonnes 10 à 13
            }
        }
}

QImage Bande(bool verticale) {
    // Vertical frames are 15 x 16 and horizontal ones 16 x 15; frame n starts at x = n * l, so a
    // vertical strip is 90 x 16.
    const int l = verticale ? 15 : 16, h = verticale ? 16 : 15;
    QImage img(6 * l, h, QImage::Format_RGB32);
    for (int n = 0; n < 6; ++n)
        Cadre(img, n * l, l, h, verticale, n);
    return img;
}

} // namespace

struct KELMOR_NO_EXPORT GXPUpDown::Prive {
    GXPUpDown* q;
    // Both strips are built once per control and never change afterwards.
    explicit Prive(GXPUpDown* u) : q(u), imH(Bande(false)), imV(Bande(true)) {}

    bool enabled = true;
    qint16 value = 0;
    COrientation orientation = Vertical;
    qint16 increment = 1;
    qint16 min = 0;
    qint16 max = 10;
    CWrap wrap = Li_WithOut;

    // Frame to show, 0 to 5 as in Cadre; 3 or 4 while the left button is held on a half.
    qint16 activePart = 0;
    // Set by WM_MOUSEHOVER and cleared on leaving; repeat ticks step only while it is true.
    bool pointerInside = false;
    // False during InitProperties and ReadProperties, so Peindre does nothing until every property
    // is set.
    bool ready = false;
    std::unique_ptr<GSubClasser> sousClasseur;
    QBasicTimer timer1;
    // Last pointer position from a mouse message, reused by messages that carry none.
    QPoint dernierePosition;
    // Key orientation * 10 + part, so a vertical control pressed on its first half gives 13; -1
    // forces the first paint.
    int affichee = -1; // la partie peinte la dernière fois
    const QImage imH;
    const QImage imV;

    void Peindre();
    void StepValue(const QString& sens);
    bool PremiereMoitie(const QPoint& p) const;
    void SurMessage(qint32 h, qint32 uMsg, qint32 wParam, qint32 lParam);
    void DemarrerSousClassement();
};

GXPUpDown::GXPUpDown(QWidget* parent) : QWidget(parent), d(std::make_unique<Prive>(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(15, 16);
    d->activePart = 0;
    Refresh();
}

// Subclassing stops before the subclasser is destroyed, so no message reaches SurMessage once d is
// gone.
GXPUpDown::~GXPUpDown() {
    if (d->sousClasseur) d->sousClasseur->StopSubClassing();
    d->sousClasseur.reset();
}

qint32 GXPUpDown::hwnd() const {
    return HwndDe(const_cast<GXPUpDown*>(this));
}

// --- Propriétés -----------------------------------------------------------------------------

bool GXPUpDown::Enabled() const {
    return d->enabled;
}
qint16 GXPUpDown::Value() const {
    return d->value;
}
GXPUpDown::COrientation GXPUpDown::Orientation() const {
    return d->orientation;
}
qint16 GXPUpDown::Increment() const {
    return d->increment;
}
qint16 GXPUpDown::Min() const {
    return d->min;
}
qint16 GXPUpDown::Max() const {
    return d->max;
}
GXPUpDown::CWrap GXPUpDown::Wrap() const {
    return d->wrap;
}

void GXPUpDown::SetValue(qint16 valeur) {
    // No range check: any value is stored. Change fires only on an actual change, and
    // PropertyChanged on every call unless a Change handler deleted the control.
    const bool change = valeur != d->value;
    d->value = valeur;
    QPointer<GXPUpDown> garde(this);
    if (change) emit Change();
    if (garde) emit PropertyChanged(QStringLiteral("Value"));
}

void GXPUpDown::SetEnabled(bool valeur) {
    d->enabled = valeur;
    // Peindre leads to Refresh, which swaps the resting frame between 0 and 5.
    d->Peindre();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void GXPUpDown::SetOrientation(COrientation valeur) {
    d->orientation = valeur;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void GXPUpDown::SetIncrement(qint16 valeur) {
    // Increment, Min, Max and Wrap are read only by StepValue, so their setters do not repaint.
    d->increment = valeur;
    emit PropertyChanged(QStringLiteral("Increment"));
}

void GXPUpDown::SetMin(qint16 valeur) {
    d->min = valeur;
    emit PropertyChanged(QStringLiteral("Min"));
}

void GXPUpDown::SetMax(qint16 valeur) {
    d->max = valeur;
    emit PropertyChanged(QStringLiteral("Max"));
}

void GXPUpDown::SetWrap(CWrap valeur) {
    d->wrap = valeur;
    emit PropertyChanged(QStringLiteral("Wrap"));
}

// --- Pas ------------------------------------------------------------------------------------

void GXPUpDown::Prive::StepValue(const QString& sens) {
    const bool haut = sens == QLatin1String("Up");
    // Any other direction string, or an empty range, leaves the value alone.
    if (!haut && sens != QLatin1String("Down")) return;
    if (min == max) return;
    // Min may exceed Max; Up then moves toward Max by subtracting Increment. Example: Min 10, Max
    // 0, Increment 1, Value 0, Up: pas -1, nouvelle -1, below the bound 0.
    const bool croissant = max > min;
    // Calculée hors des 16 bits : une somme qui en sort dépasse forcément la borne visée.
    const int pas = (haut == croissant) ? increment : -increment;
    const int nouvelle = int(value) + pas;
    const int bout = haut ? max : min;
    const bool versLeHaut = haut == croissant; // la borne est au-dessus
    // Ascending example: Min 0, Max 10, Increment 1, Value 10, Up: nouvelle 11 > 10, so the step
    // overshoots.
    const bool depasse = versLeHaut ? nouvelle > bout : nouvelle < bout;
    if (depasse) {
        // Up wraps to Min only with Li_Both or Li_Max, Down to Max only with Li_Both or Li_Min; a
        // wrap lands exactly on the other bound however far the step went past.
        const bool boucleMax = wrap == Li_Both || wrap == Li_Max;
        const bool boucleMin = wrap == Li_Both || wrap == Li_Min;
        if (haut && boucleMax)
            q->SetValue(min);
        else if (!haut && boucleMin)
            q->SetValue(max);
        return; // sinon la valeur reste (elle n'est pas ramenée à la borne)
    }
    // Un pas négatif peut sortir des 16 bits sans passer la borne : rien ne change alors.
    if (nouvelle < INT16_MIN || nouvelle > INT16_MAX) return;
    q->SetValue(qint16(nouvelle));
}

bool GXPUpDown::Prive::PremiereMoitie(const QPoint& p) const {
    // Position along the arrow axis in twips: below 120 twips is the first half, top or left.
    const int le_long = orientation == Horizontal ? p.x() : p.y();
    return le_long * TwipsParPixel < Partage;
}

// --- Dessin ---------------------------------------------------------------------------------

void GXPUpDown::Prive::Peindre() {
    if (!ready) return;
    // Forces the fixed frame size on every call, resizeEvent included, so any resize is undone; an
    // orientation outside the enum keeps its size.
    if (orientation == Horizontal)
        q->resize(16, 15);
    else if (orientation == Vertical)
        q->resize(15, 16);
    q->Refresh();
}

void GXPUpDown::Refresh() {
    // Only the resting parts follow Enabled: 0 becomes 5 when disabled and 5 goes back to 0 when
    // enabled. Hover and pressed parts 1 to 4 are kept even when disabled.
    if (d->activePart == 0 || d->activePart == 5) d->activePart = d->enabled ? 0 : 5;
    // La copie se fait au prochain passage de peinture ; rien à refaire si l'image est la même.
    const int image = d->orientation * 10 + d->activePart;
    if (image != d->affichee) update();
}

void GXPUpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The source x is the frame width times the part, e.g. horizontal part 2 starts at x = 32 in
    // imH.
    if (d->orientation == Horizontal)
        p.drawImage(0, 0, d->imH, 16 * d->activePart, 0, 16, 15);
    else if (d->orientation == Vertical)
        p.drawImage(0, 0, d->imV, 15 * d->activePart, 0, 15, 16);
    // Records what is on screen so Refresh can skip an identical repaint.
    d->affichee = d->orientation * 10 + d->activePart;
}

void GXPUpDown::resizeEvent(QResizeEvent*) {
    d->Peindre();
}

// --- Cycle de vie ---------------------------------------------------------------------------

void GXPUpDown::InitProperties() {
    // With ready false each setter's Peindre is a no-op; the single Peindre after ready = true
    // resizes and repaints once.
    d->ready = false;
    SetValue(0);
    SetEnabled(true);
    SetIncrement(1);
    SetMin(0);
    SetMax(10);
    SetOrientation(Vertical);
    SetWrap(Li_WithOut);
    // Comme le bouton : créé en cours d'exécution, il voit aussi la souris.
    if (AmbiantDe(this).UserMode) d->DemarrerSousClassement();
    d->ready = true;
    d->Peindre();
}

void GXPUpDown::ReadProperties(const SacProprietes& sac) {
    d->ready = false;
    auto lire = [&sac](const char* cle, const QVariant& defaut) {
        return sac.ReadProperty(QLatin1String(cle), defaut);
    };
    SetValue(qint16(lire("Value", 0).toInt()));
    SetEnabled(lire("Enabled", true).toBool());
    SetIncrement(qint16(lire("Increment", 1).toInt()));
    SetMin(qint16(lire("Min", 0).toInt()));
    SetMax(qint16(lire("Max", 10).toInt()));
    // The fallbacks 1 and 3 are Vertical and Li_WithOut, matching InitProperties; stored integers
    // are cast straight to the enums.
    SetOrientation(COrientation(lire("Orientation", 1).toInt()));
    SetWrap(CWrap(lire("Wrap", 3).toInt()));
    // The subclasser, and with it every mouse step, starts only when the ambient UserMode is true.
    if (AmbiantDe(this).UserMode) d->DemarrerSousClassement();
    d->ready = true;
    d->Peindre();
}

void GXPUpDown::WriteProperties(SacProprietes& sac) const {
    auto ecrire = [&sac](const char* cle, const QVariant& v, const QVariant& defaut) {
        sac.WriteProperty(QLatin1String(cle), v, defaut);
    };
    // Enums and qint16 values are written as int, the form ReadProperties turns back with toInt.
    ecrire("Value", int(d->value), 0);
    ecrire("Enabled", d->enabled, true);
    ecrire("Increment", int(d->increment), 1);
    ecrire("Min", int(d->min), 0);
    ecrire("Max", int(d->max), 10);
    ecrire("Orientation", int(d->orientation), 1);
    ecrire("Wrap", int(d->wrap), 3);
}

// --- Clavier --------------------------------------------------------------------------------

void GXPUpDown::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return QWidget::keyPressEvent(e);
    QPointer<GXPUpDown> garde(this);
    qint16 code = 0;
    // If Annoncer returns false there is no step and no character announcement.
    if (!Clavier::Annoncer(this, &GXPUpDown::KeyDown, e, code)) return;
    // L'orientation n'est pas consultée : Gauche allume la première moitié et monte.
    if (code == 37 || code == 38) {
        // The lit half keeps its hover frame until the key is released.
        d->activePart = 1;
        d->StepValue(QStringLiteral("Up"));
        // SetValue emits Change, whose handler may delete the control.
        if (!garde) return;
        Refresh();
    } else if (code == 39 || code == 40) {
        d->activePart = 2;
        d->StepValue(QStringLiteral("Down"));
        if (!garde) return;
        Refresh();
    }
    Clavier::AnnoncerCaractere(this, e);
}

void GXPUpDown::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    qint16 code = 0;
    if (!Clavier::Annoncer(this, &GXPUpDown::KeyUp, e, code)) return;
    // Releasing any of the four codes returns to the resting frame, which Refresh turns into 5
    // when disabled.
    if (code >= 37 && code <= 40) {
        d->activePart = 0;
        Refresh();
    }
}

// --- Souris, par le sous-classeur -----------------------------------------------------------

// Gardées pour soi : l'appui ne remonte pas au conteneur.
void GXPUpDown::mousePressEvent(QMouseEvent* e) {
    e->accept();
}
void GXPUpDown::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
}
void GXPUpDown::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
}

void GXPUpDown::Prive::DemarrerSousClassement() {
    // A second call, as from InitProperties then ReadProperties, stops the old subclasser before
    // replacing it.
    if (sousClasseur) sousClasseur->StopSubClassing();
    sousClasseur = std::make_unique<GSubClasser>();
    // Aucun message listé : tous les messages de la fenêtre lèvent Msg1.
    sousClasseur->Controls.Add(q->hwnd(), MsgProc_1);
    // Direct connection: SurMessage runs inside the emission. The lambda captures Prive, and q as
    // context ends the connection with the control.
    QObject::connect(
        sousClasseur.get(), &GSubClasser::Msg1, q,
        [this](qint32 h, qint32 uMsg, qint32 wParam, qint32 lParam, qint32&, qint32&, qint32) {
            SurMessage(h, uMsg, wParam, lParam);
        },
        Qt::DirectConnection);
    sousClasseur->StartSubClassing();
}

void GXPUpDown::Prive::SurMessage(qint32 h, qint32 uMsg, qint32 wParam, qint32 lParam) {
    // Only these three messages carry the pointer in lParam, low word x and high word y; hover,
    // leave and timer messages reuse dernierePosition.
    const bool souris = uMsg == WM_MOUSEMOVE || uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONUP;
    if (souris) dernierePosition = QPoint(GSubClasser::loword(lParam), GSubClasser::Hiword(lParam));
    const QPoint p = dernierePosition;
    // Signals report twips: pixels times TwipsParPixel.
    const float x = float(p.x() * TwipsParPixel), y = float(p.y() * TwipsParPixel);
    // connue is false for an orientation outside the enum; no half is picked then and activePart
    // is kept.
    const bool connue = orientation == Horizontal || orientation == Vertical;
    const bool premiere = PremiereMoitie(p);
    QPointer<GXPUpDown> garde(q);
    switch (uMsg) {
    case WM_LBUTTONDOWN:
        // Pressing starts the 125 ms repeat without stepping at once; the first step comes from
        // the first tick.
        timer1.start(Repetition, q);
        if (connue) activePart = premiere ? 3 : 4;
        emit q->MouseDown(1, x, y);
        if (garde) q->Refresh();
        break;
    case WM_LBUTTONUP:
        timer1.stop();
        // Release shows the hover frame of the half under the pointer.
        if (connue) activePart = premiere ? 1 : 2;
        emit q->MouseUp(1, x, y);
        if (garde) q->Refresh();
        break;
    case WM_TIMER:
        // Only ticks of timer1 step. Vertical: the top half steps Up; horizontal: the left half
        // steps Down, while the keyboard's first two codes step Up.
        if (wParam != timer1.timerId()) break;
        if (pointerInside && connue) {
            activePart = premiere ? 3 : 4;
            if (orientation == Vertical)
                StepValue(premiere ? QStringLiteral("Up") : QStringLiteral("Down"));
            else
                StepValue(premiere ? QStringLiteral("Down") : QStringLiteral("Up"));
        }
        if (garde) q->Refresh();
        break;
    case WM_MOUSEMOVE:
        if (!q->rect().contains(p)) {
            // Le pointeur a quitté la fenêtre, bouton tenu : la capture et la répétition
            // s'arrêtent, comme quand la sortie est annoncée (WM_MOUSELEAVE).
            activePart = 0;
            pointerInside = false;
            timer1.stop();
            q->Refresh();
            break;
        }
        // Tracking is requested again on every move inside the window.
        if (sousClasseur) sousClasseur->TrackMouseEvents(h, true);
        // While a half is pressed (3 or 4) moves change nothing; otherwise MouseMove fires only
        // when the hovered half changes, or on every move when the orientation is unknown.
        if (activePart < 3) {
            const qint16 partie = !connue ? activePart : qint16(premiere ? 1 : 2);
            if (partie != activePart || !connue) {
                activePart = partie;
                emit q->MouseMove(x, y);
                if (garde) q->Refresh();
            }
        }
        break;
    case WM_MOUSEHOVER:
        pointerInside = true;
        // Revenu bouton tenu : la répétition reprend.
        if (((wParam & 1) || (QGuiApplication::mouseButtons() & Qt::LeftButton)) &&
            !timer1.isActive())
            timer1.start(Repetition, q);
        q->Refresh();
        break;
    case WM_MOUSELEAVE:
        activePart = 0;
        pointerInside = false;
        timer1.stop();
        q->Refresh();
        break;
    default:
        // Every other message refreshes too, which is cheap since a paint is scheduled only when
        // the frame changed.
        q->Refresh();
        break;
    }
}
