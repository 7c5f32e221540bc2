#pragma once
// Case à cocher dessinée : la case copiée d'une bande de huit images 13 x 13 (décochée ou cochée,
// chacune normale, survolée, enfoncée, inactive), le libellé à droite ou à gauche, fond opaque
// ou transparent (la couleur de fond découpée de la fenêtre).
#include "controls/commun/MAPI.h"
#include "kelmor_export.h"

#include <QFont>
#include <QWidget>
#include <memory>

class SacProprietes;

class KELMOR_EXPORT GXPCheckBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(ValueEnum Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(ChkCST Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(BackStyleEnum BackStyle READ BackStyle WRITE SetBackStyle)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 EnabledForeColor READ EnabledForeColor WRITE SetEnabledForeColor)
    Q_PROPERTY(quint32 DisabledForeColor READ DisabledForeColor WRITE SetDisabledForeColor)
    Q_PROPERTY(qint32 hwnd READ hwnd)

public:
    enum ValueEnum { Unchecked = 0, Checked = 1, Grayed = 2 };
    Q_ENUM(ValueEnum)
    enum ChkCST { vbLeftJustify = 0, vbRightJustify = 1 };
    Q_ENUM(ChkCST)
    enum BackStyleEnum { Transparent = 0, Opaque = 1 };
    Q_ENUM(BackStyleEnum)

    static constexpr quint32 DefautDisabledForeColor = 161 + 256 * 161 + 65536 * 146;
    static constexpr int Cote = 13; // côté de la case, en pixels

    explicit GXPCheckBox(QWidget* parent = nullptr);
    ~GXPCheckBox() override;

    bool Enabled() const;
    void SetEnabled(bool valeur);
    ValueEnum Value() const;
    void SetValue(ValueEnum valeur);
    QString Caption() const;
    void SetCaption(const QString& valeur);
    ChkCST Alignment() const;
    void SetAlignment(ChkCST valeur);
    BackStyleEnum BackStyle() const;
    void SetBackStyle(BackStyleEnum valeur);
    QFont Font() const { return font(); }
    void SetFont(const QFont& valeur);
    quint32 BackColor() const;
    void SetBackColor(quint32 valeur);
    quint32 EnabledForeColor() const;
    void SetEnabledForeColor(quint32 valeur);
    quint32 DisabledForeColor() const;
    void SetDisabledForeColor(quint32 valeur);
    qint32 hwnd() const;

    // Choisit l'image de la case d'après la valeur, le survol et l'état, et la recopie.
    Q_INVOKABLE void Refresh();

    void InitProperties();
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;

signals:
    void Click();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16 Button, qint16 Shift, float x, float y);
    void MouseMove(qint16 Button, qint16 Shift, float x, float y);
    void MouseUp(qint16 Button, qint16 Shift, float x, float y);
    // Avant un changement de valeur : le gestionnaire peut changer la valeur ou l'annuler.
    void Changed(GXPCheckBox::ValueEnum& Value, bool& Cancel);
    void PropertyChanged(const QString& cle);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
