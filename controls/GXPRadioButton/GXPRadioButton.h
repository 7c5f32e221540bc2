#pragma once
// Bouton radio composé : une image (huit images 13 x 13 : éteint ou allumé, chacun normal,
// survolé, enfoncé, inactif), une étiquette pour le libellé, une minuterie qui voit la sortie du
// pointeur. Le choix est exclusif entre les boutons radio d'un même conteneur.
#include "kelmor_export.h"

#include <QFont>
#include <QWidget>
#include <memory>

class SacProprietes;

class KELMOR_EXPORT GXPRadioButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(qint32 hwnd READ hwnd)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE SetForeColor)

public:
    static constexpr quint32 CouleurInactive = 161 + 256 * 161 + 65536 * 146;

    explicit GXPRadioButton(QWidget* parent = nullptr);
    ~GXPRadioButton() override;

    bool Enabled() const;
    void SetEnabled(bool valeur);
    bool Value() const;
    // Vrai : les autres boutons radio du même conteneur s'éteignent.
    void SetValue(bool valeur);
    qint32 hwnd() const;
    QString Caption() const;
    void SetCaption(const QString& valeur);
    QFont Font() const;
    void SetFont(const QFont& valeur);
    quint32 BackColor() const;
    void SetBackColor(quint32 valeur);
    quint32 ForeColor() const;
    void SetForeColor(quint32 valeur);

    void InitProperties();
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;

signals:
    void Click();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseOut();
    void MouseDown(qint16 Button, qint16 Shift, float x, float y);
    void MouseMove(qint16 Button, qint16 Shift, float x, float y);
    void MouseUp(qint16 Button, qint16 Shift, float x, float y);
    void PropertyChanged(const QString& cle);

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
