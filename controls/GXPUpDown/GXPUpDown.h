#pragma once
// Double flèche : deux moitiés dans un cadre de taille fixe (16 x 15 à l'horizontale, 15 x 16 à
// la verticale), une valeur 16 bits entre Min et Max ; le bouton gauche tenu sur une moitié fait
// un pas toutes les 125 ms, les flèches du clavier un pas par appui. Ce qui se voit est toujours
// une des six images d'une bande.
#include "kelmor_export.h"

#include <QWidget>
#include <memory>

class SacProprietes;

class KELMOR_EXPORT GXPUpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(qint16 Value READ Value WRITE SetValue)
    Q_PROPERTY(COrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(qint16 Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(qint16 Min READ Min WRITE SetMin)
    Q_PROPERTY(qint16 Max READ Max WRITE SetMax)
    Q_PROPERTY(CWrap Wrap READ Wrap WRITE SetWrap)
    Q_PROPERTY(qint32 hwnd READ hwnd)

public:
    enum COrientation { Horizontal = 0, Vertical = 1 };
    Q_ENUM(COrientation)
    enum CWrap { Li_Both = 0, Li_Min = 1, Li_Max = 2, Li_WithOut = 3 };
    Q_ENUM(CWrap)

    explicit GXPUpDown(QWidget* parent = nullptr);
    ~GXPUpDown() override;

    bool Enabled() const;
    // Seule l'image change : clavier et souris font encore des pas sur un contrôle inactif.
    void SetEnabled(bool valeur);
    qint16 Value() const;
    void SetValue(qint16 valeur);
    COrientation Orientation() const;
    void SetOrientation(COrientation valeur);
    qint16 Increment() const;
    void SetIncrement(qint16 valeur);
    qint16 Min() const;
    void SetMin(qint16 valeur);
    qint16 Max() const;
    void SetMax(qint16 valeur);
    CWrap Wrap() const;
    void SetWrap(CWrap valeur);
    qint32 hwnd() const;

    Q_INVOKABLE void Refresh();

    void InitProperties();
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;

signals:
    void Change();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16 Button, float x, float y);
    void MouseMove(float x, float y);
    void MouseUp(qint16 Button, float x, float y);
    void PropertyChanged(const QString& cle);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
