/*
 * Keeps, per subclasser, a list of watched windows and a list of message numbers, and turns hooked
 * window traffic into the Msg1..Msg5 signals. StartSubClassing registers the object with the
 * shared MSubClasser and hooks each listed window, counting users in a dynamic property;
 * StopSubClassing undoes that. For each message, MSubClasser asks SubClass whether this object
 * wants it, then calls RaiseMsgEvent, whose handlers set MsgBehavior. SendMessage, PostMessage and
 * CallOldProc feed messages in by handle.
 */
#include "controls/commun/GSubClasser.h"

#include "controls/commun/ErreurKelmor.h"
#include "controls/commun/MSubClasser.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QWidget>

// --- cControls ------------------------------------------------------------------------------

std::shared_ptr<cControl> cControls::Add(qint32 hwnd, MsgProcNumber MsgProc) {
    auto c = std::make_shared<cControl>();
    c->hwnd = hwnd;
    c->MsgProc = MsgProc;
    // Duplicate handles are not rejected: a second Add appends another entry, and Item then
    // returns the later one.
    m_entrees.append(c);
    return c;
}

std::shared_ptr<cControl> cControls::Item(qint32 vntIndexKey) const {
    std::shared_ptr<cControl> trouve;
    for (const auto& c : m_entrees)
        if (c->hwnd == vntIndexKey) trouve = c;
    return trouve;
}

void cControls::Remove(qint32 vntIndexKey) {
    const auto c = Item(vntIndexKey);
    if (!c)
        throw ErreurKelmor(
            QStringLiteral("Fenêtre %1 absente de la liste des contrôles").arg(vntIndexKey));
    // removeOne compares shared pointers, so it removes exactly the entry Item found and leaves
    // earlier entries for the same handle in place.
    m_entrees.removeOne(c);
}

// --- cMessages ------------------------------------------------------------------------------

namespace {
QString CleMessage(qint32 code) {
    return QString::number(code) + QStringLiteral("#MSG#");
}
} // namespace

void cMessages::AjouterUn(qint32 code) {
    auto m = std::make_shared<cMessage>();
    m->MsgCode = code;
    const QString cle = CleMessage(code);
    // Re-adding a code drops the old entry first, so each code appears once, moves to the end of
    // the order and gets a fresh cMessage.
    for (qsizetype i = 0; i < m_entrees.size(); ++i)
        if (m_entrees[i].first == cle) {
            m_entrees.removeAt(i);
            break;
        }
    m_entrees.append({cle, m});
}

std::shared_ptr<cMessage> cMessages::Add(std::initializer_list<qint32> MsgCode) {
    std::shared_ptr<cMessage> dernier;
    for (const qint32 code : MsgCode) {
        // Survol et sortie ne sont demandés que sur un mouvement : le mouvement est toujours vu.
        if (code == WM_MOUSEHOVER || code == WM_MOUSELEAVE) AjouterUn(WM_MOUSEMOVE);
        if (code == WM_NCMOUSEHOVER || code == WM_NCMOUSELEAVE) AjouterUn(WM_NCMOUSEMOVE);
        AjouterUn(code);
        dernier = Item(code);
    }
    return dernier;
}

std::shared_ptr<cMessage> cMessages::Item(qint32 Index) const {
    const QString cle = CleMessage(Index);
    for (const auto& e : m_entrees)
        if (e.first == cle) return e.second;
    return nullptr;
}

void cMessages::Remove(qint32 Index) {
    const QString cle = CleMessage(Index);
    for (qsizetype i = 0; i < m_entrees.size(); ++i)
        if (m_entrees[i].first == cle) {
            m_entrees.removeAt(i);
            return;
        }
    throw ErreurKelmor(QStringLiteral("Message %1 absent de la liste des messages").arg(Index));
}

QList<std::shared_ptr<cMessage>> cMessages::NewEnum() const {
    QList<std::shared_ptr<cMessage>> l;
    for (const auto& e : m_entrees)
        l.append(e.second);
    return l;
}

// --- GSubClasser ----------------------------------------------------------------------------

GSubClasser::GSubClasser(QObject* parent) : QObject(parent) {
    // KeyRnd is this object's key in MSubClasser's registry. Enregistrer ignores a key already
    // present, so two instances drawing the same three numbers would share one registration.
    auto* g = QRandomGenerator::global();
    KeyRnd = QStringLiteral("%1-%2-%3")
                 .arg(g->bounded(65535))
                 .arg(g->bounded(65535))
                 .arg(g->bounded(65535));
}

GSubClasser::~GSubClasser() {
    // Libérer arrête encore : la fenêtre revient à son ancienne procédure.
    StopSubClassing();
}

qint32 GSubClasser::CallWindowProc(qint32 lpPrevWndFunc, qint32 hwnd, qint32 uMsg, qint32 wParam,
                                   qint32 lParam) {
    // Only zero means "no previous procedure". Any other value dispatches to the window's own
    // handling through MSubClasser, without the number itself being used.
    if (lpPrevWndFunc == 0) return 0;
    return MSubClasser::instance().AppelerProcedure(FenetreDe(hwnd), uMsg, wParam, lParam);
}

qint32 GSubClasser::SendMessage(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam) {
    QWidget* fenetre = FenetreDe(hwnd);
    if (!fenetre) return 0;
    // A hooked window gets the message as an event, so it passes through the handlers before its
    // default handling. An unhooked window goes straight to its own handling.
    if (MSubClasser::instance().estAccrochee(fenetre)) {
        EvenementMessage e(uMsg, wParam, lParam);
        QCoreApplication::sendEvent(fenetre, &e);
        return e.resultat;
    }
    return MSubClasser::instance().AppelerProcedure(fenetre, uMsg, wParam, lParam);
}

qint32 GSubClasser::PostMessage(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam) {
    QWidget* fenetre = FenetreDe(hwnd);
    if (!fenetre) return 0;
    // Qt deletes a posted event after delivery. The result 1 only says the window exists, not that
    // the message was handled.
    QCoreApplication::postEvent(fenetre, new EvenementMessage(uMsg, wParam, lParam));
    return 1;
}

qint32 GSubClasser::CallOldProc(qint32 hwnd, qint32 uMsg, qint32& wParam, qint32& lParam) {
    const auto c = Controls.Item(hwnd);
    if (!c) return 0;
    return CallWindowProc(c->OldProc, hwnd, uMsg, wParam, lParam);
}

qint32 GSubClasser::MergeHiLo(const qint16& Hiword, const qint16& loword) {
    // Hiword 1 with loword 2 gives 65538. Hiword -32768 with loword -1 gives -2147483649, below
    // INT32_MIN, so the call throws. The 64-bit sum keeps the check itself from overflowing.
    const qint64 v = qint64(Hiword) * 65536 + qint64(loword);
    if (v < INT32_MIN || v > INT32_MAX)
        throw ErreurKelmor(QStringLiteral("Dépassement de capacité"));
    return qint32(v);
}

void GSubClasser::TrackMouseEvents(qint32 hwnd, bool Activated) {
    const auto c = Controls.Item(hwnd);
    if (!c)
        throw ErreurKelmor(QStringLiteral("Variable objet ou variable de bloc With non définie"));
    c->TrackMouseEvents = Activated;
}

bool GSubClasser::SubClass(qint32 hwnd, qint32 uMsg) const {
    if (!Controls.Item(hwnd)) return false;
    return Messages.Item(uMsg) || Messages.Item(WM_ALL);
}

void GSubClasser::StartSubClassing() {
    if (Controls.Count() == 0) return;
    if (IsSubClassing) StopSubClassing();
    if (Messages.Count() == 0) Messages.Add(WM_ALL);
    auto& m = MSubClasser::instance();
    m.Enregistrer(this);
    m.FaireNoms();
    for (const auto& c : Controls) {
        QWidget* fenetre = FenetreDe(c->hwnd);
        if (!fenetre) continue;
        // Only a window with no hook yet is hooked. A window already hooked by an earlier start
        // keeps this entry's previous OldProc and is shared through the use counter.
        if (fenetre->property(m.nomOldProc().constData()).toInt() == 0)
            c->OldProc = m.Accrocher(fenetre);
        const int compte = fenetre->property(m.nomCompte().constData()).toInt();
        fenetre->setProperty(m.nomCompte().constData(), compte + 1);
    }
    IsSubClassing = true;
}

void GSubClasser::StopSubClassing() {
    IsSubClassing = false;
    auto& m = MSubClasser::instance();
    // Before the first start the property names are empty, so only the unregistering below
    // happens.
    if (!m.nomCompte().isEmpty()) {
        for (const auto& c : Controls) {
            QWidget* fenetre = FenetreDe(c->hwnd);
            if (!fenetre) continue;
            const int compte = fenetre->property(m.nomCompte().constData()).toInt();
            // A window is unhooked only when its counter is already zero; otherwise the counter is
            // just decremented.
            if (compte != 0)
                fenetre->setProperty(m.nomCompte().constData(), compte - 1);
            else if (m.estAccrochee(fenetre))
                m.Decrocher(fenetre);
        }
    }
    m.Retirer(this);
}

qint32 GSubClasser::RaiseMsgEvent(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam,
                                  qint32& MsgBehavior, qint32 OldProc) {
    const auto c = Controls.Item(hwnd);
    if (!c) return 0;
    qint32 RetValue = 0;
    // MsgProc picks which of the five signals carries the message. Handlers receive MsgBehavior
    // and RetValue by reference and may change both.
    switch (c->MsgProc) {
    case MsgProc_1:
        emit Msg1(hwnd, uMsg, wParam, lParam, MsgBehavior, RetValue, OldProc);
        break;
    case MsgProc_2:
        emit Msg2(hwnd, uMsg, wParam, lParam, MsgBehavior, RetValue, OldProc);
        break;
    case MsgProc_3:
        emit Msg3(hwnd, uMsg, wParam, lParam, MsgBehavior, RetValue, OldProc);
        break;
    case MsgProc_4:
        emit Msg4(hwnd, uMsg, wParam, lParam, MsgBehavior, RetValue, OldProc);
        break;
    case MsgProc_5:
        emit Msg5(hwnd, uMsg, wParam, lParam, MsgBehavior, RetValue, OldProc);
        break;
    }
    // Tracking starts only after the handlers have seen the move, and only for windows enabled
    // with TrackMouseEvents.
    if (c->TrackMouseEvents && uMsg == WM_MOUSEMOVE) MSubClasser::instance().SuivreSouris(hwnd);
    return RetValue;
}

GSubClasser& SubClasserGlobal() {
    static auto* s = new GSubClasser;
    return *s;
}
