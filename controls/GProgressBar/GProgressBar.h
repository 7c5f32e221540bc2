#pragma once
// Barre de progression : pavés, bande pleine ou dégradé, à l'horizontale ou à la verticale ;
// un cache de la couleur restante glisse à mesure que la valeur croît ; deux étiquettes portent
// le même texte, l'une sur la surface, l'autre dans le cache, à la même place à l'écran.
#include "MAPI.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;
class SacProprietes;

class GProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float Value READ Value WRITE SetValue)
    Q_PROPERTY(bool UseGradientColors READ UseGradientColors WRITE SetUseGradientColors)
    Q_PROPERTY(quint32 GradientFromColor READ GradientFromColor WRITE SetGradientFromColor)
    Q_PROPERTY(quint32 GradientToColor READ GradientToColor WRITE SetGradientToColor)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(float Min READ Min WRITE SetMin)
    Q_PROPERTY(float Max READ Max WRITE SetMax)
    Q_PROPERTY(qint32 hwnd READ hwnd)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(qint16 MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(int Scrolling READ Scrolling WRITE SetScrolling)
    Q_PROPERTY(qint16 BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(quint32 ProgressBackColor READ ProgressBackColor WRITE SetProgressBackColor)
    Q_PROPERTY(quint32 ProgressForeColor READ ProgressForeColor WRITE SetProgressForeColor)
    Q_PROPERTY(qint16 ProgressBlockWidth READ ProgressBlockWidth WRITE SetProgressBlockWidth)
    Q_PROPERTY(quint32 ProgressRemainColor READ ProgressRemainColor WRITE SetProgressRemainColor)
    Q_PROPERTY(bool ShowValue READ ShowValue WRITE SetShowValue)
    Q_PROPERTY(quint32 ValueForeColor READ ValueForeColor WRITE SetValueForeColor)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(QString ValueSuffix READ ValueSuffix WRITE SetValueSuffix)
    Q_PROPERTY(QString ValuePrefix READ ValuePrefix WRITE SetValuePrefix)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)

public:
    enum OrientationEnum { Horizontal = 0, Vertical = 1 };
    enum ScrollingEnum { Standard = 0, Lisse = 1 };
    enum BorderStyleEnum { None = 0, Fixed_Single = 1 };

    static constexpr quint32 CouleurFace = MAPI::CouleurSysteme(15);
    static constexpr quint32 CouleurTexte = MAPI::CouleurSysteme(18);

    explicit GProgressBar(QWidget* parent = nullptr);
    ~GProgressBar() override;

    float Value() const { return m_value; }
    void SetValue(float v);
    bool UseGradientColors() const { return m_useGradient; }
    void SetUseGradientColors(bool v);
    quint32 GradientFromColor() const { return m_from; }
    void SetGradientFromColor(quint32 v);
    quint32 GradientToColor() const { return m_to; }
    void SetGradientToColor(quint32 v);
    int Orientation() const { return m_orientation; }
    void SetOrientation(int v);
    float Min() const { return m_min; }
    void SetMin(float v);
    float Max() const { return m_max; }
    void SetMax(float v);
    qint32 hwnd() const;
    // Le drapeau propre du contrôle, même quand son conteneur est caché.
    bool Visible() const { return parentWidget() ? isVisibleTo(parentWidget()) : isVisible(); }
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const QPixmap& v);
    qint16 MousePointer() const { return m_mousePointer; }
    void SetMousePointer(qint16 v);
    int Scrolling() const { return m_scrolling; }
    void SetScrolling(int v);
    qint16 BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(qint16 v);
    quint32 ProgressBackColor() const { return m_backColor; }
    void SetProgressBackColor(quint32 v);
    quint32 ProgressForeColor() const { return m_foreColor; }
    void SetProgressForeColor(quint32 v);
    qint16 ProgressBlockWidth() const { return m_blockWidth; }
    void SetProgressBlockWidth(qint16 v);
    quint32 ProgressRemainColor() const { return m_remainColor; }
    void SetProgressRemainColor(quint32 v);
    bool ShowValue() const { return m_showValue; }
    void SetShowValue(bool v);
    quint32 ValueForeColor() const { return m_valueForeColor; }
    void SetValueForeColor(quint32 v);
    QFont Font() const;
    void SetFont(const QFont& v);
    QString ValueSuffix() const { return m_suffix; }
    void SetValueSuffix(const QString& v);
    QString ValuePrefix() const { return m_prefix; }
    void SetValuePrefix(const QString& v);

    void InitProperties();
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;

    // Parties visibles, lues par les tests et la galerie.
    QWidget* surface() const { return m_surface; }
    QWidget* picProgress() const { return m_picProgress; }
    QLabel* lblValue() const { return m_lblValue; }
    QLabel* lblValue2() const { return m_lblValue2; }
    // L'image de la partie faite (avant le cache).
    const QImage& imageSurface() const { return m_image; }

signals:
    void Click();
    void MouseUp(qint16& Button, qint16& Shift, float& x, float& y);
    void MouseDown(qint16& Button, qint16& Shift, float& x, float& y);
    void MouseMove(qint16& Button, qint16& Shift, float& x, float& y);
    void PropertyChanged(const QString& cle);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void MajPosition();
    void DessinerGradient();
    void DessinerPaves();
    void CentrerEtiquettes();
    void Disposition();
    void PlacerEtiquette2();
    void Effacer();
    void Annoncer(const QString& cle) { emit PropertyChanged(cle); }
    int SW() const;
    int SH() const;

    float m_value = 50;
    bool m_useGradient = false;
    quint32 m_from = 65280;
    quint32 m_to = 255;
    int m_orientation = Horizontal;
    float m_min = 0;
    float m_max = 100;
    QPixmap m_mouseIcon;
    qint16 m_mousePointer = 0;
    int m_scrolling = Standard;
    qint16 m_borderStyle = Fixed_Single;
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
};
