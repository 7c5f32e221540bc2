/*
 * Implements a text box that owns three editors and shows only the one indexed by activeBox: a
 * single-line QLineEdit, a multi-line QPlainTextEdit that scrolls without wrapping, and one that
 * wraps with no bars. MultiLigne and ScrollBars choose the editor, and every text, selection and
 * undo call is routed to it. The widget's own surface is drawn into an offscreen image holding the
 * border, an optional legend strip left of the editor, and optional rounded corners cut out by a
 * mask. An event filter on each editor and viewport turns keys and mouse actions into signals,
 * filters typed characters against the permitted and forbidden lists, and re-cleans the text on a
 * release with code 86. Properties are restored from and saved to a SacProprietes bag.
 */
#include "controls/GTextBox/GTextBox.h"

#include "controls/commun/Ambiant.h"
#include "controls/commun/Clavier.h"
#include "controls/commun/Dessin.h"
#include "controls/commun/Frappe.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/MAPI.h"
#include "controls/commun/MSubClasser.h"
#include "controls/commun/Outils.h"
#include "controls/commun/SacProprietes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <cmath>

namespace {

// Retire du texte, tant qu'il en reste, le premier caractère refusé et toutes ses occurrences
// exactes ; refuse(c) dit si c est refusé.
template <class Refus> QString Nettoyer(QString texte, Refus refuse) {
    // The scan restarts from 0 after each removal, because removing every copy shifts the later
    // characters; each pass removes one refused character completely. Example with digits refused:
    // for "a1b1", the '1' at i=1 is refused, both copies go, giving "ab", and the restarted scan
    // keeps it.
    for (qsizetype i = 0; i < texte.size();) {
        if (refuse(texte.at(i))) {
            // Removal is case-sensitive even though the callers test case-insensitively, so 'a'
            // and 'A' each take a pass of their own.
            texte.remove(texte.at(i), Qt::CaseSensitive);
            i = 0;
        } else {
            ++i;
        }
    }
    return texte;
}

} // namespace

// q points back to the widget and is used for signals, geometry and the legend font.
struct KELMOR_NO_EXPORT GTextBox::Prive {
    GTextBox* q;
    explicit Prive(GTextBox* t) : q(t) {}

    // Index 0 of Boite, the only box in use while MultiLigne is off, and the initial focus proxy.
    QLineEdit* t0 = nullptr;
    QPlainTextEdit* t1 = nullptr; // plusieurs lignes, deux barres
    QPlainTextEdit* t2 = nullptr; // plusieurs lignes, retour à la ligne, sans barres
    // Holds 0, 1 or 2 to select t0, t1 or t2; every text, selection, undo and MaxLength call goes
    // to this box, and only SetMultiLigne changes it.
    int activeBox = 0;

    // Only its first character is used, as the password mask of t0.
    QString carMotDePasse;
    bool multiLigne = false;
    bool rond = false;
    bool obligatoire = false;
    quint32 obligatoireColor = FondBulle;
    ScrollBarsEnum scrollBars = None;
    QString carPermis, carInterdits;
    bool montrerLegende = false;
    QString legende;
    bool montrerBordureLegende = true;
    bool tailleAutoLegende = true;
    qint16 largeurLegende = 30;
    bool selectOnFocus = true;
    qint32 margeGauche = 5;
    quint32 backColor = Fenetre;
    quint32 foreColor = TexteFenetre;
    bool montrerFocus = false;
    quint32 borderColor = Surlignage;
    quint32 focusBackColor = RoseFocus;
    quint32 legendBackColor = Surlignage;
    quint32 legendForeColor = Surlignage;
    quint32 focusForeColor = TexteBulle;
    AlignmentEnum alignment = Gauche;
    // Holds one limit per box, indexed like activeBox, so switching MultiLigne exposes a different
    // and possibly unset limit; 0 or less means no limit.
    qint32 maxLength[3] = {0, 0, 0};
    // Holds the colour last given to the boxes by Fonds; Peindre fills the surface with it so that
    // both match.
    quint32 fondSurface = Fenetre;
    // Set by any key press carrying bit 2 of the shift state, and cleared only by NettoyerCollage.
    bool ctrlHeld = false;
    // Stays true between a left press on the surface and its release, so LegendClick needs both to
    // happen on this widget.
    bool appuiLegende = false;
    // Offscreen copy of the surface, rebuilt by Peindre and only copied to the screen by
    // paintEvent.
    QImage image;

    // Any index other than 0 or 1 gives t2.
    QWidget* Boite(int i) const { return i == 0 ? static_cast<QWidget*>(t0) : i == 1 ? t1 : t2; }
    QList<QWidget*> Boites() const { return {t0, t1, t2}; }
    // QLineEdit and QPlainTextEdit expose their text through different calls; this and FixerTexte
    // hide that difference.
    QString TexteDe(int i) const { return i == 0 ? t0->text() : (i == 1 ? t1 : t2)->toPlainText(); }
    void FixerTexte(int i, const QString& s) {
        if (i == 0)
            t0->setText(s);
        else
            (i == 1 ? t1 : t2)->setPlainText(s);
    }
    // Also records the colour in fondSurface, so the next Peindre fills the surface with it too.
    void Fonds(quint32 fond) {
        for (QWidget* b : Boites())
            Colorer(b, QPalette::Base, fond);
        fondSurface = fond;
    }
    void Encres(quint32 encre) {
        for (QWidget* b : Boites())
            Colorer(b, QPalette::Text, encre);
    }
    void AppliquerBarres();
    void AppliquerMarge();
    int DecalageLegende() const;
    void Disposition();
    void Peindre();
    bool FiltrerCaractere(QKeyEvent* k);
    void NettoyerCollage();
};

GTextBox::GTextBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Prive>(this)) {
    d->t0 = new QLineEdit(this);
    d->t0->setObjectName(QStringLiteral("TextB0"));
    d->t0->setFrame(false);
    d->t1 = new QPlainTextEdit(this);
    d->t1->setObjectName(QStringLiteral("TextB1"));
    // QPlainTextEdit wraps by default; t1 keeps long lines whole and scrolls instead, while t2
    // keeps wrapping with both bars off.
    d->t1->setLineWrapMode(QPlainTextEdit::NoWrap);
    d->t2 = new QPlainTextEdit(this);
    d->t2->setObjectName(QStringLiteral("TextB2"));
    d->t2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->t2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QPlainTextEdit* t : {d->t1, d->t2}) {
        t->setFrameShape(QFrame::NoFrame);
        // Only t0 starts out visible, and SetMultiLigne swaps which box is shown.
        t->hide();
        // La tabulation reste dans un champ de plusieurs lignes.
        t->setTabChangesFocus(false);
    }
    for (QWidget* b : d->Boites()) {
        b->installEventFilter(this);
        // The mouse input of a QPlainTextEdit reaches its viewport, not the edit itself, so the
        // viewport gets the filter too, and eventFilter maps it back to its box.
        if (auto* s = qobject_cast<QPlainTextEdit*>(b)) s->viewport()->installEventFilter(this);
    }
    // QLineEdit enforces its own maxLength, so t0 needs no truncation here.
    connect(d->t0, &QLineEdit::textChanged, this, [this] { emit Change(); });
    for (QPlainTextEdit* t : {d->t1, d->t2})
        connect(t, &QPlainTextEdit::textChanged, this, [this, t] {
            const int i = t == d->t1 ? 1 : 2;
            // La longueur maximale d'une boîte de plusieurs lignes : le surplus est coupé.
            if (d->maxLength[i] > 0 && t->toPlainText().size() > d->maxLength[i]) {
                QTextCursor c(t->document());
                c.setPosition(d->maxLength[i]);
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                return;
            }
            emit Change();
        });
    // The focus target follows the visible box, and SetMultiLigne moves it.
    setFocusProxy(d->t0);
    setMouseTracking(true);
    // paintEvent covers the whole widget with the image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The default size is given in twips and converted with TwipsParPixel.
    resize(2535 / TwipsParPixel, 375 / TwipsParPixel);
}

GTextBox::~GTextBox() = default;

// --- Propriétés -----------------------------------------------------------------------------

qint32 GTextBox::hwnd() const {
    // Returns the handle of the active box, not of this widget.
    return HwndDe(d->Boite(d->activeBox));
}
QString GTextBox::CarMotDePasse() const {
    return d->carMotDePasse;
}
void GTextBox::SetCarMotDePasse(const QString& v) {
    d->carMotDePasse = v;
    // An empty string restores normal echo and drops the style sheet; otherwise the first
    // character's code goes into the lineedit-password-character rule. Only t0 is masked.
    if (v.isEmpty()) {
        d->t0->setEchoMode(QLineEdit::Normal);
        d->t0->setStyleSheet(QString());
    } else {
        d->t0->setEchoMode(QLineEdit::Password);
        d->t0->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                 .arg(v.at(0).unicode()));
    }
    emit PropertyChanged(QStringLiteral("CarMotDePasse"));
}

bool GTextBox::MultiLigne() const {
    return d->multiLigne;
}
void GTextBox::SetMultiLigne(bool v) {
    d->multiLigne = v;
    const int ancienne = d->activeBox;
    // Off gives 0; on gives t1 when horizontal bars are wanted (Horizontal or Both) and t2
    // otherwise, because t2 never scrolls sideways.
    d->activeBox = !v ? 0 : (d->scrollBars == Horizontal || d->scrollBars == Both) ? 1 : 2;
    // The bars are set on the new box before it is shown.
    d->AppliquerBarres();
    if (ancienne != d->activeBox) {
        // The text moves from the old box to the new one, so switching keeps the content, but undo
        // history and selection are not carried over.
        const QString texte = d->TexteDe(ancienne);
        d->Boite(ancienne)->hide();
        d->Boite(d->activeBox)->show();
        d->FixerTexte(d->activeBox, texte);
    }
    setFocusProxy(d->Boite(d->activeBox));
    d->Boite(d->activeBox)->update();
    // Geometry depends on multiLigne, so layout and repaint follow.
    d->Disposition();
    emit PropertyChanged(QStringLiteral("MultiLigne"));
}

QString GTextBox::Text() const {
    return d->TexteDe(d->activeBox);
}
void GTextBox::SetText(const QString& v) {
    d->FixerTexte(d->activeBox, v);
    emit PropertyChanged(QStringLiteral("Text"));
}

qint32 GTextBox::MaxLength() const {
    return d->maxLength[d->activeBox];
}
void GTextBox::SetMaxLength(qint32 v) {
    d->maxLength[d->activeBox] = v;
    // QLineEdit has no unlimited value, so 0 or less maps to 32767; the multi-line boxes are
    // limited in the textChanged handler instead.
    if (d->activeBox == 0) d->t0->setMaxLength(v > 0 ? v : 32767);
    emit PropertyChanged(QStringLiteral("MaxLength"));
}

QString GTextBox::CarPermis() const {
    return d->carPermis;
}
void GTextBox::SetCarPermis(const QString& v) {
    d->carPermis = v;
    emit PropertyChanged(QStringLiteral("CarPermis"));
}
QString GTextBox::CarInterdits() const {
    return d->carInterdits;
}
void GTextBox::SetCarInterdits(const QString& v) {
    d->carInterdits = v;
    emit PropertyChanged(QStringLiteral("CarInterdits"));
}
bool GTextBox::MontrerFocus() const {
    return d->montrerFocus;
}
void GTextBox::SetMontrerFocus(bool v) {
    d->montrerFocus = v;
    emit PropertyChanged(QStringLiteral("MontrerFocus"));
}
bool GTextBox::Enabled() const {
    // All three boxes share the enabled state, so t0 stands for them.
    return d->t0->isEnabled();
}
void GTextBox::SetEnabled(bool v) {
    for (QWidget* b : d->Boites())
        b->setEnabled(v);
    emit PropertyChanged(QStringLiteral("Enabled"));
}
bool GTextBox::MontrerLegende() const {
    return d->montrerLegende;
}
void GTextBox::SetMontrerLegende(bool v) {
    d->montrerLegende = v;
    d->Disposition();
    emit PropertyChanged(QStringLiteral("MontrerLegende"));
}
bool GTextBox::SelectOnFocus() const {
    return d->selectOnFocus;
}
void GTextBox::SetSelectOnFocus(bool v) {
    d->selectOnFocus = v;
    emit PropertyChanged(QStringLiteral("SelectOnFocus"));
}
bool GTextBox::Rond() const {
    return d->rond;
}
void GTextBox::SetRond(bool v) {
    // The mask and corner dots are rebuilt by Peindre.
    d->rond = v;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("Rond"));
}
bool GTextBox::Obligatoire() const {
    return d->obligatoire;
}
void GTextBox::SetObligatoire(bool v) {
    d->obligatoire = v;
    // DessinOBL recolours the boxes and repaints at once.
    DessinOBL();
    emit PropertyChanged(QStringLiteral("Obligatoire"));
}
quint32 GTextBox::ObligatoireColor() const {
    return d->obligatoireColor;
}
void GTextBox::SetObligatoireColor(quint32 v) {
    d->obligatoireColor = v;
    emit PropertyChanged(QStringLiteral("ObligatoireColor"));
}
GTextBox::ScrollBarsEnum GTextBox::ScrollBars() const {
    return d->scrollBars;
}
void GTextBox::SetScrollBars(ScrollBarsEnum v) {
    // Changing bars while multi-line does not switch between t1 and t2; only the current box's
    // policies change until MultiLigne is set again.
    d->scrollBars = v;
    d->AppliquerBarres();
    emit PropertyChanged(QStringLiteral("ScrollBars"));
}
qint16 GTextBox::LargeurLegende() const {
    return d->largeurLegende;
}
void GTextBox::SetLargeurLegende(qint16 v) {
    d->largeurLegende = v;
    d->Disposition();
    emit PropertyChanged(QStringLiteral("LargeurLegende"));
}
qint32 GTextBox::MargeGauche() const {
    return d->margeGauche;
}
void GTextBox::SetMargeGauche(qint32 v) {
    d->margeGauche = v;
    d->AppliquerMarge();
    emit PropertyChanged(QStringLiteral("MargeGauche"));
}
bool GTextBox::MontrerBordureLegende() const {
    return d->montrerBordureLegende;
}
void GTextBox::SetMontrerBordureLegende(bool v) {
    d->montrerBordureLegende = v;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("MontrerBordureLegende"));
}
bool GTextBox::TailleAutoLegende() const {
    return d->tailleAutoLegende;
}
void GTextBox::SetTailleAutoLegende(bool v) {
    d->tailleAutoLegende = v;
    d->Disposition();
    emit PropertyChanged(QStringLiteral("TailleAutoLegende"));
}
QFont GTextBox::Font() const {
    return d->t0->font();
}
void GTextBox::SetFont(const QFont& v) {
    for (QWidget* b : d->Boites())
        b->setFont(v);
    // In single-line mode the box height follows the font, so layout is redone.
    d->Disposition();
    d->AppliquerMarge();
    emit PropertyChanged(QStringLiteral("Font"));
}
QFont GTextBox::FontLegende() const {
    // Returns the widget's own font, which DecalageLegende and Peindre use to measure and draw the
    // legend.
    return font();
}
void GTextBox::SetFontLegende(const QFont& v) {
    setFont(v);
    // La police de la surface ne descend pas dans les boîtes : elles gardent la leur.
    for (QWidget* b : d->Boites())
        b->setFont(d->t0->font());
    d->Disposition();
    emit PropertyChanged(QStringLiteral("FontLegende"));
}
quint32 GTextBox::ForeColor() const {
    return d->foreColor;
}
void GTextBox::SetForeColor(quint32 v) {
    d->foreColor = v;
    d->Encres(v);
    emit PropertyChanged(QStringLiteral("ForeColor"));
}
quint32 GTextBox::BackColor() const {
    return d->backColor;
}
void GTextBox::SetBackColor(quint32 v) {
    d->backColor = v;
    // Applied to the boxes at once even while Obligatoire is on; DessinOBL puts the required
    // colour back on the next show or focus loss.
    d->Fonds(v);
    d->Peindre();
    emit PropertyChanged(QStringLiteral("BackColor"));
}
quint32 GTextBox::LegendForeColor() const {
    return d->legendForeColor;
}
void GTextBox::SetLegendForeColor(quint32 v) {
    d->legendForeColor = v;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("LegendForeColor"));
}
quint32 GTextBox::LegendBackColor() const {
    return d->legendBackColor;
}
void GTextBox::SetLegendBackColor(quint32 v) {
    d->legendBackColor = v;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("LegendBackColor"));
}
QString GTextBox::Legende() const {
    return d->legende;
}
void GTextBox::SetLegende(const QString& v) {
    d->legende = v;
    // A non-empty legend switches the strip on and an empty one switches it off, so MontrerLegende
    // follows the last Legende set.
    SetMontrerLegende(!v.isEmpty());
    emit PropertyChanged(QStringLiteral("Legende"));
}
quint32 GTextBox::FocusForeColor() const {
    return d->focusForeColor;
}
void GTextBox::SetFocusForeColor(quint32 v) {
    d->focusForeColor = v;
    emit PropertyChanged(QStringLiteral("FocusForeColor"));
}
quint32 GTextBox::BorderColor() const {
    return d->borderColor;
}
void GTextBox::SetBorderColor(quint32 v) {
    d->borderColor = v;
    d->Peindre();
    emit PropertyChanged(QStringLiteral("BorderColor"));
}
GTextBox::AlignmentEnum GTextBox::Alignment() const {
    return d->alignment;
}
void GTextBox::SetAlignment(AlignmentEnum v) {
    d->alignment = v;
    const Qt::Alignment a = v == Droite   ? Qt::AlignRight
                            : v == Centre ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
    // t0 is also centred vertically; the multi-line boxes take the alignment through their
    // document's default text option.
    d->t0->setAlignment(a | Qt::AlignVCenter);
    for (QPlainTextEdit* t : {d->t1, d->t2}) {
        QTextOption o = t->document()->defaultTextOption();
        o.setAlignment(a);
        t->document()->setDefaultTextOption(o);
    }
    emit PropertyChanged(QStringLiteral("Alignment"));
}
quint32 GTextBox::FocusBackColor() const {
    return d->focusBackColor;
}
void GTextBox::SetFocusBackColor(quint32 v) {
    d->focusBackColor = v;
    emit PropertyChanged(QStringLiteral("FocusBackColor"));
}

void GTextBox::Prive::AppliquerBarres() {
    // Single-line has no bars to set, and only the active multi-line box is changed, so t2, built
    // with both bars off, gets bars when ScrollBars changes while it is active.
    if (activeBox == 0) return;
    auto* t = activeBox == 1 ? t1 : t2;
    const bool h = scrollBars == Horizontal || scrollBars == Both;
    const bool v = scrollBars == Vertical || scrollBars == Both;
    t->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void GTextBox::Prive::AppliquerMarge() {
    // t0 indents its text, while the multi-line boxes take the margin as contents margins.
    t0->setTextMargins(margeGauche, 0, 0, 0);
    for (QPlainTextEdit* t : {t1, t2})
        t->setContentsMargins(margeGauche, 0, 0, 0);
}

// --- Méthodes -------------------------------------------------------------------------------

void GTextBox::DessinOBL() {
    // The required colour wins over BackColor while Obligatoire is set.
    d->Fonds(d->obligatoire ? d->obligatoireColor : d->backColor);
    d->Peindre();
}

void GTextBox::SelectText(qint32 Start, qint32 Length) {
    // Start is clamped into [0, size]; the end is min(Length, size), or the size when Length is
    // negative. Example on "hello": (0, -1) selects 0..5, which is how focus and the Key_A
    // shortcut select all.
    const int longueur = int(Text().size());
    const int fin = Length < 0 ? longueur : std::min<int>(Length, longueur);
    const int debut = std::clamp<int>(Start, 0, longueur);
    if (d->activeBox == 0) {
        d->t0->setSelection(debut, fin - debut);
    } else {
        auto* t = d->activeBox == 1 ? d->t1 : d->t2;
        QTextCursor c(t->document());
        c.setPosition(debut);
        // The plain-text cursor never ends before its start.
        c.setPosition(std::max(debut, fin), QTextCursor::KeepAnchor);
        t->setTextCursor(c);
    }
}

bool GTextBox::CanUndo() const {
    return d->activeBox == 0 ? d->t0->isUndoAvailable()
                             : (d->activeBox == 1 ? d->t1 : d->t2)->document()->isUndoAvailable();
}

bool GTextBox::Undo() {
    // Reports whether undo was available before undoing, not whether anything changed.
    const bool possible = CanUndo();
    if (d->activeBox == 0)
        d->t0->undo();
    else
        (d->activeBox == 1 ? d->t1 : d->t2)->undo();
    return possible;
}

namespace {
// La combinaison frappée dans la boîte, par le même chemin qu'une frappe de l'utilisateur.
void Frapper(QWidget* boite, Qt::Key cle) {
    // Focus comes first, so the box acts as if the user had typed.
    boite->setFocus(Qt::OtherFocusReason);
    // Builds the control character for Ctrl+letter: Key_V - Key_A + 1 = 22, Key_C gives 3 and
    // Key_X gives 24, the codes FiltrerCaractere lets through.
    const QString texte(QChar(cle - Qt::Key_A + 1));
    QKeyEvent appui(QEvent::KeyPress, cle, Qt::ControlModifier, texte);
    // Sent synchronously to the box, whose installed filter raises KeyDown, KeyPress and KeyUp as
    // for a real key.
    QCoreApplication::sendEvent(boite, &appui);
    QKeyEvent relache(QEvent::KeyRelease, cle, Qt::ControlModifier, texte);
    QCoreApplication::sendEvent(boite, &relache);
}
} // namespace

void GTextBox::Paste() {
    Frapper(d->Boite(d->activeBox), Qt::Key_V);
}
void GTextBox::Copy() {
    Frapper(d->Boite(d->activeBox), Qt::Key_C);
}
void GTextBox::Cut() {
    Frapper(d->Boite(d->activeBox), Qt::Key_X);
}

QVariant GTextBox::Max(const QVariant& A, const QVariant& B) const {
    // When the values cannot be ordered, neither Greater nor Less, both Max and Min return B.
    return QVariant::compare(A, B) == QPartialOrdering::Greater ? A : B;
}
QVariant GTextBox::Min(const QVariant& A, const QVariant& B) const {
    return QVariant::compare(A, B) == QPartialOrdering::Less ? A : B;
}

// --- Cycle de vie ---------------------------------------------------------------------------

void GTextBox::InitProperties() {
    // The ambient values supply the default text and font.
    const Ambiant a = AmbiantDe(this);
    SetMargeGauche(5);
    SetMultiLigne(false);
    SetMontrerLegende(false);
    SetScrollBars(None);
    SetMaxLength(0);
    SetCarPermis(QString());
    SetCarInterdits(QString());
    SetCarMotDePasse(QString());
    SetText(a.DisplayName);
    SetFont(a.Font);
    SetFontLegende(a.Font);
    SetEnabled(true);
    SetLegendBackColor(Surlignage);
    SetLegendForeColor(Surlignage);
    SetMontrerFocus(false);
    SetFocusBackColor(RoseFocus);
    SetFocusForeColor(TexteBulle);
    SetMontrerBordureLegende(true);
    // Legende comes after MontrerLegende and, being empty, hides the legend again.
    SetLegende(QString());
    SetBorderColor(Surlignage);
    SetBackColor(Fenetre);
    SetForeColor(TexteFenetre);
    SetObligatoireColor(FondBulle);
    SetTailleAutoLegende(true);
    SetLargeurLegende(30);
    SetSelectOnFocus(true);
    SetRond(false);
    // Obligatoire comes after BackColor, so DessinOBL paints the final background.
    SetObligatoire(false);
    SetAlignment(Gauche);
}

void GTextBox::ReadProperties(const SacProprietes& sac) {
    const Ambiant a = AmbiantDe(this);
    auto lire = [&sac](const char* cle, const QVariant& defaut) {
        return sac.ReadProperty(QLatin1String(cle), defaut);
    };
    auto couleur = [&lire](const char* cle, quint32 defaut) {
        return lire(cle, defaut).value<quint32>();
    };
    // Keys and defaults mirror WriteProperties, including "Multiligne" with a lower-case l.
    SetRond(lire("Rond", false).toBool());
    SetObligatoire(lire("Obligatoire", false).toBool());
    SetMargeGauche(lire("MargeGauche", 5).toInt());
    // ScrollBars is read before Multiligne, so SetMultiLigne picks t1 or t2 from the stored bars.
    SetScrollBars(ScrollBarsEnum(lire("ScrollBars", 0).toInt()));
    SetMultiLigne(lire("Multiligne", false).toBool());
    SetMontrerBordureLegende(lire("MontrerBordureLegende", true).toBool());
    SetTailleAutoLegende(lire("TailleAutoLegende", true).toBool());
    SetMontrerLegende(lire("MontrerLegende", false).toBool());
    SetEnabled(lire("Enabled", true).toBool());
    // MaxLength comes after Multiligne, so the limit lands in the slot of the active box.
    SetMaxLength(lire("MaxLength", 0).toInt());
    SetCarMotDePasse(lire("CarMotDePasse", QString()).toString());
    SetCarPermis(lire("CarPermis", QString()).toString());
    SetCarInterdits(lire("CarInterdits", QString()).toString());
    // Text comes after MaxLength, so a single-line text longer than the limit is cut by QLineEdit.
    SetText(lire("Text", a.DisplayName).toString());
    SetLegendBackColor(couleur("LegendBackColor", Surlignage));
    SetBorderColor(couleur("BorderColor", Surlignage));
    SetLegendForeColor(couleur("LegendForeColor", Surlignage));
    SetFocusBackColor(couleur("FocusBackColor", RoseFocus));
    SetFocusForeColor(couleur("FocusForeColor", TexteBulle));
    SetObligatoireColor(couleur("ObligatoireColor", FondBulle));
    SetMontrerFocus(lire("MontrerFocus", false).toBool());
    // BackColor is applied to the boxes directly even with Obligatoire on; DessinOBL in showEvent
    // paints the required colour.
    SetBackColor(couleur("BackColor", Fenetre));
    SetForeColor(couleur("ForeColor", TexteFenetre));
    SetLargeurLegende(qint16(lire("LargeurLegende", 30).toInt()));
    // Read after MontrerLegende and overriding it, so an empty legend hides the strip whatever was
    // stored.
    SetLegende(lire("Legende", QString()).toString());
    SetSelectOnFocus(lire("SelectOnFocus", true).toBool());
    SetAlignment(AlignmentEnum(lire("Alignment", 0).toInt()));
    // Fonts come last: SetFontLegende sets the widget font, then puts t0's font back on all three
    // boxes.
    SetFont(lire("Font", a.Font).value<QFont>());
    SetFontLegende(lire("FontLegende", a.Font).value<QFont>());
}

void GTextBox::WriteProperties(SacProprietes& sac) const {
    const Ambiant a = AmbiantDe(this);
    auto ecrire = [&sac](const char* cle, const QVariant& v, const QVariant& defaut) {
        sac.WriteProperty(QLatin1String(cle), v, defaut);
    };
    ecrire("Rond", d->rond, false);
    ecrire("Obligatoire", d->obligatoire, false);
    ecrire("MargeGauche", d->margeGauche, 5);
    ecrire("ScrollBars", int(d->scrollBars), 0);
    ecrire("Multiligne", d->multiLigne, false);
    ecrire("MontrerBordureLegende", d->montrerBordureLegende, true);
    ecrire("TailleAutoLegende", d->tailleAutoLegende, true);
    ecrire("MontrerLegende", d->montrerLegende, false);
    ecrire("Enabled", Enabled(), true);
    // Only the active box's limit is saved.
    ecrire("MaxLength", MaxLength(), 0);
    ecrire("CarMotDePasse", d->carMotDePasse, QString());
    ecrire("CarPermis", d->carPermis, QString());
    ecrire("CarInterdits", d->carInterdits, QString());
    // Saves the active box's text; the hidden boxes' text is not saved.
    ecrire("Text", Text(), a.DisplayName);
    ecrire("LegendBackColor", d->legendBackColor, Surlignage);
    ecrire("BorderColor", d->borderColor, Surlignage);
    ecrire("LegendForeColor", d->legendForeColor, Surlignage);
    ecrire("FocusBackColor", d->focusBackColor, RoseFocus);
    ecrire("FocusForeColor", d->focusForeColor, TexteBulle);
    ecrire("ObligatoireColor", d->obligatoireColor, FondBulle);
    ecrire("MontrerFocus", d->montrerFocus, false);
    ecrire("BackColor", d->backColor, Fenetre);
    ecrire("ForeColor", d->foreColor, TexteFenetre);
    ecrire("LargeurLegende", int(d->largeurLegende), 30);
    ecrire("Legende", d->legende, QString());
    ecrire("SelectOnFocus", d->selectOnFocus, true);
    ecrire("Alignment", int(d->alignment), 0);
    ecrire("Font", Font(), a.Font);
    ecrire("FontLegende", FontLegende(), a.Font);
}

// --- Disposition et dessin ------------------------------------------------------------------

int GTextBox::Prive::DecalageLegende() const {
    // Returns the x where the boxes start. An auto-sized legend gives its width plus "Az" + 1, a
    // fixed one gives LargeurLegende + 13, and no legend gives 1, then 2 after the extra step.
    // Example: a fixed width of 30 gives 43, one past the border line Peindre draws at 30 + 12 =
    // 42.
    const QFontMetrics fm(q->font());
    int x = 1;
    if (tailleAutoLegende)
        x = montrerLegende ? fm.horizontalAdvance(legende + QStringLiteral("Az")) + 1 : 1;
    else
        x = montrerLegende ? largeurLegende + 13 : 1;
    if (!montrerLegende) x += 1;
    return x;
}

void GTextBox::Prive::Disposition() {
    const int SW = q->width(), SH = q->height();
    const int X = DecalageLegende();
    // The box fills what is left, less 2 pixels for the right border, and never goes negative.
    const int largeur = std::max(0, SW - 2 - X);
    if (!multiLigne) {
        // La taille en points de la police, prise pour des pixels ; jamais moins que la hauteur
        // d'une ligne, pour que le texte ne soit pas coupé.
        const QFontInfo info(t0->font());
        // pointSize() is -1 for a pixel-sized font, so the line height then decides.
        const int S = std::max(info.pointSize(), QFontMetrics(t0->font()).height());
        // Centres the box in the height less 4 border pixels. Example: height 25 and S = 16 give y
        // = (25-4-16)/2+2 = 4.
        t0->setGeometry(X, (SH - 4 - S) / 2 + 2, largeur, S);
    } else {
        // The box is two pixels taller when bars are shown; t1 and t2 share one geometry, so
        // switching needs no relayout.
        const int h = std::max(0, scrollBars != None ? SH - 4 : SH - 6);
        t1->setGeometry(X, 3, largeur, h);
        t2->setGeometry(X, 3, largeur, h);
    }
    Peindre();
}

void GTextBox::Prive::Peindre() {
    // Emitted on every call, even when the widget has no area yet.
    emit q->Paint();
    const int SW = q->width(), SH = q->height();
    if (SW <= 0 || SH <= 0) return;
    // Reallocated only when the size changes; otherwise the image is redrawn in place.
    if (image.size() != q->size()) image = QImage(q->size(), QImage::Format_RGB32);
    // The legend fill is derived from LegendBackColor through MAPI::AdjustColor rather than used
    // as it is.
    const quint32 T = MAPI::AdjustColor(legendBackColor, 176, 1);
    // Corners next to scroll bars stay square: the right-hand corners when bars are shown, and
    // without a legend the bottom-left one too.
    const bool sansBasGauche = multiLigne && !montrerLegende && scrollBars != None;
    const bool sansDroite = multiLigne && scrollBars != None;
    // Les coins, motif du coin haut gauche reflété ; coins laissés selon les barres.
    auto coins = [&](const QList<QPoint>& motif, auto&& faire) {
        for (const QPoint& m : motif) {
            faire(m.x(), m.y());
            if (!sansBasGauche) faire(m.x(), SH - 1 - m.y());
            if (!sansDroite) {
                faire(SW - 1 - m.x(), m.y());
                faire(SW - 1 - m.x(), SH - 1 - m.y());
            }
        }
    };
    QRegion forme(q->rect());
    if (rond) {
        // Removes 8 pixels per rounded corner from the widget's shape.
        coins({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}},
              [&](int x, int y) { forme -= QRegion(x, y, 1, 1); });
    }
    if (rond) {
        // setMask is called only when the shape differs, and clearMask only when a mask is set.
        if (q->mask() != forme) q->setMask(forme);
    } else if (!q->mask().isEmpty()) {
        q->clearMask();
    }
    Dessin dessin(image);
    dessin.boitePleine(0, 0, SW, SH, fondSurface);
    dessin.boite(0, 0, SW - 1, SH - 1, borderColor);
    if (montrerLegende) {
        const QFontMetrics fm(q->font());
        const QString mesure = legende + QStringLiteral("Az");
        const int W = tailleAutoLegende ? fm.horizontalAdvance(mesure) : largeurLegende + 12;
        const int H = fm.height();
        // The legend strip runs from x=1 to W inside the border, and its right edge line is drawn
        // at W.
        dessin.boitePleine(1, 1, W, SH - 2, T);
        if (montrerBordureLegende) dessin.ligne(W, 0, W, SH - 1, borderColor);
        QPainter p(&image);
        p.setFont(q->font());
        p.setPen(MAPI::VersQColor(legendForeColor));
        // Multi-line legends sit at the top; single-line ones are centred vertically and rounded.
        const int haut = multiLigne ? 2 : Arrondi((SH - 2 - H) / 2.0);
        p.drawText(QRect(QPoint(5, haut), QPoint(W - 1, SH - 1)), Qt::AlignLeft | Qt::AlignTop,
                   legende);
    }
    // Dots on the inner diagonal of each cut corner keep the border continuous after the mask.
    if (rond)
        coins({{2, 1}, {3, 1}, {1, 2}, {1, 3}},
              [&](int x, int y) { dessin.point(x, y, borderColor); });
    // Schedules paintEvent, which only copies the image.
    q->update();
}

void GTextBox::paintEvent(QPaintEvent*) {
    // Nothing is drawn here directly, so any visual change must go through Peindre.
    QPainter(this).drawImage(0, 0, d->image);
}

void GTextBox::resizeEvent(QResizeEvent*) {
    // Both the geometry and the image depend on size.
    d->Disposition();
}

void GTextBox::showEvent(QShowEvent*) {
    // Brings the background to the Obligatoire or BackColor state each time the widget is shown.
    DessinOBL();
}

// --- Clavier : filtre des caractères, nettoyage du collage ----------------------------------

bool GTextBox::Prive::FiltrerCaractere(QKeyEvent* k) {
    // 0 means this key has no character, so the box handles it untouched.
    const int car = Clavier::Caractere(k->key(), k->modifiers(), k->text());
    if (car == 0) return false;
    // A KeyPress handler may delete the widget; the guard detects that, and the key is then
    // dropped.
    QPointer<GTextBox> garde(q);
    qint16 ascii = qint16(car);
    // Handlers may change ascii, or set it to 0 to cancel the key.
    emit q->KeyPress(ascii);
    if (!garde) return true;
    // Codes 3, 22 and 24 (the Ctrl+C/V/X characters), 13 and 8 bypass the lists: the box handles
    // them unless a handler changed the code, and then the key is dropped.
    if (ascii == 13 || ascii == 8 || ascii == 3 || ascii == 22 || ascii == 24) return ascii != car;
    if (ascii == 0) return true;
    const QString c{QChar(char16_t(ascii))};
    // Forbidden wins over permitted, and both tests ignore case. Example: with CarPermis
    // "0123456789", typing 'a' raises ForbidKey and the key is dropped.
    const bool interdit = !carInterdits.isEmpty() && carInterdits.contains(c, Qt::CaseInsensitive);
    const bool horsPermis =
        !interdit && !carPermis.isEmpty() && !carPermis.contains(c, Qt::CaseInsensitive);
    if (interdit || horsPermis) {
        emit q->ForbidKey(ascii);
        return true;
    }
    if (ascii != car) {
        // Le conteneur a changé la touche : c'est elle qui est tapée.
        if (activeBox == 0)
            t0->insert(c);
        else
            (activeBox == 1 ? t1 : t2)->insertPlainText(c);
        return true;
    }
    // An unchanged, allowed character is inserted by the box itself.
    return false;
}

void GTextBox::Prive::NettoyerCollage() {
    // Unlike the key filter, only one list applies here, CarInterdits when non-empty and CarPermis
    // otherwise, and the whole text is cleaned, not just the pasted part.
    const QString avant = TexteDe(activeBox);
    QString apres = avant;
    if (!carInterdits.isEmpty())
        apres = Nettoyer(avant,
                         [this](QChar c) { return carInterdits.contains(c, Qt::CaseInsensitive); });
    else if (!carPermis.isEmpty())
        apres = Nettoyer(avant,
                         [this](QChar c) { return !carPermis.contains(c, Qt::CaseInsensitive); });
    // Text is written back only when something changed, so an untouched paste keeps its cursor and
    // undo state.
    if (apres != avant) FixerTexte(activeBox, apres);
    ctrlHeld = false;
}

bool GTextBox::eventFilter(QObject* objet, QEvent* e) {
    QWidget* boite = nullptr;
    // An event may come from a box or from a multi-line box's viewport; both map to that box.
    for (QWidget* b : d->Boites())
        if (objet == b || (qobject_cast<QPlainTextEdit*>(b) &&
                           objet == static_cast<QPlainTextEdit*>(b)->viewport()))
            boite = b;
    // Objects that belong to none of the boxes pass through.
    if (!boite) return false;
    QPointer<GTextBox> garde(this);
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Keys are handled only when they come from the box itself, not its viewport.
        if (objet != boite) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const qint16 maj = Clavier::EtatMaj(k->modifiers());
        // Key_A with bit 2 of the shift state selects all text before the key is announced.
        if (k->key() == Qt::Key_A && (maj & 2)) SelectText(0, -1);
        // The same bit arms the clean-up checked on release.
        if (maj & 2) d->ctrlHeld = true;
        qint16 code = 0;
        // When Annoncer returns false the key is swallowed and never reaches the box.
        if (!Clavier::Annoncer(this, &GTextBox::KeyDown, k, code)) return true;
        // Otherwise the character filter decides, and true drops the key.
        return d->FiltrerCaractere(k);
    }
    case QEvent::KeyRelease: {
        if (objet != boite) return false;
        qint16 code = 0;
        if (!Clavier::Annoncer(this, &GTextBox::KeyUp, static_cast<QKeyEvent*>(e), code))
            return true;
        // Releasing code 86 after a press with the bit set cleans the text against the lists.
        if (code == 86 && d->ctrlHeld) d->NettoyerCollage();
        return false;
    }
    case QEvent::FocusIn:
        if (objet != boite) return false;
        // Selects all on entry, then applies the focus colours when MontrerFocus is on.
        if (d->selectOnFocus) SelectText(0, -1);
        if (d->montrerFocus) {
            d->Fonds(d->focusBackColor);
            d->Encres(d->focusForeColor);
            d->Peindre();
        }
        return false;
    case QEvent::FocusOut:
        if (objet != boite) return false;
        if (d->montrerFocus) {
            // DessinOBL restores the background, Obligatoire colour or BackColor, before the
            // normal ink returns.
            DessinOBL();
            d->Encres(d->foreColor);
            d->Peindre();
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Coordinates are relative to the object that got the event, which is the viewport for
        // multi-line boxes.
        const QPointF p = m->position();
        const qint16 maj = Clavier::EtatMaj(m->modifiers());
        if (e->type() == QEvent::MouseButtonPress)
            emit MouseDown(Clavier::Boutons(m->button()), maj, float(p.x()), float(p.y()));
        else if (e->type() == QEvent::MouseButtonRelease) {
            emit MouseUp(Clavier::Boutons(m->button()), maj, float(p.x()), float(p.y()));
            // Click is raised only for the left button, and only if the widget survived the
            // MouseUp handlers.
            if (garde && m->button() == Qt::LeftButton) emit Click();
        } else if (e->type() == QEvent::MouseMove)
            emit MouseMove(Clavier::Boutons(m->buttons()), maj, float(p.x()), float(p.y()));
        else
            emit DblClick();
        // The box still gets the mouse event unless a handler deleted the widget.
        return !garde;
    }
    default:
        return false;
    }
}

// --- Souris sur la surface (la légende) -----------------------------------------------------

void GTextBox::mousePressEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    // Remembers a left press here, so a release without one raises no LegendClick.
    d->appuiLegende = e->button() == Qt::LeftButton;
    emit LegendMouseDown(Clavier::Boutons(e->button()), Clavier::EtatMaj(e->modifiers()),
                         float(p.x()), float(p.y()));
}

void GTextBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    QPointer<GTextBox> garde(this);
    emit LegendMouseUp(Clavier::Boutons(e->button()), Clavier::EtatMaj(e->modifiers()),
                       float(p.x()), float(p.y()));
    if (!garde || !d->appuiLegende || e->button() != Qt::LeftButton) return;
    d->appuiLegende = false;
    // A release dragged outside the widget cancels the click.
    if (!rect().contains(p.toPoint())) return;
    emit LegendClick();
    // Clicking the legend moves focus to the single-line box when it is enabled; the guard covers
    // a LegendClick handler that deletes the widget.
    if (garde && !d->multiLigne && d->t0->isEnabled()) d->t0->setFocus(Qt::MouseFocusReason);
}

void GTextBox::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    QPointer<GTextBox> garde(this);
    emit LegendMouseMove(Clavier::Boutons(e->buttons()), Clavier::EtatMaj(e->modifiers()),
                         float(p.x()), float(p.y()));
    if (!garde) return;
    // The area left of the multi-line box, the legend strip, shows a hand; t1 and t2 share their
    // x, so either test gives the same answer.
    const bool main = d->multiLigne && (p.x() < d->t1->x() || p.x() < d->t2->x());
    setCursor(main ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void GTextBox::mouseDoubleClickEvent(QMouseEvent*) {
    emit LegendDblClick();
}
