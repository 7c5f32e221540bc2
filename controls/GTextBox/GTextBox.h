/*
 * Declares a captioned input control whose settings are all Qt properties, each read through a
 * getter and, except for hwnd and CanUndo, written through a Set method, so they can be reached by
 * name through the meta-object system as well as from C++. All state sits in a Prive structure
 * reached through d, which keeps its layout out of the header. Colors are plain quint32 values
 * rather than QColor. Settings are loaded and saved through SacProprietes. User actions and
 * setting changes are reported through the signals, PropertyChanged among them with a key string.
 */
#pragma once
// Zone de saisie avec légende : la légende peinte à gauche sur la surface du contrôle, un cadre
// plat de sa couleur (coins arrondis au choix), un fond pour les champs obligatoires, des
// couleurs de focus, des caractères permis ou interdits. La saisie se fait dans une de trois
// boîtes (une ligne ; plusieurs lignes avec barres ; plusieurs lignes qui reviennent à la ligne).
#include "kelmor_export.h"

#include <QFont>
#include <QVariant>
#include <QWidget>
#include <memory>

class SacProprietes;

// Q_OBJECT is required for the properties, enums, signals and invokable methods below to be
// registered with the meta-object system.
class KELMOR_EXPORT GTextBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 hwnd READ hwnd)
    Q_PROPERTY(QString CarMotDePasse READ CarMotDePasse WRITE SetCarMotDePasse)
    Q_PROPERTY(bool MultiLigne READ MultiLigne WRITE SetMultiLigne)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString CarPermis READ CarPermis WRITE SetCarPermis)
    Q_PROPERTY(QString CarInterdits READ CarInterdits WRITE SetCarInterdits)
    Q_PROPERTY(bool MontrerFocus READ MontrerFocus WRITE SetMontrerFocus)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool MontrerLegende READ MontrerLegende WRITE SetMontrerLegende)
    Q_PROPERTY(bool SelectOnFocus READ SelectOnFocus WRITE SetSelectOnFocus)
    Q_PROPERTY(bool Rond READ Rond WRITE SetRond)
    Q_PROPERTY(bool Obligatoire READ Obligatoire WRITE SetObligatoire)
    Q_PROPERTY(quint32 ObligatoireColor READ ObligatoireColor WRITE SetObligatoireColor)
    Q_PROPERTY(ScrollBarsEnum ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(qint16 LargeurLegende READ LargeurLegende WRITE SetLargeurLegende)
    Q_PROPERTY(qint32 MargeGauche READ MargeGauche WRITE SetMargeGauche)
    Q_PROPERTY(bool MontrerBordureLegende READ MontrerBordureLegende WRITE SetMontrerBordureLegende)
    Q_PROPERTY(bool TailleAutoLegende READ TailleAutoLegende WRITE SetTailleAutoLegende)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(QFont FontLegende READ FontLegende WRITE SetFontLegende)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 LegendForeColor READ LegendForeColor WRITE SetLegendForeColor)
    Q_PROPERTY(quint32 LegendBackColor READ LegendBackColor WRITE SetLegendBackColor)
    Q_PROPERTY(QString Legende READ Legende WRITE SetLegende)
    Q_PROPERTY(quint32 FocusForeColor READ FocusForeColor WRITE SetFocusForeColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(AlignmentEnum Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(quint32 FocusBackColor READ FocusBackColor WRITE SetFocusBackColor)
    Q_PROPERTY(bool CanUndo READ CanUndo)

public:
    // Horizontal and Vertical are single bits, so Horizontal | Vertical gives 3, the value of
    // Both.
    enum ScrollBarsEnum { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
    // Q_ENUM registers the enumeration with the meta-object system, which lets the ScrollBars
    // property carry it and lets its values be turned into their names.
    Q_ENUM(ScrollBarsEnum)
    enum AlignmentEnum { Gauche = 0, Droite = 1, Centre = 2 };
    Q_ENUM(AlignmentEnum)

    static constexpr quint32 Surlignage = 0x8000000Du;
    // These constants have the same quint32 form as the color properties, so they can be passed
    // straight to setters such as SetBackColor or SetFocusBackColor.
    static constexpr quint32 Fenetre = 0x80000005u;
    static constexpr quint32 TexteFenetre = 0x80000008u;
    static constexpr quint32 TexteBulle = 0x80000017u;
    static constexpr quint32 FondBulle = 0x80000018u;
    static constexpr quint32 RoseFocus = 0x00FFE6FFu;

    explicit GTextBox(QWidget* parent = nullptr);
    ~GTextBox() override;

    // hwnd has a getter and no setter, as does CanUndo, so both properties are read-only.
    qint32 hwnd() const;
    QString CarMotDePasse() const;
    void SetCarMotDePasse(const QString& v);
    bool MultiLigne() const;
    void SetMultiLigne(bool v);
    QString Text() const;
    void SetText(const QString& v);
    qint32 MaxLength() const;
    void SetMaxLength(qint32 v);
    QString CarPermis() const;
    void SetCarPermis(const QString& v);
    QString CarInterdits() const;
    void SetCarInterdits(const QString& v);
    bool MontrerFocus() const;
    void SetMontrerFocus(bool v);
    bool Enabled() const;
    void SetEnabled(bool v);
    bool MontrerLegende() const;
    void SetMontrerLegende(bool v);
    bool SelectOnFocus() const;
    void SetSelectOnFocus(bool v);
    bool Rond() const;
    void SetRond(bool v);
    bool Obligatoire() const;
    void SetObligatoire(bool v);
    quint32 ObligatoireColor() const;
    void SetObligatoireColor(quint32 v);
    ScrollBarsEnum ScrollBars() const;
    void SetScrollBars(ScrollBarsEnum v);
    qint16 LargeurLegende() const;
    void SetLargeurLegende(qint16 v);
    qint32 MargeGauche() const;
    void SetMargeGauche(qint32 v);
    bool MontrerBordureLegende() const;
    void SetMontrerBordureLegende(bool v);
    bool TailleAutoLegende() const;
    void SetTailleAutoLegende(bool v);
    QFont Font() const;
    void SetFont(const QFont& v);
    QFont FontLegende() const;
    void SetFontLegende(const QFont& v);
    quint32 ForeColor() const;
    void SetForeColor(quint32 v);
    quint32 BackColor() const;
    void SetBackColor(quint32 v);
    quint32 LegendForeColor() const;
    void SetLegendForeColor(quint32 v);
    quint32 LegendBackColor() const;
    void SetLegendBackColor(quint32 v);
    QString Legende() const;
    void SetLegende(const QString& v);
    quint32 FocusForeColor() const;
    void SetFocusForeColor(quint32 v);
    quint32 BorderColor() const;
    void SetBorderColor(quint32 v);
    AlignmentEnum Alignment() const;
    void SetAlignment(AlignmentEnum v);
    quint32 FocusBackColor() const;
    void SetFocusBackColor(quint32 v);

    // Q_INVOKABLE makes Undo, Paste, Copy, Cut, DessinOBL, SelectText, Max and Min callable by
    // name through the meta-object system, not only from C++.
    Q_INVOKABLE bool Undo();
    bool CanUndo() const;
    Q_INVOKABLE void Paste();
    Q_INVOKABLE void Copy();
    Q_INVOKABLE void Cut();
    // Fond des boîtes et de la surface : ObligatoireColor pour un champ obligatoire.
    Q_INVOKABLE void DessinOBL();
    // Sélection de Start à Length, qui est la position de fin et non une longueur (-1 : fin).
    Q_INVOKABLE void SelectText(qint32 Start = 0, qint32 Length = -1);
    Q_INVOKABLE QVariant Max(const QVariant& A, const QVariant& B) const;
    Q_INVOKABLE QVariant Min(const QVariant& A, const QVariant& B) const;

    void InitProperties();
    // ReadProperties takes the bag as const and only reads from it, while WriteProperties is
    // itself const and only fills the bag from the control's current state.
    void ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;

signals:
    void Change();
    void ForbidKey(qint16 KeyAscii);
    // KeyDown, KeyUp and KeyPress pass non-const references, so a slot on a direct connection can
    // write back into the very variable the control passed to the emit.
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    // Mouse signals give Button and Shift as qint16 and the position as float, rather than as Qt
    // types.
    void MouseDown(qint16 Button, qint16 Shift, float x, float y);
    void MouseUp(qint16 Button, qint16 Shift, float x, float y);
    void MouseMove(qint16 Button, qint16 Shift, float x, float y);
    void Click();
    void DblClick();
    void LegendMouseDown(qint16 Button, qint16 Shift, float x, float y);
    void LegendMouseUp(qint16 Button, qint16 Shift, float x, float y);
    void LegendMouseMove(qint16 Button, qint16 Shift, float x, float y);
    void LegendClick();
    void LegendDblClick();
    void Paint();
    void KeyPress(qint16& KeyAscii);
    void PropertyChanged(const QString& cle);

protected:
    // eventFilter receives the events of every object the control has been installed on as a
    // filter, before that object handles them; returning true stops them there.
    bool eventFilter(QObject* objet, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    struct Prive;
    // Prive is only declared here, so ~GTextBox has to be defined out of line, where Prive is
    // complete, for unique_ptr to be able to delete it.
    std::unique_ptr<Prive> d;
};
