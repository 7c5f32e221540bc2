/*
 * Hooks windows with one shared event filter and translates their Qt events into numbered messages
 * with packed wParam and lParam. Each message is offered to every registered GSubClasser before it
 * may continue to the window. WindowProc gathers the handlers' verdict, and AppelerProcedure
 * rebuilds a Qt event from a message to run the window's own handling. Per-window state (saved
 * mouse tracking, pending hover, leave, captured move) lives in m_suivis, whose membership also
 * decides whether the filter acts. Windows are named by 32-bit handles that HwndDe assigns and
 * FenetreDe resolves through a global table.
 */
#include "controls/commun/MSubClasser.h"

#include "controls/commun/GSubClasser.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

namespace {

qint32 MakeLParam(int bas, int haut) {
    // Each coordinate is cut to 16 bits: x = 10, y = -1 gives 0xFFFF000A, so a negative y reads
    // back as -1 from the high word.
    return qint32((quint32(quint16(qint16(haut))) << 16) | quint32(quint16(qint16(bas))));
}

qint32 EtatBoutons(Qt::MouseButtons boutons, Qt::KeyboardModifiers mod) {
    qint32 w = 0;
    if (boutons & Qt::LeftButton) w |= 1;
    if (boutons & Qt::RightButton) w |= 2;
    if (mod & Qt::ShiftModifier) w |= 4;
    if (mod & Qt::ControlModifier) w |= 8;
    if (boutons & Qt::MiddleButton) w |= 16;
    return w;
}

// Touche Qt -> code de touche virtuelle (KeyCode de KeyDown et KeyUp).
qint32 CodeVirtuelQt(int cle) {
    if ((cle >= Qt::Key_A && cle <= Qt::Key_Z) || (cle >= Qt::Key_0 && cle <= Qt::Key_9))
        return cle;
    switch (cle) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // F1 to F24 map onto a contiguous block starting at 112, so F5 gives 116. Unlisted keys
        // give 0.
        if (cle >= Qt::Key_F1 && cle <= Qt::Key_F24) return 112 + (cle - Qt::Key_F1);
        return 0;
    }
}

int CleQt(qint32 vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    switch (vk) {
    case 8:
        return Qt::Key_Backspace;
    case 9:
        return Qt::Key_Tab;
    case 13:
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    case 32:
        return Qt::Key_Space;
    case 37:
        return Qt::Key_Left;
    case 38:
        return Qt::Key_Up;
    case 39:
        return Qt::Key_Right;
    case 40:
        return Qt::Key_Down;
    default:
        // CleQt covers fewer keys than CodeVirtuelQt, so codes such as 16 or 46 come back as
        // Qt::Key_unknown.
        return vk >= 112 && vk <= 135 ? Qt::Key_F1 + (vk - 112) : Qt::Key_unknown;
    }
}

QString TroisNombres() {
    auto* g = QRandomGenerator::global();
    return QStringLiteral("%1-%2-%3")
        .arg(g->bounded(999999))
        .arg(g->bounded(999999))
        .arg(g->bounded(999999));
}

} // namespace

qint32 MSubClasser::CodeVirtuel(int cleQt) {
    return CodeVirtuelQt(cleQt);
}

QEvent::Type EvenementMessage::type() {
    static const auto t = QEvent::Type(QEvent::registerEventType());
    return t;
}

MSubClasser& MSubClasser::instance() {
    static MSubClasser* m = new MSubClasser; // vit autant que la bibliothèque
    return *m;
}

void MSubClasser::Enregistrer(GSubClasser* s) {
    const QString cle = QStringLiteral("#") + s->KeyRnd;
    for (const auto& e : m_registre)
        if (e.first == cle) return;
    // A QPointer is kept so that a destroyed subclasser reads as null in WindowProc.
    m_registre.append({cle, QPointer<GSubClasser>(s)});
}

void MSubClasser::Retirer(GSubClasser* s) {
    const QString cle = QStringLiteral("#") + s->KeyRnd;
    for (qsizetype i = 0; i < m_registre.size(); ++i)
        if (m_registre[i].first == cle) {
            m_registre.removeAt(i);
            return;
        }
}

int MSubClasser::nombreEnregistres() const {
    return int(m_registre.size());
}

void MSubClasser::FaireNoms() {
    // The names are made once for the process, so every subclasser reads and writes the same two
    // property names.
    if (!m_nomOldProc.isEmpty()) return;
    m_nomOldProc = (QStringLiteral("OLDPROC-") + TroisNombres()).toLatin1();
    m_nomCompte = (QStringLiteral("SUBCOUNT-") + TroisNombres()).toLatin1();
}

qint32 MSubClasser::Accrocher(QWidget* fenetre) {
    // The stored number comes from a counter; estAccrochee and CallWindowProc only test it against
    // zero.
    const qint32 ancienne = m_prochaineProcedure++;
    Suivi s;
    s.suiviSourisAvant = fenetre->hasMouseTracking();
    m_suivis.insert(fenetre, s);
    // Les mouvements arrivent aussi bouton relâché : le survol et la sortie en dépendent.
    fenetre->setMouseTracking(true);
    fenetre->installEventFilter(this);
    fenetre->setProperty(m_nomOldProc.constData(), ancienne);
    // The entry of a destroyed window is dropped, so later lookups by that pointer find nothing.
    connect(fenetre, &QObject::destroyed, this, [this, fenetre] { m_suivis.remove(fenetre); });
    return ancienne;
}

void MSubClasser::Decrocher(QWidget* fenetre) {
    fenetre->removeEventFilter(this);
    const auto it = m_suivis.constFind(fenetre);
    if (it != m_suivis.cend()) {
        fenetre->setMouseTracking(it->suiviSourisAvant);
        m_suivis.erase(it);
    }
    // Disconnects every destroyed-signal connection from this window to this object, the one made
    // in Accrocher included.
    disconnect(fenetre, &QObject::destroyed, this, nullptr);
    // Clearing both properties makes estAccrochee false and resets the use count, so the next
    // StartSubClassing hooks the window again.
    fenetre->setProperty(m_nomOldProc.constData(), QVariant());
    fenetre->setProperty(m_nomCompte.constData(), QVariant());
}

bool MSubClasser::estAccrochee(QWidget* fenetre) const {
    return !m_nomOldProc.isEmpty() && fenetre->property(m_nomOldProc.constData()).toInt() != 0;
}

qint32 MSubClasser::WindowProc(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam,
                               bool& continuer) {
    QWidget* fenetre = FenetreDe(hwnd);
    const qint32 ancienne = fenetre ? fenetre->property(m_nomOldProc.constData()).toInt() : 0;
    qint32 comportement = MB_Use_Default_Value;
    qint32 resultat = 0;
    // Un gestionnaire peut arrêter un sous-classeur ou en détruire un : on parcourt une copie.
    const auto registre = m_registre;
    for (const auto& e : registre) {
        GSubClasser* s = e.second.data();
        // Every matching subclasser is raised in registration order with one shared MsgBehavior. A
        // later handler sees, and may override, an earlier handler's choice, and resultat keeps
        // the last return value.
        if (s && s->IsSubClassing && s->SubClass(hwnd, uMsg))
            resultat = s->RaiseMsgEvent(hwnd, uMsg, wParam, lParam, comportement, ancienne);
    }
    // continuer tells the caller whether the window's own handling should still run. Only
    // MB_Use_Default_Value, or any unknown value, lets it run.
    continuer = false;
    if (comportement == MB_Use_My_Value) return resultat;
    if (comportement == MB_Cancel_Message) return 0;
    continuer = true;
    return 0;
}

void MSubClasser::SuivreSouris(qint32 hwnd) {
    QWidget* fenetre = FenetreDe(hwnd);
    if (!fenetre || !m_suivis.contains(fenetre)) return;
    Suivi& s = m_suivis[fenetre];
    s.sortie = true;
    // Only one hover timer is pending at a time; further moves just set sortie again.
    if (s.survolEnAttente) return;
    s.survolEnAttente = true;
    // Survol après 1 ms de repos, tant que la souris n'est pas sortie.
    QTimer::singleShot(1, this, [this, hwnd, fenetre = QPointer<QWidget>(fenetre)] {
        if (!fenetre || !m_suivis.contains(fenetre.data())) return;
        Suivi& s = m_suivis[fenetre.data()];
        if (!s.survolEnAttente) return;
        s.survolEnAttente = false;
        bool continuer = false;
        // Hover carries the last move position. Its result and continuer are ignored, so the
        // window's own handling is not run for it.
        WindowProc(hwnd, WM_MOUSEHOVER, 0, s.dernierePosition, continuer);
    });
}

void MSubClasser::Capturer(qint32 hwnd, qint32 lParam) {
    QWidget* fenetre = FenetreDe(hwnd);
    if (!fenetre || !m_suivis.contains(fenetre)) return;
    Suivi& s = m_suivis[fenetre];
    // Capturer only records the move. The zero-delay timer or the next mouse event in eventFilter
    // delivers it, whichever comes first.
    s.mouvementCapture = true;
    s.positionCapture = lParam;
    QTimer::singleShot(0, this, [this, hwnd, fenetre = QPointer<QWidget>(fenetre)] {
        if (fenetre) LivrerMouvementCapture(fenetre.data(), hwnd);
    });
}

// Une fois seulement : au tour de boucle suivant, ou plus tôt quand l'appui et le relâché sont lus
// dans le même lot (sinon le relâché arrive avant le mouvement et le clic est perdu).
void MSubClasser::LivrerMouvementCapture(QWidget* fenetre, qint32 hwnd) {
    const auto it = m_suivis.find(fenetre);
    // Clearing mouvementCapture makes delivery one-shot, so the second caller returns here.
    if (it == m_suivis.end() || !it->mouvementCapture) return;
    it->mouvementCapture = false;
    const qint32 lParam = it->positionCapture;
    QPointer<QWidget> garde(fenetre);
    bool continuer = false;
    WindowProc(hwnd, WM_MOUSEMOVE, 1, lParam, continuer);
    // The window's own handling runs only if the handlers allow it and the window survived them.
    if (continuer && garde) AppelerProcedure(fenetre, WM_MOUSEMOVE, 1, lParam);
}

bool MSubClasser::Traduire(QWidget* fenetre, QEvent* e, qint32& uMsg, qint32& wParam,
                           qint32& lParam) {
    wParam = 0;
    lParam = 0;
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint p = m->position().toPoint();
        lParam = MakeLParam(p.x(), p.y());
        wParam = EtatBoutons(m->buttons(), m->modifiers());
        if (e->type() == QEvent::MouseMove) {
            uMsg = WM_MOUSEMOVE;
            return true;
        }
        // Un double clic arrive comme un second appui, comme sur une classe sans double clic.
        const bool appui = e->type() != QEvent::MouseButtonRelease;
        switch (m->button()) {
        case Qt::LeftButton:
            uMsg = appui ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            return true;
        case Qt::RightButton:
            uMsg = appui ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            return true;
        case Qt::MiddleButton:
            uMsg = appui ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            return true;
        default:
            return false;
        }
    }
    case QEvent::Wheel: {
        auto* r = static_cast<QWheelEvent*>(e);
        const QPoint p = r->position().toPoint();
        // The high word holds the vertical angle delta cut to 16 bits, and the low word holds the
        // EtatBoutons bits. Horizontal scrolling is not carried.
        wParam = qint32(quint32(quint16(qint16(r->angleDelta().y()))) << 16) |
                 EtatBoutons(r->buttons(), r->modifiers());
        lParam = MakeLParam(p.x(), p.y());
        uMsg = WM_MOUSEWHEEL;
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        uMsg = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        wParam = CodeVirtuelQt(k->key());
        lParam = 1;
        return true;
    }
    case QEvent::FocusIn:
        uMsg = WM_SETFOCUS;
        return true;
    case QEvent::FocusOut:
        uMsg = WM_KILLFOCUS;
        return true;
    case QEvent::Timer:
        uMsg = WM_TIMER;
        wParam = static_cast<QTimerEvent*>(e)->timerId();
        return true;
    case QEvent::Paint:
        uMsg = WM_PAINT;
        return true;
    case QEvent::Resize:
        uMsg = WM_SIZE;
        lParam = MakeLParam(fenetre->width(), fenetre->height());
        return true;
    case QEvent::Move:
        uMsg = WM_MOVE;
        lParam = MakeLParam(fenetre->x(), fenetre->y());
        return true;
    case QEvent::Show:
        uMsg = WM_SHOWWINDOW;
        wParam = 1;
        return true;
    case QEvent::Hide:
        uMsg = WM_SHOWWINDOW;
        wParam = 0;
        return true;
    case QEvent::Close:
        uMsg = WM_CLOSE;
        return true;
    case QEvent::EnabledChange:
        uMsg = WM_ENABLE;
        wParam = fenetre->isEnabled() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool MSubClasser::eventFilter(QObject* objet, QEvent* e) {
    auto* fenetre = qobject_cast<QWidget*>(objet);
    // Events of widgets not in m_suivis, whether never hooked or unhooked, pass through untouched.
    if (!fenetre || !m_suivis.contains(fenetre)) return false;
    const qint32 hwnd = HwndDe(fenetre);

    // Messages sent or posted through GSubClasser arrive here, go through the handlers and, if
    // allowed, through the window's own handling. The result is stored in the event for
    // SendMessage, and the event is always consumed.
    if (e->type() == EvenementMessage::type()) {
        auto* m = static_cast<EvenementMessage*>(e);
        bool continuer = false;
        m->resultat = WindowProc(hwnd, m->uMsg, m->wParam, m->lParam, continuer);
        if (continuer) m->resultat = AppelerProcedure(fenetre, m->uMsg, m->wParam, m->lParam);
        return true;
    }

    if (e->type() == QEvent::Leave) {
        Suivi& s = m_suivis[fenetre];
        // A leave is reported only after a tracked move has set sortie, and it cancels any pending
        // hover. The Leave event itself still reaches the widget.
        if (!s.sortie) return false;
        s.sortie = false;
        s.survolEnAttente = false;
        bool continuer = false;
        WindowProc(hwnd, WM_MOUSELEAVE, 0, 0, continuer);
        return false;
    }

    QPointer<QWidget> garde(fenetre);
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress ||
        e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
        // A pending captured move is delivered before the new mouse event, so handlers see moves
        // in order. If that delivery destroyed the window, the event is swallowed; if it only
        // unhooked the window, the event passes through.
        LivrerMouvementCapture(fenetre, hwnd);
        if (!garde || !m_suivis.contains(fenetre)) return !garde;
    }
    qint32 uMsg = 0, wParam = 0, lParam = 0;
    if (!Traduire(fenetre, e, uMsg, wParam, lParam)) return false;
    if (uMsg == WM_MOUSEMOVE) m_suivis[fenetre].dernierePosition = lParam;
    bool continuer = true;
    // WindowProc always sets continuer, so only the handlers' verdict decides. Returning true
    // keeps the event from the widget.
    WindowProc(hwnd, uMsg, wParam, lParam, continuer);
    // Fenêtre détruite par un gestionnaire : l'événement n'a plus de destinataire.
    return !continuer || !garde;
}

qint32 MSubClasser::AppelerProcedure(QWidget* fenetre, qint32 uMsg, qint32 wParam, qint32 lParam) {
    if (!fenetre) return 0;
    // Calling event directly runs the widget's own handling without going through the
    // application's event filters, so this call does not loop back into WindowProc.
    QObject* o = fenetre; // QObject::event est public
    const QPointF p(GSubClasser::loword(lParam), GSubClasser::Hiword(lParam));
    const QPointF g = fenetre->mapToGlobal(p);
    Qt::MouseButtons boutons;
    if (wParam & 1) boutons |= Qt::LeftButton;
    if (wParam & 2) boutons |= Qt::RightButton;
    if (wParam & 16) boutons |= Qt::MiddleButton;
    Qt::KeyboardModifiers mod;
    if (wParam & 4) mod |= Qt::ShiftModifier;
    if (wParam & 8) mod |= Qt::ControlModifier;
    auto souris = [&](QEvent::Type t, Qt::MouseButton b) {
        // A press adds the button to the held set and a release removes it, which matches the
        // state Qt reports after the change.
        QMouseEvent ev(t, p, g, b, t == QEvent::MouseButtonRelease ? (boutons & ~b) : (boutons | b),
                       mod);
        return o->event(&ev) ? 1 : 0;
    };
    switch (uMsg) {
    case WM_MOUSEMOVE: {
        QMouseEvent ev(QEvent::MouseMove, p, g, Qt::NoButton, boutons, mod);
        return o->event(&ev) ? 1 : 0;
    }
    case WM_LBUTTONDOWN:
        return souris(QEvent::MouseButtonPress, Qt::LeftButton);
    case WM_LBUTTONUP:
        return souris(QEvent::MouseButtonRelease, Qt::LeftButton);
    case WM_RBUTTONDOWN:
        return souris(QEvent::MouseButtonPress, Qt::RightButton);
    case WM_RBUTTONUP:
        return souris(QEvent::MouseButtonRelease, Qt::RightButton);
    case WM_MBUTTONDOWN:
        return souris(QEvent::MouseButtonPress, Qt::MiddleButton);
    case WM_MBUTTONUP:
        return souris(QEvent::MouseButtonRelease, Qt::MiddleButton);
    case WM_KEYDOWN:
    case WM_KEYUP: {
        QKeyEvent ev(uMsg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, CleQt(wParam),
                     Qt::NoModifier);
        return o->event(&ev) ? 1 : 0;
    }
    case WM_CHAR: {
        // WM_CHAR becomes a key press with no key code, carrying only the character from wParam as
        // its text.
        QKeyEvent ev(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(wParam)));
        return o->event(&ev) ? 1 : 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        QFocusEvent ev(uMsg == WM_SETFOCUS ? QEvent::FocusIn : QEvent::FocusOut);
        return o->event(&ev) ? 1 : 0;
    }
    case WM_TIMER: {
        QTimerEvent ev(wParam);
        return o->event(&ev) ? 1 : 0;
    }
    case WM_PAINT:
        // update only schedules a repaint, and both paint and close return 0.
        fenetre->update();
        return 0;
    case WM_CLOSE:
        fenetre->close();
        return 0;
    default:
        // Messages without a Qt counterpart here, WM_MOVE, WM_SIZE and WM_SHOWWINDOW among them,
        // do nothing and return 0.
        return 0;
    }
}

// --- Poignées de fenêtres -------------------------------------------------------------------

namespace {
QHash<qint32, QPointer<QWidget>>& Poignees() {
    static auto* h = new QHash<qint32, QPointer<QWidget>>;
    return *h;
}
constexpr const char* NomPoignee = "_kelmor_hwnd";
} // namespace

qint32 HwndDe(QWidget* fenetre) {
    if (!fenetre) return 0;
    const QVariant v = fenetre->property(NomPoignee);
    if (v.isValid()) return v.toInt();
    // Handles come from a counter stepping by 4, so each new widget gets the next value and keeps
    // it afterwards through the dynamic property.
    static qint32 prochaine = 0x00010004;
    const qint32 h = prochaine;
    prochaine += 4;
    fenetre->setProperty(NomPoignee, h);
    Poignees().insert(h, fenetre);
    // The table entry is removed when the widget is destroyed. The QPointer in it already reads
    // null by then, so FenetreDe gives nullptr for a dead widget.
    QObject::connect(fenetre, &QObject::destroyed, [h] { Poignees().remove(h); });
    return h;
}

QWidget* FenetreDe(qint32 hwnd) {
    return Poignees().value(hwnd).data();
}
