#pragma once
// Bouton de commande dessiné : dégradé vertical, coins découpés, cadre bleu foncé, aspects normal,
// survolé, par défaut, enfoncé et inactif, rectangle de focus, libellé avec touche d'accès.
#include "controls/commun/MAPI.h"
#include "kelmor_export.h"

#include <QFont>
#include <QWidget>
#include <memory>

class SacProprietes;

class KELMOR_EXPORT GXPCmdButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool HandPointer READ HandPointer WRITE SetHandPointer)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 EnabledForeColor READ EnabledForeColor WRITE SetEnabledForeColor)
    Q_PROPERTY(quint32 DisabledForeColor READ DisabledForeColor WRITE SetDisabledForeColor)
    Q_PROPERTY(qint32 hwnd READ hwnd)
    // Propriétés du conteneur : bouton par défaut (Entrée) et d'annulation (Échap) de la fenêtre.
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)

public:
    static constexpr quint32 DefautBackColor = MAPI::CouleurSysteme(15);
    static constexpr quint32 DefautDisabledForeColor = 161 + 256 * 161 + 65536 * 146;

    explicit GXPCmdButton(QWidget* parent = nullptr);
    ~GXPCmdButton() override;

    bool Enabled() const;
    void SetEnabled(bool valeur);
    QString Caption() const;
    void SetCaption(const QString& valeur);
    bool HandPointer() const;
    void SetHandPointer(bool valeur);
    QFont Font() const { return font(); }
    void SetFont(const QFont& valeur);
    quint32 BackColor() const;
    void SetBackColor(quint32 valeur);
    quint32 EnabledForeColor() const;
    void SetEnabledForeColor(quint32 valeur);
    quint32 DisabledForeColor() const;
    void SetDisabledForeColor(quint32 valeur);
    qint32 hwnd() const;
    // Le drapeau propre du contrôle, même quand son conteneur est caché.
    bool Visible() const { return parentWidget() ? isVisibleTo(parentWidget()) : isVisible(); }
    bool Default() const;
    void SetDefault(bool valeur);
    bool Cancel() const;
    void SetCancel(bool valeur);

    Q_INVOKABLE void AnnDefault();
    Q_INVOKABLE void Refresh();
    // Touche d'accès, ou Entrée / Échap quand le conteneur traite le bouton en défaut / annulation.
    Q_INVOKABLE void AccessKeyPress();

    // Cycle de vie vis-à-vis du conteneur.
    void InitProperties();
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;
    // Le conteneur a changé une valeur ambiante.
    void AmbientChanged(const QString& nom);

    // Caractère d'accès d'un libellé (nul quand il n'y en a pas).
    static QChar ToucheAcces(const QString& libelle);

signals:
    void Click();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16 Button, float x, float y);
    void MouseMove(float x, float y);
    void MouseUp(qint16 Button, float x, float y);
    // Avis au conteneur qu'une propriété persistée a changé.
    void PropertyChanged(const QString& cle);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
