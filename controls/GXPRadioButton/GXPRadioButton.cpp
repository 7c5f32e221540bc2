/*
 * Builds a radio button from three widgets: a 13 x 13 picture box painted through the event
 * filter, a label for the caption, and the control itself, which draws only the focus rectangle.
 * Prive holds the property values and the index of the picture shown. MajImage derives that index
 * from Value and the enabled state, while mouse handling overrides it with hover and pressed
 * pictures until the 10 ms timer sees the pointer leave. Mouse events from all three widgets go
 * through eventFilter and are re-emitted as signals; a left release or key code 32 emits Click and
 * then turns the button on, which switches off its sibling radio buttons. Every setter emits
 * PropertyChanged with the property name.
 */
#include "controls/GXPRadioButton/GXPRadioButton.h"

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
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

// Les huit images : 0 éteint, 1 survolé, 2 enfoncé, 3 inactif, 4 à 7 allumé.
QList<QPixmap> Images() {
    QList<QPixmap> l;
    // Index k: k % 4 picks normal, hover, pressed or disabled, and k >= 4 adds the dot, so 5 is
    // lit hover, 6 lit pressed and 7 lit disabled.
    for (int k = 0; k < 8; ++k) {
        const int etat = k % 4;
        const bool allume = k >= 4;
        QImage img(13, 13, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const QColor anneau = etat == 3   ? QColor(202, 200, 187)
                              : etat == 1 ? QColor(248, 179, 48)
                                          : QColor(28, 81, 128);
        const QColor face = etat == 1   ? QColor(255, 240, 200)
                            : etat == 2 ? QColor(200, 200, 190)
                            : etat == 3 ? QColor(240, 240, 240)
                                        : QColor(255, 255, 255);
        const QColor point = etat == 3 ? QColor(161, 161, 146) : QColor(33, 161, 33);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                // Distance from the centre pixel (6,6). Beyond 6.4 the pixel stays transparent,
                // from 5.2 to 6.4 it is ring, inside that it is face, and at 2.6 or less it is the
                // dot when lit. Example: (0,6) gives r = 6, a ring pixel; (6,8) gives r = 2, a dot
                // pixel on pictures 4 to 7.
                const double r = std::hypot(x - 6.0, y - 6.0);
                if (r > 6.4) continue;
                QColor c = r >= 5.2 ? anneau : face;
                if (allume && r <= 2.6) c = point;
                img.setPixelColor(x, y, c);
            }
        l << QPixmap::fromImage(img);
    }
    return l;
}

} // namespace

struct KELMOR_NO_EXPORT GXPRadioButton::Prive {
    GXPRadioButton* q;
    explicit Prive(GXPRadioButton* r) : q(r) {}

    bool value = false;
    quint32 backColor = MAPI::CouleurSysteme(15);
    quint32 foreColor = 0;
    // Read only by paintEvent to decide whether to draw the focus rectangle.
    bool hasFocus = false;
    QWidget* p = nullptr; // boîte d'image : peinte ici, pour garder ses couleurs même inactive
    // Index into img, 0 to 7, of the picture p shows; changed only through Montrer so p repaints.
    int image = 0;
    QLabel* lbl = nullptr;
    QList<QPixmap> img;
    QBasicTimer timer1; // 10 ms : le pointeur est-il sorti ?

    // Shows a picture without touching value; the mouse code uses it for the transient hover and
    // pressed pictures.
    void Montrer(int k) {
        image = k;
        p->update();
    }
    // Resting picture: enabled gives 0 or 4, disabled 3 or 7. Hover and pressed pictures last
    // until MouseOut or any setter that calls this replaces them.
    void MajImage() { Montrer(q->isEnabled() ? (value ? 4 : 0) : (value ? 7 : 3)); }
    void CouleurLibelle();
    void Disposition();
};

GXPRadioButton::GXPRadioButton(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Prive>(this)) {
    // img must be filled before p can be painted, and p and lbl must exist before Disposition and
    // MajImage below use them.
    d->img = Images();
    d->p = new QWidget(this);
    d->p->setObjectName(QStringLiteral("p"));
    d->lbl = new QLabel(this);
    d->lbl->setObjectName(QStringLiteral("lbl"));
    d->lbl->setAttribute(Qt::WA_TranslucentBackground);
    // The control filters its own events and those of both children, so clicks on the picture or
    // the label reach eventFilter; tracking makes moves arrive with no button held.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(d->p),
                       static_cast<QWidget*>(d->lbl)}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // Default size is given in twips and converted with TwipsParPixel.
    resize(1695 / TwipsParPixel, 375 / TwipsParPixel);
    d->Disposition();
    d->MajImage();
    d->CouleurLibelle();
    // Puts the default back colour into the palette, which autoFillBackground then paints.
    SetBackColor(d->backColor);
}

GXPRadioButton::~GXPRadioButton() = default;

qint32 GXPRadioButton::hwnd() const {
    return HwndDe(const_cast<GXPRadioButton*>(this));
}

// --- Propriétés -----------------------------------------------------------------------------

bool GXPRadioButton::Enabled() const {
    return isEnabled();
}
bool GXPRadioButton::Value() const {
    return d->value;
}
QString GXPRadioButton::Caption() const {
    return d->lbl->text();
}
QFont GXPRadioButton::Font() const {
    return d->lbl->font();
}
quint32 GXPRadioButton::BackColor() const {
    return d->backColor;
}
quint32 GXPRadioButton::ForeColor() const {
    return d->foreColor;
}

void GXPRadioButton::SetValue(bool valeur) {
    // Only turning on clears others. Every other GXPRadioButton that is a direct child of the same
    // parent and is on gets Value false, which runs its own SetValue and PropertyChanged. Radio
    // buttons in nested containers are not touched.
    if (valeur && parentWidget()) {
        // Par le nom de la propriété, comme n'importe quel conteneur le ferait.
        for (auto* autre :
             parentWidget()->findChildren<GXPRadioButton*>(Qt::FindDirectChildrenOnly))
            if (autre != this && autre->property("Value").toBool())
                autre->setProperty("Value", false);
    }
    // Value is stored and the picture reset even when unchanged, so PropertyChanged fires on each
    // call.
    d->value = valeur;
    d->MajImage();
    emit PropertyChanged(QStringLiteral("Value"));
}

void GXPRadioButton::SetEnabled(bool valeur) {
    // The picture and label colour depend on isEnabled, so both are refreshed after setEnabled.
    setEnabled(valeur);
    d->MajImage();
    d->CouleurLibelle();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void GXPRadioButton::SetCaption(const QString& valeur) {
    // adjustSize in Disposition depends on text and font, so both setters re-lay out the label.
    d->lbl->setText(valeur);
    d->Disposition();
    emit PropertyChanged(QStringLiteral("Caption"));
}

void GXPRadioButton::SetFont(const QFont& valeur) {
    d->lbl->setFont(valeur);
    d->Disposition();
    emit PropertyChanged(QStringLiteral("Font"));
}

void GXPRadioButton::SetBackColor(quint32 valeur) {
    d->backColor = valeur;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MAPI::VersQColor(valeur));
    setPalette(pal);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void GXPRadioButton::SetForeColor(quint32 valeur) {
    d->foreColor = valeur;
    d->CouleurLibelle();
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void GXPRadioButton::Prive::CouleurLibelle() {
    QPalette pal = lbl->palette();
    // All three palette groups get the same colour, so Qt does not grey the label on its own; when
    // disabled the colour is CouleurInactive, not ForeColor.
    const QColor c = MAPI::VersQColor(q->isEnabled() ? foreColor : CouleurInactive);
    for (auto groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(groupe, QPalette::WindowText, c);
    lbl->setPalette(pal);
}

void GXPRadioButton::Prive::Disposition() {
    // Centres the 240-twip picture box vertically: half the spare height, computed in twips and
    // converted back to pixels. The label shares the box's top and starts 300 twips from the left,
    // 60 twips past the box.
    const int haut = Arrondi((q->height() * TwipsParPixel - 240) / 2.0) / TwipsParPixel;
    p->setGeometry(0, haut, 240 / TwipsParPixel, 240 / TwipsParPixel);
    lbl->adjustSize();
    lbl->move(300 / TwipsParPixel, haut);
    q->update();
}

// --- Cycle de vie ---------------------------------------------------------------------------

void GXPRadioButton::InitProperties() {
    const Ambiant a = AmbiantDe(this);
    // Each setter emits PropertyChanged, so loading defaults notifies every property in turn.
    SetValue(false);
    SetCaption(a.DisplayName);
    SetEnabled(true);
    SetFont(a.Font);
    SetBackColor(MAPI::CouleurSysteme(15));
    SetForeColor(0);
}

void GXPRadioButton::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    auto lire = [&sac](const char* cle, const QVariant& defaut) {
        return sac.ReadProperty(QLatin1String(cle), defaut);
    };
    SetValue(lire("Value", false).toBool());
    SetCaption(lire("Caption", a.DisplayName).toString());
    SetEnabled(lire("Enabled", true).toBool());
    SetFont(lire("Font", a.Font).value<QFont>());
    SetBackColor(lire("BackColor", MAPI::CouleurSysteme(15)).value<quint32>());
    SetForeColor(lire("ForeColor", 0u).value<quint32>());
}

void GXPRadioButton::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    auto ecrire = [&sac](const char* cle, const QVariant& v, const QVariant& defaut) {
        sac.WriteProperty(QLatin1String(cle), v, defaut);
    };
    // Same defaults as ReadProperties uses when a key is absent.
    ecrire("Value", d->value, false);
    ecrire("Caption", Caption(), a.DisplayName);
    ecrire("Enabled", isEnabled(), true);
    ecrire("Font", Font(), a.Font);
    ecrire("BackColor", d->backColor, MAPI::CouleurSysteme(15));
    ecrire("ForeColor", d->foreColor, 0u);
}

// --- Souris, clavier, focus -----------------------------------------------------------------

bool GXPRadioButton::eventFilter(QObject* objet, QEvent* e) {
    // The filter is installed only on these three widgets; anything else passes through.
    if (objet != this && objet != d->p && objet != d->lbl) return false;
    const QEvent::Type t = e->type();
    // The picture box is painted here and the event consumed, so p's own painting never runs.
    if (objet == d->p && t == QEvent::Paint) {
        QPainter(d->p).drawPixmap(0, 0, d->img.at(d->image));
        return true;
    }
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseMove && t != QEvent::MouseButtonDblClick)
        return false;
    // Coordinates are those of the widget that received the event, so over the label x starts at
    // the label's left edge, not the control's.
    auto* m = static_cast<QMouseEvent*>(e);
    auto* w = static_cast<QWidget*>(objet);
    const QPointF pos = m->position();
    const float x = float(pos.x()), y = float(pos.y());
    const qint16 maj = Clavier::EtatMaj(m->modifiers());
    // A slot connected to the signals below may delete the control; garde then becomes null and
    // the code returns before touching d.
    QPointer<GXPRadioButton> garde(this);
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click is handled like a press. A disabled control keeps its picture but still
        // emits MouseDown.
        if (isEnabled()) d->Montrer(d->value ? 6 : 2);
        emit MouseDown(Clavier::Boutons(m->button()), maj, x, y);
        break;
    case QEvent::MouseMove:
        // Each move restarts the 10 ms timer that detects the pointer leaving.
        d->timer1.start(10, this);
        // Edges count as inside, so x equal to the width still emits MouseMove.
        if (x >= 0 && y >= 0 && x <= w->width() && y <= w->height()) {
            emit MouseMove(Clavier::Boutons(m->buttons()), maj, x, y);
            if (!garde) return true;
        }
        // With the left button held the pressed picture shows (6 or 2), otherwise the hover one (5
        // or 1).
        if (isEnabled()) {
            if (m->buttons() & Qt::LeftButton)
                d->Montrer(d->value ? 6 : 2);
            else
                d->Montrer(d->value ? 5 : 1);
        }
        break;
    case QEvent::MouseButtonRelease: {
        emit MouseUp(Clavier::Boutons(m->button()), maj, x, y);
        if (!garde) return true;
        // Le clic du cadre : relâché du bouton gauche sur la partie appuyée.
        if (m->button() == Qt::LeftButton && w->rect().contains(pos.toPoint())) {
            emit Click();
            if (!garde) return true;
            SetValue(true);
        }
        break;
    }
    default:
        break;
    }
    // Every mouse event on the three widgets is consumed, so none reaches the parent.
    return true;
}

void GXPRadioButton::timerEvent(QTimerEvent* e) {
    if (e->timerId() != d->timer1.timerId()) return QWidget::timerEvent(e);
    // Les bords comptent comme dedans.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height()) {
        d->timer1.stop();
        QPointer<GXPRadioButton> garde(this);
        emit MouseOut();
        // The hover or pressed picture is replaced by the resting one only if a MouseOut handler
        // did not delete the control.
        if (garde) d->MajImage();
    }
}

void GXPRadioButton::keyPressEvent(QKeyEvent* e) {
    // Tab and Backtab go to QWidget so focus moves normally; no KeyDown is emitted for them.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return QWidget::keyPressEvent(e);
    QPointer<GXPRadioButton> garde(this);
    qint16 code = 0;
    // When Annoncer returns false the press ends here: no Click and no character announcement.
    if (!Clavier::Annoncer(this, &GXPRadioButton::KeyDown, e, code)) return;
    if (code == 32) {
        emit Click();
        if (!garde) return;
        SetValue(true);
    }
    // Reached for every press that got past Annoncer, code 32 included.
    Clavier::AnnoncerCaractere(this, e);
}

void GXPRadioButton::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeated releases are dropped, so a held key yields one KeyUp.
    if (e->isAutoRepeat()) return;
    qint16 code = 0;
    Clavier::Annoncer(this, &GXPRadioButton::KeyUp, e, code);
}

void GXPRadioButton::focusInEvent(QFocusEvent*) {
    d->hasFocus = true;
    update();
}

void GXPRadioButton::focusOutEvent(QFocusEvent*) {
    d->hasFocus = false;
    update();
}

void GXPRadioButton::resizeEvent(QResizeEvent*) {
    // Keeps the picture and label centred after every resize.
    d->Disposition();
}

void GXPRadioButton::paintEvent(QPaintEvent*) {
    // Without focus nothing is drawn; autoFillBackground supplies the background.
    if (!d->hasFocus) return;
    // Rectangle de focus en inversion autour du libellé, sur le fond de la surface.
    QPainter peintre(this);
    const QRect r = d->lbl->geometry();
    // The rectangle is drawn first into an image filled with BackColor, reaching 2 px past the
    // label on each side.
    QImage fond(size(), QImage::Format_RGB32);
    fond.fill(MAPI::VersQColor(d->backColor));
    Dessin(fond).rectangleFocus(r.left() - 2, r.top(), r.left() + r.width() + 2,
                                r.top() + r.height());
    // Only pixels that differ from BackColor are copied, one at a time, so the rest of the control
    // keeps its filled background.
    for (int y = 0; y < fond.height(); ++y)
        for (int x = 0; x < fond.width(); ++x)
            if (fond.pixel(x, y) != MAPI::VersQColor(d->backColor).rgb())
                peintre.fillRect(x, y, 1, 1, QColor::fromRgb(fond.pixel(x, y)));
}
