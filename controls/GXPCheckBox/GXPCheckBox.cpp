/*
 * Draws an XP-style check box into a cached image and copies that image to the screen. The box
 * glyph comes from one strip of eight cells, built once and shared. Each setter stores its value
 * in Prive, then Refresh picks the strip cell from value, enabled and hover, and Peindre redraws
 * caption, box and focus rectangle, masking the background when it is transparent. Value changes
 * all go through SetValue, whose Changed signal lets a slot veto them. In user mode a GSubClasser
 * watches the window's messages to track hover, while key and mouse events become the control's
 * own signals.
 */
#include "controls/GXPCheckBox/GXPCheckBox.h"

#include "controls/commun/Ambiant.h"
#include "controls/commun/Clavier.h"
#include "controls/commun/Dessin.h"
#include "controls/commun/Frappe.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/MSubClasser.h"
#include "controls/commun/Outils.h"
#include "controls/commun/SacProprietes.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcutEvent>
#include <cmath>

namespace {

// La bande des huit cases : 0 décochée, 1 survolée, 2 enfoncée, 3 inactive, 4 à 7 cochée.
QImage Bande() {
    // Cell k starts at x = k * Cote. States repeat every four cells, and the last four add the
    // check mark.
    QImage img(8 * GXPCheckBox::Cote, GXPCheckBox::Cote, QImage::Format_RGB32);
    for (int k = 0; k < 8; ++k) {
        const int x0 = k * GXPCheckBox::Cote;
        const int etat = k % 4; // 0 normal, 1 survol, 2 enfoncé, 3 inactif
        const bool cochee = k >= 4;
        Dessin d(img);
        // Face : du gris clair en haut à gauche au blanc en bas à droite.
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                // t runs from 0 at the top-left pixel to 1 at (12, 12). Normal cells shade v from
                // 220 to 255 and pressed cells from 176 to 220, while inactive cells are flat 255.
                const double t = (x + y) / 24.0;
                int v = etat == 2 ? Arrondi(176 + 44 * t) : Arrondi(220 + 35 * t);
                if (etat == 3) v = 255;
                d.point(x0 + x, y, MAPI::RGB(v, v, v));
            }
        // One-pixel outer border, grey for the inactive cells.
        d.boite(x0, 0, x0 + 12, 12, etat == 3 ? MAPI::RGB(202, 200, 187) : MAPI::RGB(28, 81, 128));
        if (etat == 1) {
            // Hover adds two inner rings, one and two pixels in from the border.
            d.boite(x0 + 1, 1, x0 + 11, 11, MAPI::RGB(255, 213, 120));
            d.boite(x0 + 2, 2, x0 + 10, 10, MAPI::RGB(248, 179, 48));
        }
        if (cochee) {
            const quint32 encre = etat == 3 ? MAPI::RGB(161, 161, 146) : MAPI::RGB(33, 161, 33);
            // Each of the seven columns gets a three-pixel run starting at hauts[i]: column 0
            // covers rows 5 to 7 and column 6 rows 3 to 5, which traces the tick.
            const int hauts[7] = {5, 6, 7, 6, 5, 4, 3};
            for (int i = 0; i < 7; ++i)
                for (int j = 0; j < 3; ++j)
                    d.point(x0 + 3 + i, hauts[i] + j, encre);
        }
    }
    return img;
}

const QImage& BandeCommune() {
    // A function-local static, built on the first call and then shared by every check box for the
    // rest of the program.
    static const QImage bande = Bande();
    return bande;
}

} // namespace

struct KELMOR_NO_EXPORT GXPCheckBox::Prive {
    GXPCheckBox* q;
    explicit Prive(GXPCheckBox* c) : q(c) {}

    bool enabled = true;
    ValueEnum value = Unchecked;
    QString caption;
    ChkCST alignment = vbLeftJustify;
    BackStyleEnum backStyle = Opaque;
    quint32 backColor = MAPI::CouleurSysteme(15);
    quint32 enabledForeColor = 0;
    quint32 disabledForeColor = DefautDisabledForeColor;

    bool hasFocus = false;
    bool hover = false;
    // Index of the strip cell to draw, set only by Refresh.
    int cellule = 0;
    // Id returned by grabShortcut for the Alt access key, or 0 when none is held.
    int raccourci = 0;
    // True from a left-button press on the control until the left release; mouseReleaseEvent needs
    // it to decide on Click.
    bool appuiGauche = false;
    // Owned here so the destructor can stop subclassing before the object is freed.
    std::unique_ptr<GSubClasser> sousClasseur;
    // Cached drawing of the whole control, copied to the screen by paintEvent.
    QImage image;

    void Peindre();
    void Basculer();
    void DemarrerSousClassement();
};

GXPCheckBox::GXPCheckBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Prive>(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel with the cached image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(120, 17);
}

GXPCheckBox::~GXPCheckBox() {
    // Subclassing stops before the subclasser is destroyed, so no message reaches the handler,
    // which captures this Prive, after it is gone.
    if (d->sousClasseur) d->sousClasseur->StopSubClassing();
    d->sousClasseur.reset();
}

qint32 GXPCheckBox::hwnd() const {
    return HwndDe(const_cast<GXPCheckBox*>(this));
}

// --- Propriétés -----------------------------------------------------------------------------

bool GXPCheckBox::Enabled() const {
    return d->enabled;
}
GXPCheckBox::ValueEnum GXPCheckBox::Value() const {
    return d->value;
}
QString GXPCheckBox::Caption() const {
    return d->caption;
}
GXPCheckBox::ChkCST GXPCheckBox::Alignment() const {
    return d->alignment;
}
GXPCheckBox::BackStyleEnum GXPCheckBox::BackStyle() const {
    return d->backStyle;
}
quint32 GXPCheckBox::BackColor() const {
    return d->backColor;
}
quint32 GXPCheckBox::EnabledForeColor() const {
    return d->enabledForeColor;
}
quint32 GXPCheckBox::DisabledForeColor() const {
    return d->disabledForeColor;
}

void GXPCheckBox::SetEnabled(bool valeur) {
    d->enabled = valeur;
    QWidget::setEnabled(valeur);
    Refresh();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void GXPCheckBox::SetValue(ValueEnum valeur) {
    // Grayed is refused outright, leaving the value unchanged.
    if (valeur == Grayed) return;
    bool annuler = false;
    // A slot on Changed can set annuler to veto the change, or may even delete the control; the
    // QPointer guard catches the latter so no member is touched afterwards.
    QPointer<GXPCheckBox> garde(this);
    emit Changed(valeur, annuler);
    if (!garde || annuler) return;
    d->value = valeur;
    Refresh();
    emit PropertyChanged(QStringLiteral("Value"));
}

void GXPCheckBox::SetCaption(const QString& valeur) {
    d->caption = valeur;
    // The previous access key is released first, so a caption change leaves at most one shortcut
    // held.
    if (d->raccourci) releaseShortcut(d->raccourci);
    d->raccourci = 0;
    const QChar touche = Clavier::ToucheAcces(valeur);
    // When ToucheAcces yields a null character no shortcut is held; otherwise Alt plus the
    // uppercased letter is grabbed for this widget.
    if (!touche.isNull())
        d->raccourci = grabShortcut(
            QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(touche.toUpper().unicode()))));
    Refresh();
    emit PropertyChanged(QStringLiteral("Caption"));
}

void GXPCheckBox::SetAlignment(ChkCST valeur) {
    d->alignment = valeur;
    Refresh();
    emit PropertyChanged(QStringLiteral("Alignment"));
}

void GXPCheckBox::SetBackStyle(BackStyleEnum valeur) {
    d->backStyle = valeur;
    Refresh();
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void GXPCheckBox::SetFont(const QFont& valeur) {
    setFont(valeur);
    Refresh();
    emit PropertyChanged(QStringLiteral("Font"));
}

void GXPCheckBox::SetBackColor(quint32 valeur) {
    d->backColor = valeur;
    Refresh();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void GXPCheckBox::SetEnabledForeColor(quint32 valeur) {
    d->enabledForeColor = valeur;
    Refresh();
    emit PropertyChanged(QStringLiteral("EnabledForeColor"));
}

void GXPCheckBox::SetDisabledForeColor(quint32 valeur) {
    d->disabledForeColor = valeur;
    Refresh();
    emit PropertyChanged(QStringLiteral("DisabledForeColor"));
}

// Example: checked, enabled and hovered gives cell 5; unchecked and disabled gives cell 3.
void GXPCheckBox::Refresh() {
    if (d->value != Checked)
        d->cellule = d->enabled ? (d->hover ? 1 : 0) : 3;
    else
        d->cellule = d->enabled ? (d->hover ? 5 : 4) : 7;
    d->Peindre();
}

// --- Cycle de vie ---------------------------------------------------------------------------

void GXPCheckBox::InitProperties() {
    // Each setter repaints and emits PropertyChanged, so initialisation fires one signal per
    // property.
    const Ambiant a = AmbiantDe(this);
    SetBackStyle(Opaque);
    SetValue(Unchecked);
    SetCaption(a.DisplayName);
    SetEnabled(true);
    SetFont(a.Font);
    SetBackColor(a.BackColor);
    SetEnabledForeColor(a.ForeColor);
    SetDisabledForeColor(DefautDisabledForeColor);
    SetAlignment(vbLeftJustify);
    // Comme le bouton : une case créée en cours d'exécution voit aussi le survol.
    if (a.UserMode) d->DemarrerSousClassement();
}

void GXPCheckBox::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    auto lire = [&sac](const char* cle, const QVariant& defaut) {
        return sac.ReadProperty(QLatin1String(cle), defaut);
    };
    // Keys and defaults match WriteProperties, so a bag written and then read back restores the
    // same settings.
    SetBackStyle(BackStyleEnum(lire("BackStyle", 1).toInt()));
    // Value goes through SetValue, so Changed fires and can veto it, and a stored Grayed is
    // ignored.
    SetValue(ValueEnum(lire("Value", 0).toInt()));
    SetCaption(lire("Caption", a.DisplayName).toString());
    SetAlignment(ChkCST(lire("Alignment", 0).toInt()));
    SetEnabled(lire("Enabled", true).toBool());
    SetFont(lire("Font", a.Font).value<QFont>());
    SetBackColor(lire("BackColor", a.BackColor).value<quint32>());
    SetEnabledForeColor(lire("EnabledForeColor", a.ForeColor).value<quint32>());
    SetDisabledForeColor(lire("DisabledForeColor", DefautDisabledForeColor).value<quint32>());
    // Subclassing starts only when the ambient UserMode is set.
    if (a.UserMode) d->DemarrerSousClassement();
}

void GXPCheckBox::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    auto ecrire = [&sac](const char* cle, const QVariant& v, const QVariant& defaut) {
        sac.WriteProperty(QLatin1String(cle), v, defaut);
    };
    ecrire("BackStyle", int(d->backStyle), 1);
    ecrire("Value", int(d->value), 0);
    ecrire("Caption", d->caption, a.DisplayName);
    ecrire("Alignment", int(d->alignment), 0);
    ecrire("Enabled", d->enabled, true);
    ecrire("Font", font(), a.Font);
    ecrire("BackColor", d->backColor, a.BackColor);
    ecrire("EnabledForeColor", d->enabledForeColor, a.ForeColor);
    ecrire("DisabledForeColor", d->disabledForeColor, DefautDisabledForeColor);
}

void GXPCheckBox::Prive::DemarrerSousClassement() {
    if (sousClasseur) sousClasseur->StopSubClassing();
    // A new subclasser is made on each call, after any previous one has been stopped.
    sousClasseur = std::make_unique<GSubClasser>();
    // Aucun message listé : tous les messages de la fenêtre lèvent Msg1.
    sousClasseur->Controls.Add(q->hwnd(), MsgProc_1);
    QObject::connect(
        sousClasseur.get(), &GSubClasser::Msg1, q,
        [this](qint32 h, qint32 uMsg, qint32, qint32, qint32&, qint32&, qint32) {
            switch (uMsg) {
            case WM_MOUSEMOVE:
                // Tracking is requested on each move, which asks for the hover and leave messages
                // handled by the next two cases.
                if (sousClasseur) sousClasseur->TrackMouseEvents(h, true);
                break;
            case WM_MOUSEHOVER:
                hover = true;
                q->Refresh();
                break;
            case WM_MOUSELEAVE:
                hover = false;
                q->Refresh();
                break;
            default:
                break;
            }
        },
        Qt::DirectConnection);
    sousClasseur->StartSubClassing();
}

// --- Clavier et souris ----------------------------------------------------------------------

void GXPCheckBox::Prive::Basculer() {
    // Toggling goes through SetValue, so keyboard and mouse toggles alike can be vetoed by
    // Changed.
    q->SetValue(value == Checked ? Unchecked : Checked);
}

bool GXPCheckBox::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        // La touche d'accès donne le focus à la case.
        if (static_cast<QShortcutEvent*>(e)->shortcutId() == d->raccourci)
            setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QWidget::event(e);
}

void GXPCheckBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Return ||
        e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // Ignored keys pass on to the parent widget, so dialog navigation and default or cancel
        // buttons keep working.
        e->ignore();
        return;
    }
    QPointer<GXPCheckBox> garde(this);
    qint16 code = 0;
    // When Annoncer returns false the key stops here, with no toggle and no character announced.
    if (!Clavier::Annoncer(this, &GXPCheckBox::KeyDown, e, code)) return;
    switch (code) {
    // Code 32 toggles the box and then emits Click. The guard is checked again after each step,
    // since either one may let a slot delete the control.
    case 32:
        d->Basculer();
        if (!garde) return;
        emit Click();
        if (!garde) return;
        break;
    // Codes 37 and 38 move focus to the previous control, 39 and 40 to the next.
    case 37:
    case 38:
        focusNextPrevChild(false);
        break;
    case 39:
    case 40:
        focusNextPrevChild(true);
        break;
    default:
        break;
    }
    Clavier::AnnoncerCaractere(this, e);
}

void GXPCheckBox::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat releases are skipped, so KeyUp fires once per physical release.
    if (e->isAutoRepeat()) return;
    qint16 code = 0;
    Clavier::Annoncer(this, &GXPCheckBox::KeyUp, e, code);
}

void GXPCheckBox::mousePressEvent(QMouseEvent* e) {
    // A disabled box takes presses without emitting any signal.
    if (!d->enabled) return;
    const QPointF p = e->position();
    QPointer<GXPCheckBox> garde(this);
    emit MouseDown(Clavier::Boutons(e->button()), Clavier::EtatMaj(e->modifiers()), float(p.x()),
                   float(p.y()));
    if (!garde) return;
    d->appuiGauche = e->button() == Qt::LeftButton;
    // The value toggles on the press itself, unless the right button is held; Click only comes
    // later, on release.
    if (!(e->buttons() & Qt::RightButton)) d->Basculer();
}

void GXPCheckBox::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseMove(Clavier::Boutons(e->buttons()), Clavier::EtatMaj(e->modifiers()), float(p.x()),
                   float(p.y()));
}

void GXPCheckBox::mouseReleaseEvent(QMouseEvent* e) {
    if (!d->enabled) return;
    const QPointF p = e->position();
    QPointer<GXPCheckBox> garde(this);
    emit MouseUp(Clavier::Boutons(e->button()), Clavier::EtatMaj(e->modifiers()), float(p.x()),
                 float(p.y()));
    if (!garde) return;
    // Le clic du cadre : appui et relâché du bouton gauche sur la case.
    const bool clic =
        d->appuiGauche && e->button() == Qt::LeftButton && rect().contains(p.toPoint());
    // Only a left release clears the flag, so a right release during a left drag keeps it.
    if (e->button() == Qt::LeftButton) d->appuiGauche = false;
    if (clic) emit Click();
}

void GXPCheckBox::focusInEvent(QFocusEvent*) {
    d->hasFocus = true;
    d->Peindre();
}

void GXPCheckBox::focusOutEvent(QFocusEvent*) {
    d->hasFocus = false;
    d->Peindre();
}

// --- Dessin ---------------------------------------------------------------------------------

void GXPCheckBox::resizeEvent(QResizeEvent*) {
    // Enforces a minimum of Cote in each dimension. The corrective resize raises another resize
    // event, and that one paints.
    if (height() < Cote || width() < Cote) {
        resize(std::max(width(), Cote), std::max(height(), Cote));
        return; // le redimensionnement repeint
    }
    d->Peindre();
}

void GXPCheckBox::paintEvent(QPaintEvent*) {
    // The cache is rebuilt when the size changed since the last Peindre.
    if (d->image.size() != size()) d->Peindre();
    QPainter(this).drawImage(0, 0, d->image);
}

void GXPCheckBox::Prive::Peindre() {
    const int SW = q->width(), SH = q->height();
    // The image is reallocated only when the size changes; otherwise it is reused and refilled.
    if (image.size() != q->size()) image = QImage(q->size(), QImage::Format_RGB32);
    const quint32 fond = MAPI::SysColorToRGB(backColor);
    image.fill(MAPI::VersQColor(fond));
    const QFontMetrics fm(q->font());
    const int th =
        fm.boundingRect(QRect(), Qt::TextShowMnemonic, caption + QStringLiteral("Az")).height();
    // Largeur du texte tel qu'écrit, esperluettes comprises.
    const int tw = fm.horizontalAdvance(caption);
    // Left-justified text starts at x = 20, beside the box at 0; otherwise the text starts at 3
    // and the box sits against the right edge.
    const int x0 = alignment == vbLeftJustify ? 20 : 3;
    // Centres the text vertically: SH = 17 with th = 13 gives y0 = 2.
    const double y0 = (SH - th) / 2.0;
    {
        QPainter p(&image);
        p.setFont(q->font());
        p.setPen(MAPI::VersQColor(enabled ? enabledForeColor : disabledForeColor));
        const int gauche = Arrondi(x0), haut = Arrondi(y0);
        p.drawText(QRect(QPoint(gauche, haut), QPoint(Arrondi(x0 + tw) - 1, Arrondi(y0 + th) - 1)),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, caption);
        const int xc = alignment == vbLeftJustify ? 0 : SW - Cote;
        // Copies cell cellule from the strip at source x = cellule * Cote, so cell 5 starts at 5 *
        // Cote.
        p.drawImage(xc, Arrondi((SH - Cote) / 2.0), BandeCommune(), cellule * Cote, 0, Cote, Cote);
    }
    if (hasFocus) {
        // The focus rectangle leaves 3 pixels around the text. Left-justified text spans 20 to 20
        // + tw, giving 17 to tw + 23; otherwise the text spans 3 to 3 + tw, giving 0 to tw + 6.
        const int t = Arrondi((SH - th) / 2.0);
        Dessin dessin(image);
        if (alignment == vbLeftJustify)
            dessin.rectangleFocus(17, t, tw + 23, t + th);
        else
            dessin.rectangleFocus(0, t, tw + 6, t + th);
    }
    if (backStyle == Transparent) {
        // Chaque point de la couleur de fond est découpé : le conteneur se voit autour.
        const QImage masque =
            image.createMaskFromColor(MAPI::VersQColor(fond).rgb(), Qt::MaskInColor);
        const QRegion r(QBitmap::fromImage(masque));
        // The mask is set only when the region differs, so repaints with an unchanged picture
        // don't reset it.
        if (q->mask() != r) q->setMask(r);
    } else if (!q->mask().isEmpty()) {
        q->clearMask();
    }
    // Peindre draws only into the cache; update schedules the paint that copies the cache to the
    // screen.
    q->update();
}
