#include "GProgressBar.h"

#include "Ambiant.h"
#include "Dessin.h"
#include "GSubClasser.h"
#include "SacProprietes.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
constexpr int MinimumPixels = 90 / 15;

int Arrondi(double v) {
    return int(std::nearbyint(v));
}

qint16 BoutonVB(Qt::MouseButtons b) {
    qint16 r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}

qint16 MajVB(Qt::KeyboardModifiers m) {
    qint16 s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

void Colorer(QWidget* w, QPalette::ColorRole role, quint32 couleur) {
    QPalette p = w->palette();
    p.setColor(role, MAPI::VersQColor(couleur));
    w->setPalette(p);
}
} // namespace

GProgressBar::GProgressBar(QWidget* parent) : QWidget(parent) {
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_picProgress = new QWidget(m_surface);
    m_picProgress->setObjectName(QStringLiteral("picProgress"));
    m_picProgress->setAutoFillBackground(true);
    m_lblValue = new QLabel(m_surface);
    m_lblValue->setObjectName(QStringLiteral("lblValue"));
    m_lblValue2 = new QLabel(m_picProgress);
    m_lblValue2->setObjectName(QStringLiteral("lblValue2"));
    for (QWidget* w : {m_surface, m_picProgress, static_cast<QWidget*>(m_lblValue),
                       static_cast<QWidget*>(m_lblValue2)}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    Colorer(m_picProgress, QPalette::Window, m_remainColor);
    SetValueForeColor(m_valueForeColor);
    resize(200, 20);
}

GProgressBar::~GProgressBar() = default;

qint32 GProgressBar::hwnd() const {
    return HwndDe(m_surface);
}
int GProgressBar::SW() const {
    return m_surface->width();
}
int GProgressBar::SH() const {
    return m_surface->height();
}

// --- Propriétés -----------------------------------------------------------------------------

void GProgressBar::SetValue(float v) {
    if (std::isnan(v)) return; // pas une valeur : rien ne change
    m_value = v;
    if (m_value < m_min) m_value = m_min;
    if (m_value > m_max) m_value = m_max;
    MajPosition();
    Annoncer(QStringLiteral("Value"));
}

void GProgressBar::SetMin(float v) {
    if (!(v < m_max)) return;
    m_min = v;
    if (m_value < m_min) m_value = m_min;
    DessinerPaves();
    MajPosition();
    Annoncer(QStringLiteral("Min"));
}

void GProgressBar::SetMax(float v) {
    if (!(v > m_min)) return;
    m_max = v;
    if (m_value > m_max) m_value = m_max;
    DessinerPaves();
    MajPosition();
    Annoncer(QStringLiteral("Max"));
}

void GProgressBar::SetUseGradientColors(bool v) {
    m_useGradient = v;
    if (v) {
        DessinerGradient();
    } else {
        Effacer();
        DessinerPaves();
        MajPosition();
        Annoncer(QStringLiteral("Scrolling"));
    }
    Annoncer(QStringLiteral("UseGradientColors"));
}

void GProgressBar::SetGradientFromColor(quint32 v) {
    m_from = MAPI::SysColorToRGB(v);
    DessinerGradient();
    Annoncer(QStringLiteral("GradientFromColor"));
}

void GProgressBar::SetGradientToColor(quint32 v) {
    m_to = MAPI::SysColorToRGB(v);
    DessinerGradient();
    Annoncer(QStringLiteral("GradientToColor"));
}

void GProgressBar::SetOrientation(int v) {
    m_orientation = v;
    Disposition();
    Annoncer(QStringLiteral("Orientation"));
}

void GProgressBar::SetScrolling(int v) {
    m_scrolling = v;
    DessinerPaves();
    Disposition();
    Annoncer(QStringLiteral("Scrolling"));
}

void GProgressBar::SetProgressBlockWidth(qint16 v) {
    m_blockWidth = v < 0 ? qint16(0) : v;
    DessinerPaves();
    Annoncer(QStringLiteral("ProgressBlockWidth"));
}

void GProgressBar::SetProgressBackColor(quint32 v) {
    m_backColor = v;
    MajPosition();
    DessinerPaves();
    Annoncer(QStringLiteral("ProgressBackColor"));
}

void GProgressBar::SetProgressForeColor(quint32 v) {
    m_foreColor = v;
    MajPosition();
    DessinerPaves();
    Annoncer(QStringLiteral("ProgressForeColor"));
}

void GProgressBar::SetProgressRemainColor(quint32 v) {
    m_remainColor = v;
    Colorer(m_picProgress, QPalette::Window, v);
    Annoncer(QStringLiteral("ProgressRemainColor"));
}

void GProgressBar::SetShowValue(bool v) {
    m_showValue = v;
    m_lblValue->setVisible(v);
    m_lblValue2->setVisible(v);
    MajPosition();
    CentrerEtiquettes();
    Annoncer(QStringLiteral("ShowValue"));
}

void GProgressBar::SetValueForeColor(quint32 v) {
    m_valueForeColor = v;
    Colorer(m_lblValue, QPalette::WindowText, v);
    Colorer(m_lblValue2, QPalette::WindowText, v);
    Annoncer(QStringLiteral("ValueForeColor"));
}

QFont GProgressBar::Font() const {
    return m_lblValue->font();
}

void GProgressBar::SetFont(const QFont& v) {
    m_lblValue->setFont(v);
    m_lblValue2->setFont(m_lblValue->font());
    m_lblValue->adjustSize();
    m_lblValue2->adjustSize();
    CentrerEtiquettes();
    Annoncer(QStringLiteral("Font"));
}

void GProgressBar::SetValuePrefix(const QString& v) {
    m_prefix = v;
    MajPosition();
    CentrerEtiquettes();
    Annoncer(QStringLiteral("ValuePrefix"));
}

void GProgressBar::SetValueSuffix(const QString& v) {
    m_suffix = v;
    MajPosition();
    CentrerEtiquettes();
    Annoncer(QStringLiteral("ValueSuffix"));
}

void GProgressBar::SetMousePointer(qint16 v) {
    m_mousePointer = v;
    switch (v) {
    case 1:
        m_surface->setCursor(Qt::ArrowCursor);
        break;
    case 2:
        m_surface->setCursor(Qt::CrossCursor);
        break;
    case 3:
        m_surface->setCursor(Qt::IBeamCursor);
        break;
    case 11:
        m_surface->setCursor(Qt::WaitCursor);
        break;
    case 99:
        if (!m_mouseIcon.isNull()) m_surface->setCursor(QCursor(m_mouseIcon));
        break;
    default:
        m_surface->unsetCursor();
        break;
    }
    Annoncer(QStringLiteral("MousePointer"));
}

void GProgressBar::SetMouseIcon(const QPixmap& v) {
    m_mouseIcon = v;
    if (m_mousePointer == 99 && !v.isNull()) m_surface->setCursor(QCursor(v));
    Annoncer(QStringLiteral("MouseIcon"));
}

void GProgressBar::SetBorderStyle(qint16 v) {
    m_borderStyle = v;
    Disposition();
    update();
    Annoncer(QStringLiteral("BorderStyle"));
}

// --- Persistance ----------------------------------------------------------------------------

void GProgressBar::InitProperties() {
    const Ambiant a = AmbiantDe(this);
    m_lblValue->setFont(a.Font);
    m_lblValue2->setFont(a.Font);
    Disposition();
}

void GProgressBar::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    auto lire = [&sac](const char* cle, const QVariant& defaut) {
        return sac.ReadProperty(QLatin1String(cle), defaut);
    };
    // Valeurs du conteneur prises telles quelles, sans les contrôles des écritures.
    m_value = lire("Value", 50.0f).toFloat();
    m_useGradient = lire("UseGradientColors", false).toBool();
    m_from = MAPI::SysColorToRGB(lire("GradientFromColor", 65280u).value<quint32>());
    m_to = MAPI::SysColorToRGB(lire("GradientToColor", 255u).value<quint32>());
    m_orientation = lire("Orientation", 0).toInt();
    m_min = lire("Min", 0.0f).toFloat();
    m_max = lire("Max", 100.0f).toFloat();
    m_mouseIcon = lire("MouseIcon", QPixmap()).value<QPixmap>();
    SetMousePointer(qint16(lire("MousePointer", 0).toInt()));
    m_scrolling = lire("Scrolling", 0).toInt();
    m_borderStyle = qint16(lire("BorderStyle", 1).toInt());
    m_backColor = lire("ProgressBackColor", CouleurFace).value<quint32>();
    m_foreColor = lire("ProgressForeColor", CouleurTexte).value<quint32>();
    m_blockWidth = qint16(lire("ProgressBlockWidth", 15).toInt());
    m_remainColor = lire("ProgressRemainColor", CouleurFace).value<quint32>();
    Colorer(m_picProgress, QPalette::Window, m_remainColor);
    m_showValue = lire("ShowValue", true).toBool();
    m_lblValue->setVisible(m_showValue);
    m_lblValue2->setVisible(m_showValue);
    SetValueForeColor(lire("ValueForeColor", CouleurTexte).value<quint32>());
    const QFont f = lire("Font", a.Font).value<QFont>();
    m_lblValue->setFont(f);
    m_lblValue2->setFont(f);
    m_suffix = lire("ValueSuffix", QString()).toString();
    m_prefix = lire("ValuePrefix", QString()).toString();
    Disposition();
}

void GProgressBar::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    auto ecrire = [&sac](const char* cle, const QVariant& v, const QVariant& defaut) {
        sac.WriteProperty(QLatin1String(cle), v, defaut);
    };
    ecrire("Value", m_value, 50.0f);
    ecrire("UseGradientColors", m_useGradient, false);
    ecrire("GradientFromColor", m_from, 65280u);
    ecrire("GradientToColor", m_to, 255u);
    ecrire("Orientation", m_orientation, 0);
    ecrire("Min", m_min, 0.0f);
    ecrire("Max", m_max, 100.0f);
    if (!m_mouseIcon.isNull()) ecrire("MouseIcon", m_mouseIcon, QVariant());
    ecrire("MousePointer", int(m_mousePointer), 0);
    ecrire("Scrolling", m_scrolling, 0);
    ecrire("BorderStyle", int(m_borderStyle), 1);
    ecrire("ProgressBackColor", m_backColor, CouleurFace);
    ecrire("ProgressForeColor", m_foreColor, CouleurTexte);
    ecrire("ProgressBlockWidth", int(m_blockWidth), 15);
    ecrire("ProgressRemainColor", m_remainColor, CouleurFace);
    ecrire("ShowValue", m_showValue, true);
    ecrire("ValueForeColor", m_valueForeColor, CouleurTexte);
    ecrire("Font", Font(), a.Font);
    ecrire("ValueSuffix", m_suffix, QString());
    ecrire("ValuePrefix", m_prefix, QString());
}

// --- Dessin ---------------------------------------------------------------------------------

void GProgressBar::Effacer() {
    if (m_image.size() != m_surface->size())
        m_image = QImage(m_surface->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(MAPI::VersQColor(m_backColor));
    m_surface->update();
}

void GProgressBar::MajPosition() {
    const double v = m_value, etendue = double(m_max) - double(m_min);
    // Min égal à Max (valeurs lues du conteneur) : fait quand la valeur l'atteint.
    const double part = etendue != 0 ? (v - m_min) / etendue : (v >= m_max ? 1.0 : 0.0);
    if (m_orientation == Vertical)
        m_picProgress->move(0, -Arrondi(part * SH()));
    else
        m_picProgress->move(Arrondi(part * SW()), 0);
    if (m_showValue) {
        PlacerEtiquette2();
        // Format régional, sans séparateur de milliers.
        QLocale regional;
        regional.setNumberOptions(QLocale::OmitGroupSeparator);
        m_lblValue->setText(m_prefix + regional.toString(double(m_value), 'g', 7) + m_suffix);
        m_lblValue->adjustSize();
        m_lblValue2->setText(m_lblValue->text());
        m_lblValue2->adjustSize();
        PlacerEtiquette2();
    }
    m_surface->update();
}

void GProgressBar::PlacerEtiquette2() {
    m_lblValue2->move(m_lblValue->pos() - m_picProgress->pos());
}

void GProgressBar::DessinerGradient() {
    if (!m_useGradient) return;
    Effacer();
    Dessin d(m_image);
    const double sw = SW(), sh = SH();
    double r = m_from & 0xFF, g = (m_from >> 8) & 0xFF, b = (m_from >> 16) & 0xFFFF;
    const double r2 = m_to & 0xFF, g2 = (m_to >> 8) & 0xFF, b2 = (m_to >> 16) & 0xFFFF;
    const double pas = m_orientation == Vertical ? sh : sw;
    if (pas <= 0) return;
    const double dr = (r2 - r) / pas, dg = (g2 - g) / pas, db = (b2 - b) / pas;
    auto couleur = [&] { return MAPI::RGB(Arrondi(r), Arrondi(g), Arrondi(b)); };
    if (m_orientation == Vertical) {
        for (int y = Arrondi(sh); y >= 0; --y) {
            d.boitePleine(0, y, SW(), y, couleur());
            r += dr, g += dg, b += db;
        }
    } else {
        for (int x = 0; x <= Arrondi(sw); ++x) {
            d.boitePleine(x, 0, x, SH(), couleur());
            r += dr, g += dg, b += db;
        }
    }
}

void GProgressBar::DessinerPaves() {
    if (m_useGradient) return;
    Effacer();
    Dessin d(m_image);
    if (m_scrolling == Lisse) {
        d.boitePleine(0, 0, SW(), SH(), m_foreColor);
        return;
    }
    // Une largeur négative lue du conteneur ferait boucler sans fin : on la prend pour 0.
    const int B = std::max<int>(m_blockWidth, 0);
    if (m_orientation == Vertical) {
        for (int i = SH(); i >= 0; i -= B + 2)
            d.boitePleine(1, i - 1, SW() - 2, i - B, m_foreColor);
    } else {
        for (int i = 0; i <= SW(); i += B + 2)
            d.boitePleine(i + 1, 1, i + B, SH() - 2, m_foreColor);
    }
}

void GProgressBar::CentrerEtiquettes() {
    if (!m_showValue) return;
    m_lblValue->adjustSize();
    m_lblValue->move(Arrondi((SW() - m_lblValue->width()) / 2.0),
                     Arrondi((SH() - m_lblValue->height()) / 2.0));
    PlacerEtiquette2();
}

void GProgressBar::Disposition() {
    if (width() < MinimumPixels || height() < MinimumPixels) {
        resize(std::max(width(), MinimumPixels), std::max(height(), MinimumPixels));
        return; // le redimensionnement refait la disposition
    }
    const int bord = m_borderStyle == Fixed_Single ? 1 : 0;
    m_surface->setGeometry(rect().adjusted(bord, bord, -bord, -bord));
    m_picProgress->setGeometry(0, 0, SW(), SH());
    Effacer();
    MajPosition();
    DessinerGradient();
    DessinerPaves();
    CentrerEtiquettes();
}

void GProgressBar::resizeEvent(QResizeEvent*) {
    Disposition();
}

void GProgressBar::showEvent(QShowEvent*) {
    Disposition();
}

void GProgressBar::paintEvent(QPaintEvent*) {
    if (m_borderStyle != Fixed_Single) return;
    QPainter p(this);
    p.setPen(MAPI::VersQColor(MAPI::CouleurSysteme(6)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool GProgressBar::eventFilter(QObject* objet, QEvent* e) {
    if (objet == m_surface && e->type() == QEvent::Paint) {
        QPainter(m_surface).drawImage(0, 0, m_image);
        return true;
    }
    const bool souris = e->type() == QEvent::MouseButtonPress ||
                        e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove;
    if (!souris) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint p = m->position().toPoint();
    float x = float(p.x()), y = float(p.y());
    if (objet == m_lblValue) {
        x = float(m_lblValue->x() + p.x());
        y = float(m_lblValue->y() + p.y());
    } else if (objet == m_lblValue2) {
        x = float(m_lblValue2->x() + m_picProgress->x() + p.x() + 1);
        y = float(m_lblValue2->y() + p.y());
    } else if (objet == m_picProgress) {
        x = float(m_picProgress->x() + p.x() + 1);
    }
    qint16 bouton = e->type() == QEvent::MouseMove ? BoutonVB(m->buttons()) : BoutonVB(m->button());
    qint16 maj = MajVB(m->modifiers());
    QPointer<GProgressBar> garde(this);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        emit MouseDown(bouton, maj, x, y);
        break;
    case QEvent::MouseButtonRelease: {
        auto* w = static_cast<QWidget*>(objet);
        const bool dedans = w->rect().contains(p);
        emit MouseUp(bouton, maj, x, y);
        if (garde && dedans && m->button() == Qt::LeftButton) emit Click();
        break;
    }
    default:
        emit MouseMove(bouton, maj, x, y);
        break;
    }
    return true;
}
