#include "GXPCmdButton.h"

#include "Ambiant.h"
#include "Dessin.h"
#include "GSubClasser.h"
#include "MSubClasser.h"
#include "RolesBoutons.h"
#include "SacProprietes.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcutEvent>
#include <cmath>

namespace {
constexpr int TwipsParPixel = 15;
constexpr quint32 Bleu = 0 + 256 * 60 + 65536 * 115;

quint32 Adj(quint32 c, double n) {
    return MAPI::AdjustColor(c, n, 0);
}
quint32 Rgb(int r, int g, int b) {
    return MAPI::RGB(r, g, b);
}

qint16 EtatMaj(Qt::KeyboardModifiers m) {
    qint16 s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}
} // namespace

GXPCmdButton::GXPCmdButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(1095 / TwipsParPixel, 375 / TwipsParPixel);
}

GXPCmdButton::~GXPCmdButton() {
    if (m_subClasser) m_subClasser->StopSubClassing();
    m_subClasser.reset();
}

qint32 GXPCmdButton::hwnd() const {
    return HwndDe(const_cast<GXPCmdButton*>(this));
}

// --- Propriétés -----------------------------------------------------------------------------

void GXPCmdButton::SetEnabled(bool valeur) {
    m_enabled = valeur;
    QWidget::setEnabled(valeur);
    Peindre();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QChar GXPCmdButton::ToucheAcces(const QString& libelle) {
    qsizetype i = libelle.indexOf(QLatin1Char('&'));
    while (i >= 0) {
        if (i + 1 >= libelle.size()) return {};
        if (libelle.at(i + 1) != QLatin1Char('&')) return libelle.at(i + 1);
        // "&&" est une esperluette littérale : on cherche deux caractères plus loin.
        i = libelle.indexOf(QLatin1Char('&'), i + 2);
    }
    return {};
}

void GXPCmdButton::SetCaption(const QString& valeur) {
    m_caption = valeur;
    if (m_raccourci) releaseShortcut(m_raccourci);
    m_raccourci = 0;
    m_toucheAcces = ToucheAcces(valeur);
    if (!m_toucheAcces.isNull())
        m_raccourci = grabShortcut(QKeySequence(
            QKeyCombination(Qt::AltModifier, Qt::Key(m_toucheAcces.toUpper().unicode()))));
    Peindre();
    emit PropertyChanged(QStringLiteral("Caption"));
}

void GXPCmdButton::SetHandPointer(bool valeur) {
    m_handPointer = valeur;
    emit PropertyChanged(QStringLiteral("HandPointer"));
}

void GXPCmdButton::SetFont(const QFont& valeur) {
    setFont(valeur);
    Peindre();
    emit PropertyChanged(QStringLiteral("Font"));
}

void GXPCmdButton::SetBackColor(quint32 valeur) {
    m_backColor = valeur;
    Peindre();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void GXPCmdButton::SetEnabledForeColor(quint32 valeur) {
    m_enabledForeColor = valeur;
    Peindre();
    emit PropertyChanged(QStringLiteral("EnabledForeColor"));
}

void GXPCmdButton::SetDisabledForeColor(quint32 valeur) {
    m_disabledForeColor = valeur;
    Peindre();
    emit PropertyChanged(QStringLiteral("DisabledForeColor"));
}

void GXPCmdButton::SetDefault(bool valeur) {
    m_default = valeur;
    if (valeur) RolesBoutons::de(this)->fixerDefaut(this);
    RolesBoutons::de(this)->majAffichage();
}

void GXPCmdButton::SetCancel(bool valeur) {
    m_cancel = valeur;
    if (valeur) RolesBoutons::de(this)->fixerAnnulation(this);
}

void GXPCmdButton::AnnDefault() {
    m_isDefault = false;
    Peindre();
}

void GXPCmdButton::Refresh() {
    Peindre();
}

void GXPCmdButton::AccessKeyPress() {
    if (isEnabled()) emit Click();
}

void GXPCmdButton::AmbientChanged(const QString&) {
    m_isDefault = AmbiantDe(this).DisplayAsDefault;
    Peindre();
}

void GXPCmdButton::forcerAspect(bool survole, bool parDefaut, bool enfonce) {
    m_hover = survole;
    m_isDefault = parDefaut;
    m_pressed = enfonce;
    Peindre();
}

// --- Cycle de vie ---------------------------------------------------------------------------

void GXPCmdButton::InitProperties() {
    const Ambiant a = AmbiantDe(this);
    m_ready = false;
    SetEnabled(true);
    SetCaption(a.DisplayName);
    SetHandPointer(false);
    SetFont(a.Font);
    SetBackColor(DefautBackColor);
    SetEnabledForeColor(a.ForeColor);
    SetDisabledForeColor(DefautDisabledForeColor);
    m_isDefault = a.DisplayAsDefault;
    // Un bouton créé en cours d'exécution doit aussi voir la souris.
    m_userMode = a.UserMode;
    if (m_userMode) DemarrerSousClassement();
    m_ready = true;
    Peindre();
}

void GXPCmdButton::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    m_ready = false;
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
    m_userMode = a.UserMode;
    if (m_userMode) DemarrerSousClassement();
    m_ready = true;
    Peindre();
}

void GXPCmdButton::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    sac.WriteProperty(QStringLiteral("Enabled"), m_enabled, true);
    sac.WriteProperty(QStringLiteral("Caption"), m_caption, a.DisplayName);
    sac.WriteProperty(QStringLiteral("HandPointer"), m_handPointer, false);
    sac.WriteProperty(QStringLiteral("Font"), font(), a.Font);
    sac.WriteProperty(QStringLiteral("BackColor"), m_backColor, DefautBackColor);
    sac.WriteProperty(QStringLiteral("EnabledForeColor"), m_enabledForeColor, a.ForeColor);
    sac.WriteProperty(QStringLiteral("DisabledForeColor"), m_disabledForeColor,
                      DefautDisabledForeColor);
    sac.WriteProperty(QStringLiteral("Default"), m_default, false);
    sac.WriteProperty(QStringLiteral("Cancel"), m_cancel, false);
}

void GXPCmdButton::DemarrerSousClassement() {
    if (m_subClasser) m_subClasser->StopSubClassing();
    m_subClasser = std::make_unique<GSubClasser>();
    m_subClasser->Controls.Add(hwnd(), MsgProc_1);
    m_subClasser->Messages.Add(
        {WM_MOUSEHOVER, WM_MOUSELEAVE, WM_MOUSEMOVE, WM_KILLFOCUS, WM_LBUTTONUP, WM_LBUTTONDOWN});
    connect(m_subClasser.get(), &GSubClasser::Msg1, this, &GXPCmdButton::SurMessage,
            Qt::DirectConnection);
    m_subClasser->StartSubClassing();
}

// --- Souris, par le sous-classeur -----------------------------------------------------------

bool GXPCmdButton::PointSurBouton(const QPoint& p) const {
    if (!rect().contains(p)) return false;
    return mask().isEmpty() || mask().contains(p);
}

void GXPCmdButton::SurMessage(qint32 h, qint32 uMsg, qint32, qint32 lParam, qint32&, qint32&,
                              qint32) {
    const QPoint p(GSubClasser::loword(lParam), GSubClasser::Hiword(lParam));
    const float x = float(p.x() * TwipsParPixel);
    const float y = float(p.y() * TwipsParPixel);
    QPointer<GXPCmdButton> garde(this);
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
        emit MouseDown(1, x, y);
        break;
    case WM_MOUSEMOVE:
        if (PointSurBouton(p)) {
            if (!m_insideWhileDown && m_leftButtonDown) {
                m_insideWhileDown = true;
                m_pressed = true;
                Peindre();
            }
            if (m_subClasser) m_subClasser->TrackMouseEvents(h, true);
            emit MouseMove(x, y);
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
            if (m_insideWhileDown) emit Click();
            if (!garde) return;
            emit MouseUp(1, x, y);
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
        if (static_cast<QShortcutEvent*>(e)->shortcutId() == m_raccourci) AccessKeyPress();
        return true;
    }
    return QWidget::event(e);
}

void GXPCmdButton::focusInEvent(QFocusEvent*) {
    m_hasFocus = true;
    Peindre();
}

void GXPCmdButton::focusOutEvent(QFocusEvent*) {
    m_hasFocus = false;
    m_pressed = false;
    Peindre();
}

void GXPCmdButton::keyPressEvent(QKeyEvent* e) {
    // Entrée et Échap reviennent au conteneur (bouton par défaut, d'annulation).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape ||
        e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    QPointer<GXPCmdButton> garde(this);
    qint16 code = qint16(MSubClasser::CodeVirtuel(e->key()));
    qint16 maj = EtatMaj(e->modifiers());
    emit KeyDown(code, maj);
    if (!garde) return;
    switch (code) {
    case 32:
        m_pressed = true;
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
    Peindre();
    if (!e->text().isEmpty() && e->text().at(0).unicode() < 0x8000) {
        qint16 ascii = qint16(e->text().at(0).unicode());
        emit KeyPress(ascii);
    }
}

void GXPCmdButton::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat() || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
        e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    QPointer<GXPCmdButton> garde(this);
    qint16 code = qint16(MSubClasser::CodeVirtuel(e->key()));
    qint16 maj = EtatMaj(e->modifiers());
    emit KeyUp(code, maj);
    if (!garde) return;
    if (code == 32) {
        m_pressed = false;
        Peindre();
        emit Click();
    }
}

// --- Affichage ------------------------------------------------------------------------------

void GXPCmdButton::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const Ambiant a = AmbiantDe(this);
    m_userMode = a.UserMode;
    if (m_userMode) RolesBoutons::de(this)->majAffichage();
    m_isDefault = AmbiantDe(this).DisplayAsDefault;
    Peindre();
    if (!m_userMode && m_isDefault && parentWidget()) {
        for (auto* autre : parentWidget()->findChildren<GXPCmdButton*>(Qt::FindDirectChildrenOnly))
            if (autre->hwnd() != hwnd()) autre->AnnDefault();
    }
    // Le pointeur main vaut pour ce bouton seul.
    if (m_userMode && m_handPointer && m_enabled) setCursor(Qt::PointingHandCursor);
}

void GXPCmdButton::resizeEvent(QResizeEvent*) {
    Peindre();
}

void GXPCmdButton::Peindre() {
    MajMasque();
    update();
}

void GXPCmdButton::MajMasque() {
    if (!m_ready) return;
    const int sw = width(), sh = height();
    QRegion r(rect());
    auto ote = [&r](int x, int y) { r -= QRegion(x, y, 1, 1); };
    // Les 36 points de coin (le coin lui-même compté deux fois) ; découpés d'après leur place et
    // non leur couleur, pour qu'une face blanche ne disparaisse pas tout entière.
    for (int k = 0; k < 4; ++k) {
        ote(k, 0), ote(sw - 1 - k, 0), ote(k, sh - 1), ote(sw - 1 - k, sh - 1);
        ote(0, k), ote(sw - 1, k), ote(0, sh - 1 - k), ote(sw - 1, sh - 1 - k);
    }
    ote(1, 1), ote(sw - 2, 1), ote(1, sh - 2), ote(sw - 2, sh - 2);
    if (mask() != r) setMask(r);
}

QImage GXPCmdButton::image() {
    QImage img(size(), QImage::Format_RGB32);
    Dessiner(img);
    return img;
}

void GXPCmdButton::paintEvent(QPaintEvent*) {
    if (!m_ready) return;
    if (m_image.size() != size()) m_image = QImage(size(), QImage::Format_RGB32);
    Dessiner(m_image);
    QPainter(this).drawImage(0, 0, m_image);
}

void GXPCmdButton::Dessiner(QImage& img) const {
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
        const quint32 fond = AmbiantDe(this).BackColor;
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
    if (!m_enabled) {
        d.boitePleine(0, 0, SW - 1, SH - 1, Adj(C1, -24));
        d.boite(0, 0, SW - 1, SH - 1, Adj(C1, -84));
        const quint32 c = Adj(C1, -72);
        d.point(1, 1, c), d.point(1, SH - 2, c), d.point(SW - 2, 1, c), d.point(SW - 2, SH - 2, c);
    }

    // Libellé centré ; "&" souligne la lettre suivante, "&&" montre une esperluette.
    {
        QPainter p(&img);
        p.setFont(font());
        p.setPen(MAPI::VersQColor(m_enabled ? m_enabledForeColor : m_disabledForeColor));
        const QFontMetrics fm(font());
        const int lignes = int(m_caption.count(QLatin1Char('\n'))) + 1;
        const int h = fm.height() * lignes;
        int gauche = 0;
        int haut = int(std::nearbyint((SH - h) / 2.0));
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
