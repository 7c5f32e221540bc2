// Sous-classeur : messages, comportements, démarrages et arrêts, mots et couleurs.
#include "Outils.h"
#include "controls/commun/ErreurKelmor.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/MAPI.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Fenêtre qui note ce que sa propre gestion reçoit (l'« ancienne procédure »).
class Temoin : public QWidget {
public:
    // These counters are raised only by the window's own handlers, so they show whether a message
    // reached the window after the subclasser.
    int appuis = 0;
    int mouvements = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++appuis; }
    void mouseMoveEvent(QMouseEvent*) override { ++mouvements; }
};

// One Msg1 delivery: the message code, its two parameters and the old procedure value passed
// along.
struct Recu {
    qint32 uMsg;
    qint32 wParam;
    qint32 lParam;
    qint32 oldProc;
};

// Branche Msg1 et note les messages ; le gestionnaire peut fixer comportement et résultat.
struct Ecouteur {
    QList<Recu> recus;
    // -1 leaves the behaviour argument as the subclasser set it; any other value replaces it.
    qint32 comportement = -1;
    qint32 resultat = 0;
    void brancher(GSubClasser& s) {
        QObject::connect(
            &s, &GSubClasser::Msg1,
            [this](qint32, qint32 m, qint32 w, qint32 l, qint32& b, qint32& r, qint32 o) {
                recus.append({m, w, l, o});
                if (comportement >= 0) b = comportement;
                r = resultat;
            });
    }
    QList<qint32> messages() const {
        QList<qint32> l;
        for (const auto& r : recus)
            l << r.uMsg;
        return l;
    }
};

// Lists the codes in the collection's enumeration order.
QList<qint32> Codes(const cMessages& m) {
    QList<qint32> l;
    for (const auto& e : m.NewEnum())
        l << e->MsgCode;
    return l;
}

using Outils::Accrochee;
using Outils::Compte;

} // namespace

TEST(SousClasseur, ListeVideLeveMsg1PourChaqueMessage) {
    Temoin w;
    GSubClasser s;
    Ecouteur e;
    e.brancher(s);
    // HwndDe gives the handle value that Controls and SendMessage use as the window's key.
    s.Controls.Add(HwndDe(&w));
    s.StartSubClassing();
    EXPECT_TRUE(s.IsSubClassing);
    // With no message listed, starting adds WM_ALL, which makes every message raise Msg1.
    EXPECT_EQ(Codes(s.Messages), QList<qint32>({WM_ALL}));

    // MergeHiLo(3, 4) puts 3 in the high word, giving 3 × 65536 + 4.
    s.SendMessage(HwndDe(&w), WM_LBUTTONDOWN, 1, GSubClasser::MergeHiLo(3, 4));
    s.SendMessage(HwndDe(&w), WM_USER + 7, 11, 22);
    QMouseEvent mouvement(QEvent::MouseMove, QPointF(5, 6), QPointF(5, 6), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    // A real Qt mouse move becomes WM_MOUSEMOVE with y in the high word: 6 × 65536 + 5.
    QCoreApplication::sendEvent(&w, &mouvement);
    EXPECT_EQ(e.messages(), QList<qint32>({WM_LBUTTONDOWN, WM_USER + 7, WM_MOUSEMOVE}));
    EXPECT_EQ(e.recus[0].lParam, 3 * 65536 + 4);
    EXPECT_EQ(e.recus[1].wParam, 11);
    EXPECT_EQ(e.recus[2].lParam, 6 * 65536 + 5);
    // Once the window is hooked, the old procedure passed to the handler is nonzero.
    EXPECT_NE(e.recus[0].oldProc, 0);
    // Comportement par défaut : la fenêtre voit ensuite le message.
    EXPECT_EQ(w.appuis, 1);
    EXPECT_EQ(w.mouvements, 1);
}

TEST(SousClasseur, SansFenetreRienNeDemarre) {
    GSubClasser s;
    // With no window in Controls nothing is hooked, IsSubClassing stays false and WM_ALL is not
    // added.
    s.StartSubClassing();
    EXPECT_FALSE(s.IsSubClassing);
    EXPECT_EQ(s.Messages.Count(), 0);
}

TEST(SousClasseur, ListeDeMessages) {
    cMessages m;
    // Adding WM_MOUSEHOVER also inserts WM_MOUSEMOVE before it.
    m.Add(WM_MOUSEHOVER);
    EXPECT_EQ(Codes(m), QList<qint32>({WM_MOUSEMOVE, WM_MOUSEHOVER}));
    m.Add(WM_MOUSEMOVE);
    EXPECT_EQ(Codes(m), QList<qint32>({WM_MOUSEHOVER, WM_MOUSEMOVE})); // un seul 512, remis au bout
    // From a list, duplicates collapse, WM_NCMOUSELEAVE brings WM_NCMOUSEMOVE in before it, and
    // the entry for the last code is returned.
    auto dernier = m.Add({WM_NCMOUSELEAVE, WM_KILLFOCUS, WM_KILLFOCUS});
    EXPECT_EQ(dernier->MsgCode, WM_KILLFOCUS);
    EXPECT_EQ(Codes(m), QList<qint32>({WM_MOUSEHOVER, WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_NCMOUSELEAVE,
                                       WM_KILLFOCUS}));
    // Item returns null for an absent code, while Remove throws.
    EXPECT_EQ(m.Item(999), nullptr);
    EXPECT_THROW(m.Remove(999), ErreurKelmor);
    m.Remove(WM_NCMOUSEMOVE);
    EXPECT_EQ(m.Count(), 4);
}

TEST(SousClasseur, ListeDeFenetres) {
    cControls c;
    auto a = c.Add(10);
    // The same window may be added twice; the second entry uses MsgProc_3.
    auto b = c.Add(10, MsgProc_3);
    c.Add(20);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(10), b); // la dernière de la fenêtre
    EXPECT_EQ(c.Item(30), nullptr);
    // Remove takes away the latest entry for the window, so the earlier entry, a, is found again.
    c.Remove(10);
    EXPECT_EQ(c.Item(10), a);
    EXPECT_THROW(c.Remove(30), ErreurKelmor);
}

TEST(SousClasseur, ComportementsUnEtDeux) {
    Temoin w;
    GSubClasser s;
    Ecouteur e;
    e.brancher(s);
    s.Controls.Add(HwndDe(&w));
    s.Messages.Add(WM_LBUTTONDOWN);
    s.StartSubClassing();
    const qint32 h = HwndDe(&w);

    struct Cas {
        qint32 comportement;
        qint32 attendu;
        int appuisVus;
    };
    // The handler always sets the result to 42: cancel returns 0 and the window gets nothing, "use
    // my value" returns 42 and the window gets nothing, and default lets the window handle the
    // message.
    for (const Cas c : {Cas{MB_Cancel_Message, 0, 0}, Cas{MB_Use_My_Value, 42, 0},
                        Cas{MB_Use_Default_Value, 0, 1}}) {
        w.appuis = 0;
        e.comportement = c.comportement;
        e.resultat = 42;
        w.appuis = 0;
        const qint32 r = s.SendMessage(h, WM_LBUTTONDOWN, 1, 0);
        // In the default case the return value comes from the window's own handling, so it is not
        // checked.
        if (c.comportement != MB_Use_Default_Value) {
            EXPECT_EQ(r, c.attendu);
        }
        EXPECT_EQ(w.appuis, c.appuisVus) << "comportement " << c.comportement;
    }
    // Un vrai appui de souris avalé par le comportement 2 n'atteint pas la fenêtre.
    w.appuis = 0;
    e.comportement = MB_Cancel_Message;
    w.resize(50, 50);
    w.show();
    // Real mouse events take the same route as SendMessage: when the message is cancelled, the
    // press never reaches mousePressEvent.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.appuis, 0);
    // Un message non listé passe sans événement.
    e.recus.clear();
    // WM_MOUSEMOVE is not listed here, and only listed messages raise Msg1.
    QTest::mouseMove(&w, QPoint(7, 7));
    EXPECT_TRUE(e.recus.isEmpty());
}

TEST(SousClasseur, LeDernierGestionnaireDecide) {
    Temoin w;
    GSubClasser s1, s2;
    Ecouteur e1, e2;
    e1.brancher(s1);
    e2.brancher(s2);
    for (GSubClasser* s : {&s1, &s2}) {
        s->Controls.Add(HwndDe(&w));
        s->StartSubClassing();
    }
    // Both subclassers hook the same window, so its count goes to 2.
    EXPECT_NE(s1.Controls.Item(HwndDe(&w))->OldProc, 0);
    EXPECT_EQ(s2.Controls.Item(HwndDe(&w))->OldProc, 0); // déjà accrochée par s1
    EXPECT_EQ(Compte(&w), 2);
    e1.comportement = MB_Cancel_Message;
    e2.comportement = MB_Use_My_Value;
    e2.resultat = 7;
    // Each handler sees the message once; the result is e2's value, 7, and the window is not
    // reached, even though e1 asked to cancel.
    EXPECT_EQ(s1.SendMessage(HwndDe(&w), WM_LBUTTONDOWN, 0, 0), 7);
    EXPECT_EQ(e1.recus.size(), 1);
    EXPECT_EQ(e2.recus.size(), 1);
    EXPECT_EQ(w.appuis, 0);
}

TEST(SousClasseur, DemarrerArreterCompte) {
    Temoin w;
    auto s = std::make_unique<GSubClasser>();
    Ecouteur e;
    e.brancher(*s);
    s->Controls.Add(HwndDe(&w));
    s->StartSubClassing();
    // Kept to check later that a restart does not hook the window a second time.
    const qint32 procedure = s->Controls.Item(HwndDe(&w))->OldProc;
    EXPECT_EQ(Compte(&w), 1);
    s->SendMessage(HwndDe(&w), WM_USER, 0, 0);
    EXPECT_EQ(e.recus.size(), 1); // démarré : inscrit, il reçoit
    s->StopSubClassing();
    EXPECT_EQ(Compte(&w), 0);
    EXPECT_TRUE(Accrochee(&w)); // arrêtée une fois : reste accrochée
    s->SendMessage(HwndDe(&w), WM_USER, 0, 0);
    EXPECT_EQ(e.recus.size(), 1); // arrêté : retiré de l'inscription, plus rien
    s->StartSubClassing();
    EXPECT_EQ(Compte(&w), 1);
    EXPECT_EQ(s->Controls.Item(HwndDe(&w))->OldProc, procedure); // accrochée une seule fois
    s->StartSubClassing();                                       // redémarrer arrête d'abord
    EXPECT_EQ(Compte(&w), 1);
    s->StopSubClassing();
    s.reset(); // la libération arrête encore : la fenêtre est rendue
    EXPECT_FALSE(Accrochee(&w));
    // Once the last subclasser is gone, the count property is removed as well.
    EXPECT_FALSE(Outils::ProprieteFenetre(&w, "SUBCOUNT-").isValid());
    e.recus.clear();
    GSubClasser autre;
    EXPECT_EQ(autre.SendMessage(HwndDe(&w), WM_LBUTTONDOWN, 0, 0), 1); // reçu par la fenêtre seule
    EXPECT_TRUE(e.recus.isEmpty());
}

TEST(SousClasseur, NomsDesProprietes) {
    Temoin w;
    GSubClasser s;
    s.Controls.Add(HwndDe(&w));
    s.StartSubClassing();
    QString ancien, compte;
    // The hook state lives in dynamic properties on the window, named with a prefix and three
    // groups of digits.
    for (const QByteArray& nom : w.dynamicPropertyNames()) {
        if (nom.startsWith("OLDPROC-")) ancien = QString::fromLatin1(nom);
        if (nom.startsWith("SUBCOUNT-")) compte = QString::fromLatin1(nom);
    }
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^OLDPROC-\\d+-\\d+-\\d+$")).match(ancien).hasMatch())
        << ancien.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^SUBCOUNT-\\d+-\\d+-\\d+$")).match(compte).hasMatch())
        << compte.toStdString();
    // KeyRnd has three dash-separated parts, like the suffix of the property names, and a new
    // instance gets a different value.
    EXPECT_EQ(s.KeyRnd.split(QLatin1Char('-')).size(), 3);
    EXPECT_NE(GSubClasser().KeyRnd, s.KeyRnd);
}

TEST(SousClasseur, SuiviDuSurvolEtDeLaSortie) {
    Temoin w;
    w.resize(60, 40);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    GSubClasser s;
    Ecouteur e;
    e.brancher(s);
    const qint32 h = HwndDe(&w);
    EXPECT_THROW(s.TrackMouseEvents(h, true), ErreurKelmor); // fenêtre pas encore ajoutée
    s.Controls.Add(h);
    // Adding WM_MOUSEHOVER also lists WM_MOUSEMOVE, which is why the first message recorded is a
    // move.
    s.Messages.Add({WM_MOUSEHOVER, WM_MOUSELEAVE});
    s.StartSubClassing();
    s.TrackMouseEvents(h, true);
    // Deux points : Qt ignore un mouvement vers la position où le pointeur est déjà.
    QTest::mouseMove(&w, QPoint(10, 10));
    QTest::mouseMove(&w, QPoint(12, 11));
    // The hover message arrives later, so the test polls for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.messages().contains(WM_MOUSEHOVER); }, 1000));
    QEvent sortie(QEvent::Leave);
    // A Qt Leave event becomes WM_MOUSELEAVE while tracking is on.
    QCoreApplication::sendEvent(&w, &sortie);
    EXPECT_EQ(e.messages().last(), WM_MOUSELEAVE);
    EXPECT_EQ(e.messages().first(), WM_MOUSEMOVE);
    // Sans demande de suivi, pas de sortie.
    const auto n = e.recus.size();
    // The first leave used up the tracking request, so this second Leave raises nothing.
    QCoreApplication::sendEvent(&w, &sortie);
    EXPECT_EQ(e.recus.size(), n);
}

TEST(SousClasseur, AncienneProcedure) {
    Temoin w;
    GSubClasser s;
    qint32 wp = 1, lp = 0;
    // Before the window is hooked, 0 comes back and the window's handler is not called.
    EXPECT_EQ(s.CallOldProc(HwndDe(&w), WM_LBUTTONDOWN, wp, lp), 0); // non listée
    EXPECT_EQ(w.appuis, 0);
    s.Controls.Add(HwndDe(&w));
    s.StartSubClassing();
    // Once the window is hooked, the old procedure is the window's own handling: it returns 1 here
    // and counts one press.
    EXPECT_EQ(s.CallOldProc(HwndDe(&w), WM_LBUTTONDOWN, wp, lp), 1);
    EXPECT_EQ(w.appuis, 1);
}

TEST(Mots, HautBasEtFusion) {
    // 131071 is 0x1FFFF, so the high word is 1 and the low word 0xFFFF reads as signed −1.
    EXPECT_EQ(GSubClasser::Hiword(131071), 1);
    EXPECT_EQ(GSubClasser::loword(131071), -1);
    // MergeHiLo computes hi × 65536 + lo with a signed lo: 65536 − 1 = 65535, and −65536 − 1 =
    // −65537.
    EXPECT_EQ(GSubClasser::MergeHiLo(1, -1), 65535);
    EXPECT_EQ(GSubClasser::MergeHiLo(-1, -1), -65537);
    EXPECT_EQ(GSubClasser::MergeHiLo(32767, 32767), 2147450879);
    // −32768 × 65536 is exactly INT32_MIN; adding −1 would go below it, so that case throws.
    EXPECT_EQ(GSubClasser::MergeHiLo(-32768, 0), INT32_MIN);
    EXPECT_THROW(GSubClasser::MergeHiLo(-32768, -1), ErreurKelmor);
}

TEST(Couleurs, AdjustColor) {
    const quint32 c = MAPI::RGB(250, 10, 0);
    struct Cas {
        double quantite;
        int mode;
        int r, g, b;
    };
    // Mode 0 adds the amount to each channel and clamps to 0..255: 250+48 → 255, 10+48 = 58, 0+48
    // = 48, and with −32 the 10 drops to 0. The mode 1 case fits c + (255 − c) × 51 / 255: 250 →
    // 251, 10 → 59, 0 → 51. Mode 2 multiplies: ×0.5 gives 125, 5, 0 and ×2 gives 500 → 255, 20, 0.
    // Mode 7 leaves the colour unchanged.
    for (const Cas k : {Cas{48, 0, 255, 58, 48}, Cas{-32, 0, 218, 0, 0}, Cas{0, 0, 250, 10, 0},
                        Cas{51, 1, 251, 59, 51}, Cas{0.5, 2, 125, 5, 0}, Cas{2, 2, 255, 20, 0},
                        Cas{10, 7, 250, 10, 0}}) {
        int r, g, b;
        MAPI::SplitRGB(MAPI::AdjustColor(c, k.quantite, k.mode), r, g, b);
        EXPECT_EQ(QList<int>({r, g, b}), QList<int>({k.r, k.g, k.b}))
            << "quantite " << k.quantite << " mode " << k.mode;
    }
}

TEST(Couleurs, CouleursSystemeDeLaPalette) {
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    // System colour 15 resolves to the palette's button colour, and an ordinary colour passes
    // through SysColorToRGB unchanged.
    EXPECT_EQ(MAPI::SysColorToRGB(MAPI::CouleurSysteme(15)), MAPI::DepuisQColor(face));
    EXPECT_EQ(MAPI::SysColorToRGB(0x123456), 0x123456u);
    int r, g, b;
    MAPI::SplitRGB(MAPI::RGB(1, 2, 3), r, g, b);
    EXPECT_EQ(QList<int>({r, g, b}), QList<int>({1, 2, 3}));
}

TEST(SousClasseur, TraductionDesEvenementsQt) {
    Temoin w;
    w.setFocusPolicy(Qt::StrongFocus);
    w.resize(60, 40);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    GSubClasser s;
    Ecouteur e;
    e.brancher(s);
    s.Controls.Add(HwndDe(&w));
    s.StartSubClassing();

    // Returns the most recent delivery of a code, or an entry with code -99 when none was
    // recorded.
    auto dernier = [&](qint32 code) {
        for (qsizetype i = e.recus.size() - 1; i >= 0; --i)
            if (e.recus[i].uMsg == code) return e.recus[i];
        return Recu{-99, 0, 0, 0};
    };
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(dernier(WM_LBUTTONDOWN).lParam, 9 * 65536 + 7);
    // Bit 1 of wParam is set while the left button is down.
    EXPECT_EQ(dernier(WM_LBUTTONDOWN).wParam & 1, 1);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(7, 9));
    EXPECT_EQ(dernier(WM_LBUTTONUP).lParam, 9 * 65536 + 7);
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(dernier(WM_RBUTTONUP).uMsg, WM_RBUTTONUP);
    e.recus.clear();
    // Le double clic compte comme un second appui.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(e.messages().count(WM_LBUTTONDOWN), 2);
    EXPECT_FALSE(e.messages().contains(WM_LBUTTONDBLCLK));
    QTest::keyClick(&w, Qt::Key_A);
    // The key code for A arrives as 65 in wParam on both press and release.
    EXPECT_EQ(dernier(WM_KEYDOWN).wParam, 65);
    EXPECT_EQ(dernier(WM_KEYUP).wParam, 65);
    const int minuterie = w.startTimer(1);
    // A timer event carries the timer id in wParam.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dernier(WM_TIMER).wParam == minuterie; }, 1000));
    w.killTimer(minuterie);
    w.clearFocus();
    EXPECT_EQ(dernier(WM_KILLFOCUS).uMsg, WM_KILLFOCUS);
    w.resize(70, 45);
    // WM_SIZE carries the height in the high word and the width in the low word: 45 × 65536 + 70.
    EXPECT_EQ(dernier(WM_SIZE).lParam, 45 * 65536 + 70);
}

TEST(SousClasseur, EvenementChoisiParLaFenetre) {
    Temoin a, b;
    GSubClasser s;
    QList<int> leves;
    // Each lambda records which signal fired, which shows whether Msg1, Msg3 or Msg5 was raised
    // for a window.
    auto noter = [&leves](int n) {
        return
            [&leves, n](qint32, qint32, qint32, qint32, qint32&, qint32&, qint32) { leves << n; };
    };
    QObject::connect(&s, &GSubClasser::Msg1, noter(1));
    QObject::connect(&s, &GSubClasser::Msg3, noter(3));
    QObject::connect(&s, &GSubClasser::Msg5, noter(5));
    // The procedure given to Add picks the signal: MsgProc_3 raises Msg3 and MsgProc_5 raises
    // Msg5, and Msg1 is not raised for these windows.
    s.Controls.Add(HwndDe(&a), MsgProc_3);
    s.Controls.Add(HwndDe(&b), MsgProc_5);
    s.Messages.Add(WM_USER);
    s.StartSubClassing();
    s.SendMessage(HwndDe(&a), WM_USER, 0, 0);
    s.SendMessage(HwndDe(&b), WM_USER, 0, 0);
    EXPECT_EQ(leves, QList<int>({3, 5}));
    // Un message posté passe par la même route, plus tard.
    EXPECT_EQ(s.PostMessage(HwndDe(&a), WM_USER, 0, 0), 1);
    EXPECT_EQ(leves.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(leves, QList<int>({3, 5, 3}));
}
