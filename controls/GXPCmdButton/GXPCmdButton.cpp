#include "controls/GXPCmdButton/GXPCmdButton.h"

#include "controls/GXPCmdButton/RolesBoutons.h"
#include "controls/commun/Ambiant.h"
#include "controls/commun/Clavier.h"
#include "controls/commun/Dessin.h"
#include "controls/commun/Frappe.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/MSubClasser.h"
#include "controls/commun/Outils.h"
#include "controls/commun/SacProprietes.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcutEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr quint32 Bleu = 0 + 256 * 60 + 65536 * 115;

quint32 Adj(quint32 c, double n) {
    return MAPI::AdjustColor(c, n, 0);
}
quint32 Rgb(int r, int g, int b) {
    return MAPI::RGB(r, g, b);
}

} // namespace

struct KELMOR_NO_EXPORT GXPCmdButton::Prive {
    GXPCmdButton* q;
    explicit Prive(GXPCmdButton* bouton) : q(bouton) {}

    bool m_enabled = true;
    QString m_caption;
    bool m_handPointer = false;
    quint32 m_backColor = DefautBackColor;
    quint32 m_enabledForeColor = 0;
    quint32 m_disabledForeColor = DefautDisabledForeColor;
    bool m_default = false;
    bool m_cancel = false;

    bool m_ready = false;
    bool m_hasFocus = false;
    bool m_pressed = false;
    bool m_hover = false;
    bool m_isDefault = false;
    bool m_userMode = true;
    bool m_leftButtonDown = false;
    bool m_insideWhileDown = false;

    QChar m_toucheAcces;
    int m_raccourci = 0;
    std::unique_ptr<GSubClasser> m_subClasser;
    QImage m_image;

    void SurMessage(qint32 hwnd, qint32 uMsg, qint32 lParam);
    void Peindre();
    void Dessiner(QImage& img) const;
    void MajMasque();
    bool PointSurBouton(const QPoint& p) const;
    void DemarrerSousClassement();
};

GXPCmdButton::GXPCmdButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Prive>(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(1095 / TwipsParPixel, 375 / TwipsParPixel);
}

GXPCmdButton::~GXPCmdButton() {
    if (d->m_subClasser) d->m_subClasser->StopSubClassing();
    d->m_subClasser.reset();
}

bool GXPCmdButton::Enabled() const {
    return d->m_enabled;
}
QString GXPCmdButton::Caption() const {
    return d->m_caption;
}
bool GXPCmdButton::HandPointer() const {
    return d->m_handPointer;
}
quint32 GXPCmdButton::BackColor() const {
    return d->m_backColor;
}
quint32 GXPCmdButton::EnabledForeColor() const {
    return d->m_enabledForeColor;
}
quint32 GXPCmdButton::DisabledForeColor() const {
    return d->m_disabledForeColor;
}
bool GXPCmdButton::Default() const {
    return d->m_default;
}
bool GXPCmdButton::Cancel() const {
    return d->m_cancel;
}

qint32 GXPCmdButton::hwnd() const {
    return HwndDe(const_cast<GXPCmdButton*>(this));
}

// --- Propriétés -----------------------------------------------------------------------------

void GXPCmdButton::SetEnabled(bool valeur) {
    d->m_enabled = valeur;
    QWidget::setEnabled(valeur);
    d->Peindre();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QChar GXPCmdButton::ToucheAcces(const QString& libelle) {
    return Clavier::ToucheAcces(libelle);
}

void GXPCmdButton::SetCaption(const QString& valeur) {
    d->m_caption = valeur;
    if (d->m_raccourci) releaseShortcut(d->m_raccourci);
    d->m_raccourci = 0;
    d->m_toucheAcces = ToucheAcces(valeur);
    if (!d->m_toucheAcces.isNull())
        d->m_raccourci = grabShortcut(QKeySequence(
            QKeyCombination(Qt::AltModifier, Qt::Key(d->m_toucheAcces.toUpper().unicode()))));
    d->Peindre();
    emit PropertyChanged(QStringLiteral("Caption"));
}

void GXPCmdButton::SetHandPointer(bool valeur) {
    d->m_handPointer = valeur;
    emit PropertyChanged(QStringLiteral("HandPointer"));
}

void GXPCmdButton::SetFont(const QFont& valeur) {
    setFont(valeur);
    d->Peindre();
    emit PropertyChanged(QStringLiteral("Font"));
}

void GXPCmdButton::SetBackColor(quint32 valeur) {
    d->m_backColor = valeur;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void GXPCmdButton::SetEnabledForeColor(quint32 valeur) {
    d->m_enabledForeColor = valeur;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("EnabledForeColor"));
}

void GXPCmdButton::SetDisabledForeColor(quint32 valeur) {
    d->m_disabledForeColor = valeur;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("DisabledForeColor"));
}

void GXPCmdButton::SetDefault(bool valeur) {
    d->m_default = valeur;
    if (valeur) RolesBoutons::de(this)->fixerDefaut(this);
    RolesBoutons::de(this)->majAffichage();
}

void GXPCmdButton::SetCancel(bool valeur) {
    d->m_cancel = valeur;
    if (valeur) RolesBoutons::de(this)->fixerAnnulation(this);
}

void GXPCmdButton::AnnDefault() {
    d->m_isDefault = false;
    d->Peindre();
}

void GXPCmdButton::Refresh() {
    d->Peindre();
}

void GXPCmdButton::AccessKeyPress() {
    if (isEnabled()) emit Click();
}

void GXPCmdButton::AmbientChanged(const QString&) {
    d->m_isDefault = AmbiantDe(this).DisplayAsDefault;
    d->Peindre();
}

// --- Cycle de vie ---------------------------------------------------------------------------

void GXPCmdButton::InitProperties() {
    const Ambiant a = AmbiantDe(this);
    d->m_ready = false;
    SetEnabled(true);
    SetCaption(a.DisplayName);
    SetHandPointer(false);
    SetFont(a.Font);
    SetBackColor(DefautBackColor);
    SetEnabledForeColor(a.ForeColor);
    SetDisabledForeColor(DefautDisabledForeColor);
    d->m_isDefault = a.DisplayAsDefault;
    // Un bouton créé en cours d'exécution doit aussi voir la souris.
    d->m_userMode = a.UserMode;
    if (d->m_userMode) d->DemarrerSousClassement();
    d->m_ready = true;
    d->Peindre();
}

void GXPCmdButton::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    d->m_ready = false;
    SetEnabled(sac.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    SetCaption(sac.ReadProperty(QStringLiteral("Caption"), a.DisplayName).toString());
    SetHandPointer(sac.ReadProperty(QStringLiteral("HandPointer"), false).toBool());
    SetFont(sac.ReadProperty(QStringLiteral("Font"), a.Font).value<QFont>());
    SetBackColor(sac.ReadProperty(QStringLiteral("BackColor"), DefautBackColor).value<quint32>());
    SetEnabledForeColor(
        sac.ReadProperty(QStringLiteral("EnabledForeColor"), a.ForeColor).value<quint32>());
    SetDisabledForeColor(
        sac.ReadProperty(QStringLiteral("DisabledForeColor"), DefautDisabledForeColor)
            .value<quint32>());
    SetDefault(sac.ReadProperty(QStringLiteral("Default"), false).toBool());
    SetCancel(sac.ReadProperty(QStringLiteral("Cancel"), false).toBool());
    d->m_userMode = a.UserMode;
    if (d->m_userMode) d->DemarrerSousClassement();
    d->m_ready = true;
    d->Peindre();
}

void GXPCmdButton::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    sac.WriteProperty(QStringLiteral("Enabled"), d->m_enabled, true);
    sac.WriteProperty(QStringLiteral("Caption"), d->m_caption, a.DisplayName);
    sac.WriteProperty(QStringLiteral("HandPointer"), d->m_handPointer, false);
    sac.WriteProperty(QStringLiteral("Font"), font(), a.Font);
    sac.WriteProperty(QStringLiteral("BackColor"), d->m_backColor, DefautBackColor);
    sac.WriteProperty(QStringLiteral("EnabledForeColor"), d->m_enabledForeColor, a.ForeColor);
    sac.WriteProperty(QStringLiteral("DisabledForeColor"), d->m_disabledForeColor,
                      DefautDisabledForeColor);
    sac.WriteProperty(QStringLiteral("Default"), d->m_default, false);
    sac.WriteProperty(QStringLiteral("Cancel"), d->m_cancel, false);
}

void GXPCmdButton::Prive::DemarrerSousClassement() {
    if (m_subClasser) m_subClasser->StopSubClassing();
    m_subClasser = std::make_unique<GSubClasser>();
    m_subClasser->Controls.Add(q->hwnd(), MsgProc_1);
    m_subClasser->Messages.Add(
        {WM_MOUSEHOVER, WM_MOUSELEAVE, WM_MOUSEMOVE, WM_KILLFOCUS, WM_LBUTTONUP, WM_LBUTTONDOWN});
    QObject::connect(
        m_subClasser.get(), &GSubClasser::Msg1, q,
        [this](qint32 h, qint32 uMsg, qint32, qint32 lParam, qint32&, qint32&, qint32) {
            SurMessage(h, uMsg, lParam);
        },
        Qt::DirectConnection);
    m_subClasser->StartSubClassing();
}

// --- Souris, par le sous-classeur -----------------------------------------------------------

bool GXPCmdButton::Prive::PointSurBouton(const QPoint& p) const {
    if (!q->rect().contains(p)) return false;
    return q->mask().isEmpty() || q->mask().contains(p);
}

void GXPCmdButton::Prive::SurMessage(qint32 h, qint32 uMsg, qint32 lParam) {
    const QPoint p(GSubClasser::loword(lParam), GSubClasser::Hiword(lParam));
    const float x = float(p.x() * TwipsParPixel);
    const float y = float(p.y() * TwipsParPixel);
    QPointer<GXPCmdButton> garde(q);
    switch (uMsg) {
    case WM_MOUSEHOVER:
        if (!m_hover) {
            m_hover = true;
            Peindre();
        }
        break;
    case WM_MOUSELEAVE:
    case WM_KILLFOCUS:
        m_hover = false;
        Peindre();
        break;
    case WM_LBUTTONDOWN:
        if (!m_enabled) break;
        MSubClasser::instance().Capturer(h, lParam);
        if (!m_pressed) {
            m_pressed = true;
            Peindre();
        }
        m_leftButtonDown = true;
        emit q->MouseDown(1, x, y);
        break;
    case WM_MOUSEMOVE:
        if (PointSurBouton(p)) {
            if (!m_insideWhileDown && m_leftButtonDown) {
                m_insideWhileDown = true;
                m_pressed = true;
                Peindre();
            }
            if (m_subClasser) m_subClasser->TrackMouseEvents(h, true);
            emit q->MouseMove(x, y);
        } else if (m_insideWhileDown) {
            m_insideWhileDown = false;
            m_pressed = false;
            Peindre();
        }
        break;
    case WM_LBUTTONUP:
        if (!m_enabled) break;
        if (m_pressed) {
            m_pressed = false;
            Peindre();
        }
        if (m_leftButtonDown) {
            if (m_insideWhileDown) emit q->Click();
            if (!garde) return;
            emit q->MouseUp(1, x, y);
            if (!garde) return;
        }
        m_leftButtonDown = false;
        break;
    default:
        break;
    }
}

// Les événements souris sont traités par le sous-classeur ; ici on les garde pour soi, pour que
// l'appui ne remonte pas au conteneur.
void GXPCmdButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
}
void GXPCmdButton::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
}
void GXPCmdButton::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
}
void GXPCmdButton::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

// --- Clavier et focus, par Qt ---------------------------------------------------------------

bool GXPCmdButton::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        if (static_cast<QShortcutEvent*>(e)->shortcutId() == d->m_raccourci) AccessKeyPress();
        return true;
    }
    return QWidget::event(e);
}

void GXPCmdButton::focusInEvent(QFocusEvent*) {
    d->m_hasFocus = true;
    d->Peindre();
}

void GXPCmdButton::focusOutEvent(QFocusEvent*) {
    d->m_hasFocus = false;
    d->m_pressed = false;
    d->Peindre();
}

void GXPCmdButton::keyPressEvent(QKeyEvent* e) {
    // Entrée et Échap reviennent au conteneur (bouton par défaut, d'annulation).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape ||
        e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    qint16 code = 0;
    if (!Clavier::Annoncer(this, &GXPCmdButton::KeyDown, e, code)) return;
    switch (code) {
    case 32:
        d->m_pressed = true;
        break;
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
    d->Peindre();
    Clavier::AnnoncerCaractere(this, e);
}

void GXPCmdButton::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat() || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
        e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    qint16 code = 0;
    if (!Clavier::Annoncer(this, &GXPCmdButton::KeyUp, e, code)) return;
    if (code == 32) {
        d->m_pressed = false;
        d->Peindre();
        emit Click();
    }
}

// --- Affichage ------------------------------------------------------------------------------

void GXPCmdButton::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const Ambiant a = AmbiantDe(this);
    d->m_userMode = a.UserMode;
    if (d->m_userMode) RolesBoutons::de(this)->majAffichage();
    d->m_isDefault = AmbiantDe(this).DisplayAsDefault;
    d->Peindre();
    if (!d->m_userMode && d->m_isDefault && parentWidget()) {
        for (auto* autre : parentWidget()->findChildren<GXPCmdButton*>(Qt::FindDirectChildrenOnly))
            if (autre->hwnd() != hwnd()) autre->AnnDefault();
    }
    // Le pointeur main vaut pour ce bouton seul.
    if (d->m_userMode && d->m_handPointer && d->m_enabled) setCursor(Qt::PointingHandCursor);
}

void GXPCmdButton::resizeEvent(QResizeEvent*) {
    d->Peindre();
}

void GXPCmdButton::Prive::Peindre() {
    MajMasque();
    q->update();
}

void GXPCmdButton::Prive::MajMasque() {
    if (!m_ready) return;
    const int sw = q->width(), sh = q->height();
    QRegion r(q->rect());
    auto ote = [&r](int x, int y) { r -= QRegion(x, y, 1, 1); };
    // Les 36 points de coin (le coin lui-même compté deux fois) ; découpés d'après leur place et
    // non leur couleur, pour qu'une face blanche ne disparaisse pas tout entière.
    for (int k = 0; k < 4; ++k) {
        ote(k, 0), ote(sw - 1 - k, 0), ote(k, sh - 1), ote(sw - 1 - k, sh - 1);
        ote(0, k), ote(sw - 1, k), ote(0, sh - 1 - k), ote(sw - 1, sh - 1 - k);
    }
    ote(1, 1), ote(sw - 2, 1), ote(1, sh - 2), ote(sw - 2, sh - 2);
    if (q->mask() != r) q->setMask(r);
}

void GXPCmdButton::paintEvent(QPaintEvent*) {
    if (!d->m_ready) return;
    if (d->m_image.size() != size()) d->m_image = QImage(size(), QImage::Format_RGB32);
    d->Dessiner(d->m_image);
    QPainter(this).drawImage(0, 0, d->m_image);
}

void GXPCmdButton::Prive::Dessiner(QImage& img) const {
    if (!m_ready || img.isNull()) return;
    const int SW = img.width(), SH = img.height();
    Dessin d(img);
    const quint32 B = MAPI::SysColorToRGB(m_backColor);
    d.boitePleine(0, 0, SW - 1, SH - 1, B);
    const quint32 C1 = Adj(B, 48);
    const quint32 C2 = Adj(C1, -32);
    // Masque des coins, en couleur C1 (la découpe elle-même est faite par MajMasque).
    for (int k = 0; k < 4; ++k) {
        d.point(k, 0, C1), d.point(SW - 1 - k, 0, C1), d.point(k, SH - 1, C1),
            d.point(SW - 1 - k, SH - 1, C1);
        d.point(0, k, C1), d.point(SW - 1, k, C1), d.point(0, SH - 1 - k, C1),
            d.point(SW - 1, SH - 1 - k, C1);
    }
    d.point(1, 1, C1), d.point(SW - 2, 1, C1), d.point(1, SH - 2, C1), d.point(SW - 2, SH - 2, C1);

    if (m_enabled && !m_pressed) {
        for (int i = 1; i <= SH; ++i)
            d.boitePleine(0, i, SW, i, Adj(C1, -(25.0 / SH) * i));
        auto aspect = [&](quint32 a, quint32 b, quint32 c, quint32 e, quint32 f, quint32 g) {
            d.boite(1, 2, SW - 2, SH - 3, a);
            d.ligne(2, SH - 2, SW - 2, SH - 2, b);
            d.ligne(2, 1, SW - 2, 1, c);
            d.ligne(1, 2, SW - 1, 2, e);
            d.ligne(2, 3, 2, SH - 3, f);
            d.ligne(SW - 3, 3, SW - 3, SH - 3, g);
        };
        if (m_hover) {
            aspect(Rgb(255, 178, 49), Rgb(231, 150, 0), Rgb(255, 243, 206), Rgb(255, 219, 140),
                   Rgb(255, 203, 107), Rgb(255, 203, 107));
        } else if (m_isDefault) {
            aspect(Rgb(140, 174, 231), Rgb(107, 130, 239), Rgb(206, 231, 255), Rgb(189, 215, 247),
                   Rgb(181, 209, 240), Rgb(181, 209, 240));
        } else {
            d.ligne(2, SH - 2, SW - 2, SH - 2, Adj(C1, -48));
            d.ligne(1, SH - 3, SW - 2, SH - 3, Adj(C1, -32));
            d.ligne(SW - 2, 2, SW - 2, SH - 2, Adj(C1, -36));
            d.ligne(SW - 3, 3, SW - 3, SH - 3, Adj(C1, -24));
            d.ligne(1, 1, SW - 2, 1, Adj(C1, 16));
            d.ligne(1, 2, SW - 2, 2, Adj(C1, 10));
            d.ligne(1, 2, 1, SH - 2, Adj(C1, -5));
            d.ligne(2, 3, 2, SH - 3, Adj(C1, -10));
        }
    }
    if (m_enabled && m_pressed) {
        for (int i = 1; i <= SH; ++i)
            d.ligne(0, SH - i, SW, SH - i, Adj(C2, -(25.0 / SH) * i));
        const quint32 fond = AmbiantDe(q).BackColor;
        d.point(0, 0, fond), d.point(0, SH - 1, fond), d.point(SW - 1, 0, fond),
            d.point(SW - 1, SH - 1, fond);
        d.ligne(2, SH - 2, SW - 2, SH - 2, Adj(C2, 16));
        d.ligne(1, SH - 3, SW - 2, SH - 3, Adj(C2, 10));
        d.ligne(SW - 2, 2, SW - 2, SH - 2, Adj(C2, 5));
        d.ligne(SW - 3, 3, SW - 3, SH - 3, C1);
        d.ligne(2, 1, SW - 2, 1, Adj(C2, -32));
        d.ligne(1, 2, SW - 2, 2, Adj(C2, -24));
        d.ligne(1, 2, 1, SH - 2, Adj(C2, -32));
        d.ligne(2, 2, 2, SH - 2, Adj(C2, -22));
    }
    if (m_enabled && m_hasFocus) d.rectangleFocus(4, 4, SW - 4, SH - 4);
    const quint32 faceInactive = Adj(C1, -24);
    if (!m_enabled) {
        d.boitePleine(0, 0, SW - 1, SH - 1, faceInactive);
        d.boite(0, 0, SW - 1, SH - 1, Adj(C1, -84));
        const quint32 c = Adj(C1, -72);
        d.point(1, 1, c), d.point(1, SH - 2, c), d.point(SW - 2, 1, c), d.point(SW - 2, SH - 2, c);
    }

    // Libellé centré ; "&" souligne la lettre suivante, "&&" montre une esperluette.
    {
        QPainter p(&img);
        p.setFont(q->font());
        // La légende d'un bouton inactif est de la couleur DisabledForeColor, telle quelle : c'est
        // à l'appelant de la choisir lisible sur sa face.
        p.setPen(MAPI::VersQColor(m_enabled ? m_enabledForeColor : m_disabledForeColor));
        const QFontMetrics fm(q->font());
        const int lignes = int(m_caption.count(QLatin1Char('\n'))) + 1;
        const int h = fm.height() * lignes;
        int gauche = 0;
        int haut = Arrondi((SH - h) / 2.0);
        if (m_pressed) {
            gauche = 2;
            haut += 1;
        }
        p.drawText(QRect(gauche, haut, SW - gauche, SH - haut),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, m_caption);
    }

    d.boite(0, 0, SW - 1, SH - 1, Bleu);
    const int pts[16][2] = {{2, 1},           {3, 1},           {1, 2},           {1, 3},
                            {SW - 4, 1},      {SW - 3, 1},      {SW - 2, 2},      {SW - 2, 3},
                            {2, SH - 2},      {3, SH - 2},      {1, SH - 3},      {1, SH - 4},
                            {SW - 4, SH - 2}, {SW - 3, SH - 2}, {SW - 2, SH - 3}, {SW - 2, SH - 4}};
    for (const auto& pt : pts)
        d.point(pt[0], pt[1], Bleu);
}
