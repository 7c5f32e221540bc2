#include "controls/GProgressBar/GProgressBar.h"

#include "controls/commun/Ambiant.h"
#include "controls/commun/Clavier.h"
#include "controls/commun/Dessin.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/Outils.h"
#include "controls/commun/SacProprietes.h"

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
constexpr int MinimumPixels = 90 / 15;

} // namespace

struct KELMOR_NO_EXPORT GProgressBar::Prive {
    GProgressBar* q;
    explicit Prive(GProgressBar* barre) : q(barre) {}

    float m_value = 50;
    bool m_useGradient = false;
    quint32 m_from = 65280;
    quint32 m_to = 255;
    OrientationEnum m_orientation = Horizontal;
    float m_min = 0;
    float m_max = 100;
    QPixmap m_mouseIcon;
    qint16 m_mousePointer = 0;
    ScrollingEnum m_scrolling = Standard;
    BorderStyleEnum m_borderStyle = Fixed_Single;
    quint32 m_backColor = CouleurFace;
    quint32 m_foreColor = CouleurTexte;
    qint16 m_blockWidth = 15;
    quint32 m_remainColor = CouleurFace;
    bool m_showValue = true;
    quint32 m_valueForeColor = CouleurTexte;
    QString m_suffix;
    QString m_prefix;

    QWidget* m_surface = nullptr;
    QWidget* m_picProgress = nullptr;
    QLabel* m_lblValue = nullptr;
    QLabel* m_lblValue2 = nullptr;
    QImage m_image;

    void MajPosition();
    void DessinerGradient();
    void DessinerPaves();
    void CentrerEtiquettes();
    void Disposition();
    void PlacerEtiquette2();
    void Effacer();
    int SW() const;
    int SH() const;
};

GProgressBar::GProgressBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Prive>(this)) {
    d->m_surface = new QWidget(this);
    d->m_surface->setObjectName(QStringLiteral("surface"));
    d->m_picProgress = new QWidget(d->m_surface);
    d->m_picProgress->setObjectName(QStringLiteral("picProgress"));
    d->m_picProgress->setAutoFillBackground(true);
    d->m_lblValue = new QLabel(d->m_surface);
    d->m_lblValue->setObjectName(QStringLiteral("lblValue"));
    d->m_lblValue2 = new QLabel(d->m_picProgress);
    d->m_lblValue2->setObjectName(QStringLiteral("lblValue2"));
    for (QWidget* w : {d->m_surface, d->m_picProgress, static_cast<QWidget*>(d->m_lblValue),
                       static_cast<QWidget*>(d->m_lblValue2)}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    Colorer(d->m_picProgress, QPalette::Window, d->m_remainColor);
    SetValueForeColor(d->m_valueForeColor);
    resize(200, 20);
}

GProgressBar::~GProgressBar() = default;

float GProgressBar::Value() const {
    return d->m_value;
}
bool GProgressBar::UseGradientColors() const {
    return d->m_useGradient;
}
quint32 GProgressBar::GradientFromColor() const {
    return d->m_from;
}
quint32 GProgressBar::GradientToColor() const {
    return d->m_to;
}
GProgressBar::OrientationEnum GProgressBar::Orientation() const {
    return d->m_orientation;
}
float GProgressBar::Min() const {
    return d->m_min;
}
float GProgressBar::Max() const {
    return d->m_max;
}
QPixmap GProgressBar::MouseIcon() const {
    return d->m_mouseIcon;
}
qint16 GProgressBar::MousePointer() const {
    return d->m_mousePointer;
}
GProgressBar::ScrollingEnum GProgressBar::Scrolling() const {
    return d->m_scrolling;
}
GProgressBar::BorderStyleEnum GProgressBar::BorderStyle() const {
    return d->m_borderStyle;
}
quint32 GProgressBar::ProgressBackColor() const {
    return d->m_backColor;
}
quint32 GProgressBar::ProgressForeColor() const {
    return d->m_foreColor;
}
qint16 GProgressBar::ProgressBlockWidth() const {
    return d->m_blockWidth;
}
quint32 GProgressBar::ProgressRemainColor() const {
    return d->m_remainColor;
}
bool GProgressBar::ShowValue() const {
    return d->m_showValue;
}
quint32 GProgressBar::ValueForeColor() const {
    return d->m_valueForeColor;
}
QString GProgressBar::ValueSuffix() const {
    return d->m_suffix;
}
QString GProgressBar::ValuePrefix() const {
    return d->m_prefix;
}

qint32 GProgressBar::hwnd() const {
    return HwndDe(d->m_surface);
}
int GProgressBar::Prive::SW() const {
    return m_surface->width();
}
int GProgressBar::Prive::SH() const {
    return m_surface->height();
}

// --- Propriétés -----------------------------------------------------------------------------

void GProgressBar::SetValue(float v) {
    if (std::isnan(v)) return; // pas une valeur : rien ne change
    d->m_value = v;
    if (d->m_value < d->m_min) d->m_value = d->m_min;
    if (d->m_value > d->m_max) d->m_value = d->m_max;
    d->MajPosition();
    emit PropertyChanged(QStringLiteral("Value"));
}

void GProgressBar::SetMin(float v) {
    if (!(v < d->m_max)) return;
    d->m_min = v;
    if (d->m_value < d->m_min) d->m_value = d->m_min;
    d->DessinerPaves();
    d->MajPosition();
    emit PropertyChanged(QStringLiteral("Min"));
}

void GProgressBar::SetMax(float v) {
    if (!(v > d->m_min)) return;
    d->m_max = v;
    if (d->m_value > d->m_max) d->m_value = d->m_max;
    d->DessinerPaves();
    d->MajPosition();
    emit PropertyChanged(QStringLiteral("Max"));
}

void GProgressBar::SetUseGradientColors(bool v) {
    d->m_useGradient = v;
    if (v) {
        d->DessinerGradient();
    } else {
        d->Effacer();
        d->DessinerPaves();
        d->MajPosition();
        emit PropertyChanged(QStringLiteral("Scrolling"));
    }
    emit PropertyChanged(QStringLiteral("UseGradientColors"));
}

void GProgressBar::SetGradientFromColor(quint32 v) {
    d->m_from = MAPI::SysColorToRGB(v);
    d->DessinerGradient();
    emit PropertyChanged(QStringLiteral("GradientFromColor"));
}

void GProgressBar::SetGradientToColor(quint32 v) {
    d->m_to = MAPI::SysColorToRGB(v);
    d->DessinerGradient();
    emit PropertyChanged(QStringLiteral("GradientToColor"));
}

void GProgressBar::SetOrientation(OrientationEnum v) {
    d->m_orientation = v;
    d->Disposition();
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void GProgressBar::SetScrolling(ScrollingEnum v) {
    d->m_scrolling = v;
    d->DessinerPaves();
    d->Disposition();
    emit PropertyChanged(QStringLiteral("Scrolling"));
}

void GProgressBar::SetProgressBlockWidth(qint16 v) {
    d->m_blockWidth = v < 0 ? qint16(0) : v;
    d->DessinerPaves();
    emit PropertyChanged(QStringLiteral("ProgressBlockWidth"));
}

void GProgressBar::SetProgressBackColor(quint32 v) {
    d->m_backColor = v;
    d->MajPosition();
    d->DessinerPaves();
    emit PropertyChanged(QStringLiteral("ProgressBackColor"));
}

void GProgressBar::SetProgressForeColor(quint32 v) {
    d->m_foreColor = v;
    d->MajPosition();
    d->DessinerPaves();
    emit PropertyChanged(QStringLiteral("ProgressForeColor"));
}

void GProgressBar::SetProgressRemainColor(quint32 v) {
    d->m_remainColor = v;
    Colorer(d->m_picProgress, QPalette::Window, v);
    emit PropertyChanged(QStringLiteral("ProgressRemainColor"));
}

void GProgressBar::SetShowValue(bool v) {
    d->m_showValue = v;
    d->m_lblValue->setVisible(v);
    d->m_lblValue2->setVisible(v);
    d->MajPosition();
    d->CentrerEtiquettes();
    emit PropertyChanged(QStringLiteral("ShowValue"));
}

void GProgressBar::SetValueForeColor(quint32 v) {
    d->m_valueForeColor = v;
    Colorer(d->m_lblValue, QPalette::WindowText, v);
    Colorer(d->m_lblValue2, QPalette::WindowText, v);
    emit PropertyChanged(QStringLiteral("ValueForeColor"));
}

QFont GProgressBar::Font() const {
    return d->m_lblValue->font();
}

void GProgressBar::SetFont(const QFont& v) {
    d->m_lblValue->setFont(v);
    d->m_lblValue2->setFont(d->m_lblValue->font());
    d->m_lblValue->adjustSize();
    d->m_lblValue2->adjustSize();
    d->CentrerEtiquettes();
    emit PropertyChanged(QStringLiteral("Font"));
}

void GProgressBar::SetValuePrefix(const QString& v) {
    d->m_prefix = v;
    d->MajPosition();
    d->CentrerEtiquettes();
    emit PropertyChanged(QStringLiteral("ValuePrefix"));
}

void GProgressBar::SetValueSuffix(const QString& v) {
    d->m_suffix = v;
    d->MajPosition();
    d->CentrerEtiquettes();
    emit PropertyChanged(QStringLiteral("ValueSuffix"));
}

void GProgressBar::SetMousePointer(qint16 v) {
    d->m_mousePointer = v;
    switch (v) {
    case 1:
        d->m_surface->setCursor(Qt::ArrowCursor);
        break;
    case 2:
        d->m_surface->setCursor(Qt::CrossCursor);
        break;
    case 3:
        d->m_surface->setCursor(Qt::IBeamCursor);
        break;
    case 11:
        d->m_surface->setCursor(Qt::WaitCursor);
        break;
    case 99:
        if (!d->m_mouseIcon.isNull()) d->m_surface->setCursor(QCursor(d->m_mouseIcon));
        break;
    default:
        d->m_surface->unsetCursor();
        break;
    }
    emit PropertyChanged(QStringLiteral("MousePointer"));
}

void GProgressBar::SetMouseIcon(const QPixmap& v) {
    d->m_mouseIcon = v;
    if (d->m_mousePointer == 99 && !v.isNull()) d->m_surface->setCursor(QCursor(v));
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

void GProgressBar::SetBorderStyle(BorderStyleEnum v) {
    d->m_borderStyle = v;
    d->Disposition();
    update();
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

// --- Persistance ----------------------------------------------------------------------------

void GProgressBar::InitProperties() {
    const Ambiant a = AmbiantDe(this);
    d->m_lblValue->setFont(a.Font);
    d->m_lblValue2->setFont(a.Font);
    d->Disposition();
}

void GProgressBar::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    auto lire = [&sac](const char* cle, const QVariant& defaut) {
        return sac.ReadProperty(QLatin1String(cle), defaut);
    };
    // Valeurs du conteneur prises telles quelles, sans les contrôles des écritures.
    d->m_value = lire("Value", 50.0f).toFloat();
    d->m_useGradient = lire("UseGradientColors", false).toBool();
    d->m_from = MAPI::SysColorToRGB(lire("GradientFromColor", 65280u).value<quint32>());
    d->m_to = MAPI::SysColorToRGB(lire("GradientToColor", 255u).value<quint32>());
    d->m_orientation = OrientationEnum(lire("Orientation", 0).toInt());
    d->m_min = lire("Min", 0.0f).toFloat();
    d->m_max = lire("Max", 100.0f).toFloat();
    d->m_mouseIcon = lire("MouseIcon", QPixmap()).value<QPixmap>();
    SetMousePointer(qint16(lire("MousePointer", 0).toInt()));
    d->m_scrolling = ScrollingEnum(lire("Scrolling", 0).toInt());
    d->m_borderStyle = BorderStyleEnum(lire("BorderStyle", 1).toInt());
    d->m_backColor = lire("ProgressBackColor", CouleurFace).value<quint32>();
    d->m_foreColor = lire("ProgressForeColor", CouleurTexte).value<quint32>();
    d->m_blockWidth = qint16(lire("ProgressBlockWidth", 15).toInt());
    d->m_remainColor = lire("ProgressRemainColor", CouleurFace).value<quint32>();
    Colorer(d->m_picProgress, QPalette::Window, d->m_remainColor);
    d->m_showValue = lire("ShowValue", true).toBool();
    d->m_lblValue->setVisible(d->m_showValue);
    d->m_lblValue2->setVisible(d->m_showValue);
    SetValueForeColor(lire("ValueForeColor", CouleurTexte).value<quint32>());
    const QFont f = lire("Font", a.Font).value<QFont>();
    d->m_lblValue->setFont(f);
    d->m_lblValue2->setFont(f);
    d->m_suffix = lire("ValueSuffix", QString()).toString();
    d->m_prefix = lire("ValuePrefix", QString()).toString();
    d->Disposition();
}

void GProgressBar::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    auto ecrire = [&sac](const char* cle, const QVariant& v, const QVariant& defaut) {
        sac.WriteProperty(QLatin1String(cle), v, defaut);
    };
    ecrire("Value", d->m_value, 50.0f);
    ecrire("UseGradientColors", d->m_useGradient, false);
    ecrire("GradientFromColor", d->m_from, 65280u);
    ecrire("GradientToColor", d->m_to, 255u);
    ecrire("Orientation", int(d->m_orientation), 0);
    ecrire("Min", d->m_min, 0.0f);
    ecrire("Max", d->m_max, 100.0f);
    if (!d->m_mouseIcon.isNull()) ecrire("MouseIcon", d->m_mouseIcon, QVariant());
    ecrire("MousePointer", int(d->m_mousePointer), 0);
    ecrire("Scrolling", int(d->m_scrolling), 0);
    ecrire("BorderStyle", int(d->m_borderStyle), 1);
    ecrire("ProgressBackColor", d->m_backColor, CouleurFace);
    ecrire("ProgressForeColor", d->m_foreColor, CouleurTexte);
    ecrire("ProgressBlockWidth", int(d->m_blockWidth), 15);
    ecrire("ProgressRemainColor", d->m_remainColor, CouleurFace);
    ecrire("ShowValue", d->m_showValue, true);
    ecrire("ValueForeColor", d->m_valueForeColor, CouleurTexte);
    ecrire("Font", Font(), a.Font);
    ecrire("ValueSuffix", d->m_suffix, QString());
    ecrire("ValuePrefix", d->m_prefix, QString());
}

// --- Dessin ---------------------------------------------------------------------------------

void GProgressBar::Prive::Effacer() {
    if (m_image.size() != m_surface->size())
        m_image = QImage(m_surface->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(MAPI::VersQColor(m_backColor));
    m_surface->update();
}

void GProgressBar::Prive::MajPosition() {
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

void GProgressBar::Prive::PlacerEtiquette2() {
    m_lblValue2->move(m_lblValue->pos() - m_picProgress->pos());
}

void GProgressBar::Prive::DessinerGradient() {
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

void GProgressBar::Prive::DessinerPaves() {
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

void GProgressBar::Prive::CentrerEtiquettes() {
    if (!m_showValue) return;
    m_lblValue->adjustSize();
    m_lblValue->move(Arrondi((SW() - m_lblValue->width()) / 2.0),
                     Arrondi((SH() - m_lblValue->height()) / 2.0));
    PlacerEtiquette2();
}

void GProgressBar::Prive::Disposition() {
    if (q->width() < MinimumPixels || q->height() < MinimumPixels) {
        q->resize(std::max(q->width(), MinimumPixels), std::max(q->height(), MinimumPixels));
        return; // le redimensionnement refait la disposition
    }
    const int bord = m_borderStyle == Fixed_Single ? 1 : 0;
    m_surface->setGeometry(q->rect().adjusted(bord, bord, -bord, -bord));
    m_picProgress->setGeometry(0, 0, SW(), SH());
    Effacer();
    MajPosition();
    DessinerGradient();
    DessinerPaves();
    CentrerEtiquettes();
}

void GProgressBar::resizeEvent(QResizeEvent*) {
    d->Disposition();
}

void GProgressBar::showEvent(QShowEvent*) {
    d->Disposition();
}

void GProgressBar::paintEvent(QPaintEvent*) {
    if (d->m_borderStyle != Fixed_Single) return;
    QPainter p(this);
    p.setPen(MAPI::VersQColor(MAPI::CouleurSysteme(6)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool GProgressBar::eventFilter(QObject* objet, QEvent* e) {
    if (objet == d->m_surface && e->type() == QEvent::Paint) {
        QPainter(d->m_surface).drawImage(0, 0, d->m_image);
        return true;
    }
    const bool souris = e->type() == QEvent::MouseButtonPress ||
                        e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove;
    if (!souris) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint p = m->position().toPoint();
    float x = float(p.x()), y = float(p.y());
    if (objet == d->m_lblValue) {
        x = float(d->m_lblValue->x() + p.x());
        y = float(d->m_lblValue->y() + p.y());
    } else if (objet == d->m_lblValue2) {
        x = float(d->m_lblValue2->x() + d->m_picProgress->x() + p.x() + 1);
        y = float(d->m_lblValue2->y() + p.y());
    } else if (objet == d->m_picProgress) {
        x = float(d->m_picProgress->x() + p.x() + 1);
    }
    qint16 bouton = e->type() == QEvent::MouseMove ? Clavier::Boutons(m->buttons())
                                                   : Clavier::Boutons(m->button());
    qint16 maj = Clavier::EtatMaj(m->modifiers());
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
