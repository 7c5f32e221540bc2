/*
 * Declares a QWidget-based progress bar that exposes every setting as a Qt property, each read by
 * a getter and written by a matching Set method, with all state kept in a private Prive structure
 * owned through d. InitProperties, ReadProperties and WriteProperties move that state to and from
 * a SacProprietes bag. The mouse signals pass button, shift state and coordinates by non-const
 * reference, so a directly connected slot works on the emitter's own variables. PropertyChanged
 * carries the name of a changed property as its key.
 */
#pragma once
// Barre de progression : pavés, bande pleine ou dégradé, à l'horizontale ou à la verticale ;
// un cache de la couleur restante glisse à mesure que la valeur croît ; deux étiquettes portent
// le même texte, l'une sur la surface, l'autre dans le cache, à la même place à l'écran.
#include "controls/commun/MAPI.h"
#include "kelmor_export.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <memory>

// Only declared here, because the header uses it just by reference in ReadProperties and
// WriteProperties, which is all a forward declaration allows.
class SacProprietes;

class KELMOR_EXPORT GProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float Value READ Value WRITE SetValue)
    Q_PROPERTY(bool UseGradientColors READ UseGradientColors WRITE SetUseGradientColors)
    Q_PROPERTY(quint32 GradientFromColor READ GradientFromColor WRITE SetGradientFromColor)
    Q_PROPERTY(quint32 GradientToColor READ GradientToColor WRITE SetGradientToColor)
    Q_PROPERTY(OrientationEnum Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(float Min READ Min WRITE SetMin)
    Q_PROPERTY(float Max READ Max WRITE SetMax)
    Q_PROPERTY(qint32 hwnd READ hwnd)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(qint16 MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(ScrollingEnum Scrolling READ Scrolling WRITE SetScrolling)
    Q_PROPERTY(BorderStyleEnum BorderStyle READ BorderStyle WRITE SetBorderStyle)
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
    // Q_ENUM, below each enum, registers its names with the meta-object system, which the
    // enum-typed Q_PROPERTY entries need in order to be read and written by name or through
    // QVariant.
    enum OrientationEnum { Horizontal = 0, Vertical = 1 };
    Q_ENUM(OrientationEnum)
    enum ScrollingEnum { Standard = 0, Lisse = 1 };
    Q_ENUM(ScrollingEnum)
    enum BorderStyleEnum { None = 0, Fixed_Single = 1 };
    Q_ENUM(BorderStyleEnum)

    static constexpr quint32 CouleurFace = MAPI::CouleurSysteme(15);
    static constexpr quint32 CouleurTexte = MAPI::CouleurSysteme(18);

    explicit GProgressBar(QWidget* parent = nullptr);
    // Defined out of line because Prive is incomplete in this header, and the destructor of
    // std::unique_ptr<Prive> needs the complete type.
    ~GProgressBar() override;

    float Value() const;
    void SetValue(float v);
    bool UseGradientColors() const;
    void SetUseGradientColors(bool v);
    quint32 GradientFromColor() const;
    void SetGradientFromColor(quint32 v);
    quint32 GradientToColor() const;
    void SetGradientToColor(quint32 v);
    OrientationEnum Orientation() const;
    void SetOrientation(OrientationEnum v);
    float Min() const;
    void SetMin(float v);
    float Max() const;
    void SetMax(float v);
    // Read-only, because the hwnd property declares no WRITE accessor.
    qint32 hwnd() const;
    // Le drapeau propre du contrôle, même quand son conteneur est caché.
    bool Visible() const { return parentWidget() ? isVisibleTo(parentWidget()) : isVisible(); }
    QPixmap MouseIcon() const;
    void SetMouseIcon(const QPixmap& v);
    qint16 MousePointer() const;
    void SetMousePointer(qint16 v);
    ScrollingEnum Scrolling() const;
    void SetScrolling(ScrollingEnum v);
    BorderStyleEnum BorderStyle() const;
    void SetBorderStyle(BorderStyleEnum v);
    quint32 ProgressBackColor() const;
    void SetProgressBackColor(quint32 v);
    quint32 ProgressForeColor() const;
    void SetProgressForeColor(quint32 v);
    qint16 ProgressBlockWidth() const;
    void SetProgressBlockWidth(qint16 v);
    quint32 ProgressRemainColor() const;
    void SetProgressRemainColor(quint32 v);
    bool ShowValue() const;
    void SetShowValue(bool v);
    quint32 ValueForeColor() const;
    void SetValueForeColor(quint32 v);
    QFont Font() const;
    void SetFont(const QFont& v);
    QString ValueSuffix() const;
    void SetValueSuffix(const QString& v);
    QString ValuePrefix() const;
    void SetValuePrefix(const QString& v);

    // WriteProperties is const and only copies state into sac, while ReadProperties takes sac
    // read-only and fills this bar from it.
    void InitProperties();
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;

signals:
    void Click();
    // The arguments are non-const references, so under a direct connection a slot writes straight
    // into the emitter's variables.
    void MouseUp(qint16& Button, qint16& Shift, float& x, float& y);
    void MouseDown(qint16& Button, qint16& Shift, float& x, float& y);
    void MouseMove(qint16& Button, qint16& Shift, float& x, float& y);
    void PropertyChanged(const QString& cle);

protected:
    // eventFilter only sees events from objects on which this bar has been installed as a filter.
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    struct Prive;
    // This is the only data member, so the object layout does not change when Prive does.
    std::unique_ptr<Prive> d;
};
