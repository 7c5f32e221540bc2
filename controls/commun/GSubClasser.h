#pragma once
// Sous-classement : les événements Qt des fenêtres listées deviennent des messages numérotés
// (WM_...) et lèvent un des cinq événements Msg1..Msg5 du sous-classeur ; le gestionnaire peut
// fournir un résultat ou avaler le message, sinon le message poursuit vers la fenêtre.
#include "kelmor_export.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <initializer_list>
#include <memory>

class QWidget;

enum MsgBehaviorConstants : qint32 {
    MB_Use_Default_Value = 0,
    MB_Use_My_Value = 1,
    MB_Cancel_Message = 2,
};

enum MsgProcNumber : qint32 {
    MsgProc_1 = 1,
    MsgProc_2 = 2,
    MsgProc_3 = 3,
    MsgProc_4 = 4,
    MsgProc_5 = 5
};

// Les messages que produit la traduction des événements Qt, plus les bornes usuelles.
enum MessageConstants : qint32 {
    WM_ALL = -1,
    WM_NULL = 0,
    WM_DESTROY = 2,
    WM_MOVE = 3,
    WM_SIZE = 5,
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,
    WM_ENABLE = 10,
    WM_PAINT = 15,
    WM_CLOSE = 16,
    WM_SHOWWINDOW = 24,
    WM_NCMOUSEMOVE = 160,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_TIMER = 275,
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_RBUTTONDBLCLK = 518,
    WM_MBUTTONDOWN = 519,
    WM_MBUTTONUP = 520,
    WM_MBUTTONDBLCLK = 521,
    WM_MOUSEWHEEL = 522,
    WM_NCMOUSEHOVER = 672,
    WM_MOUSEHOVER = 673,
    WM_NCMOUSELEAVE = 674,
    WM_MOUSELEAVE = 675,
    WM_USER = 1024,
    WM_APP = 32768,
};

// Poignée 32 bits d'une fenêtre (stable pour la vie du widget) et le chemin inverse.
KELMOR_EXPORT qint32 HwndDe(QWidget* fenetre);
KELMOR_EXPORT QWidget* FenetreDe(qint32 hwnd);

class KELMOR_EXPORT cControl {
public:
    qint32 hwnd = 0;
    MsgProcNumber MsgProc = MsgProc_1;
    qint32 OldProc = 0;
    bool TrackMouseEvents = false;
};

// Objet Qt : la fabrique de la bibliothèque le crée pour un client, comme cControls.
class KELMOR_EXPORT cMessage : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 MsgCode MEMBER MsgCode)
public:
    explicit cMessage(QObject* parent = nullptr) : QObject(parent) {}
    qint32 MsgCode = 0;
};

class KELMOR_EXPORT cControls : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    explicit cControls(QObject* parent = nullptr) : QObject(parent) {}
    std::shared_ptr<cControl> Add(qint32 hwnd, MsgProcNumber MsgProc = MsgProc_1);
    // La dernière entrée de cette fenêtre, ou nullptr.
    std::shared_ptr<cControl> Item(qint32 vntIndexKey) const;
    int Count() const { return int(m_entrees.size()); }
    // Retire l'entrée que rend Item ; une fenêtre absente lève ErreurKelmor.
    void Remove(qint32 vntIndexKey);
    const QList<std::shared_ptr<cControl>>& NewEnum() const { return m_entrees; }
    auto begin() const { return m_entrees.cbegin(); }
    auto end() const { return m_entrees.cend(); }

private:
    QList<std::shared_ptr<cControl>> m_entrees;
};

class KELMOR_EXPORT cMessages {
public:
    // Ajoute chaque numéro dans l'ordre ; rend le cMessage du dernier.
    std::shared_ptr<cMessage> Add(std::initializer_list<qint32> MsgCode);
    std::shared_ptr<cMessage> Add(qint32 MsgCode) { return Add({MsgCode}); }
    // Le cMessage du numéro, ou nullptr (une recherche manquée n'est pas une erreur).
    std::shared_ptr<cMessage> Item(qint32 Index) const;
    int Count() const { return int(m_entrees.size()); }
    // Un numéro absent lève ErreurKelmor.
    void Remove(qint32 Index);
    QList<std::shared_ptr<cMessage>> NewEnum() const;

private:
    void AjouterUn(qint32 code);
    // clé "<numéro>#MSG#" -> message, dans l'ordre d'ajout
    QList<QPair<QString, std::shared_ptr<cMessage>>> m_entrees;
};

class KELMOR_EXPORT GSubClasser : public QObject {
    Q_OBJECT
public:
    explicit GSubClasser(QObject* parent = nullptr);
    ~GSubClasser() override;

    bool IsSubClassing = false;
    cMessages Messages;
    cControls Controls;
    QString KeyRnd;

    // Passe le message à la procédure donnée (la gestion propre de la fenêtre, hors filtres).
    qint32 CallWindowProc(qint32 lpPrevWndFunc, qint32 hwnd, qint32 uMsg, qint32 wParam,
                          qint32 lParam);
    qint32 SendMessage(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam);
    qint32 PostMessage(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam);
    qint32 CallOldProc(qint32 hwnd, qint32 uMsg, qint32& wParam, qint32& lParam);

    static qint16 loword(const qint32& DWord) { return qint16(quint32(DWord) & 0xFFFF); }
    static qint16 Hiword(const qint32& DWord) { return qint16((quint32(DWord) >> 16) & 0xFFFF); }
    // Hiword x 65536 + loword ; un dépassement lève ErreurKelmor "Dépassement de capacité".
    static qint32 MergeHiLo(const qint16& Hiword, const qint16& loword);

    // Fenêtre non listée : ErreurKelmor.
    void TrackMouseEvents(qint32 hwnd, bool Activated);
    bool SubClass(qint32 hwnd, qint32 uMsg) const;
    void StartSubClassing();
    void StopSubClassing();

signals:
    void Msg1(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam, qint32& MsgBehavior,
              qint32& RetValue, qint32 OldProc);
    void Msg2(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam, qint32& MsgBehavior,
              qint32& RetValue, qint32 OldProc);
    void Msg3(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam, qint32& MsgBehavior,
              qint32& RetValue, qint32 OldProc);
    void Msg4(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam, qint32& MsgBehavior,
              qint32& RetValue, qint32 OldProc);
    void Msg5(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam, qint32& MsgBehavior,
              qint32& RetValue, qint32 OldProc);

private:
    friend class MSubClasser;
    qint32 RaiseMsgEvent(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam,
                         qint32& MsgBehavior, qint32 OldProc);
};

// L'instance globale par défaut.
KELMOR_EXPORT GSubClasser& SubClasserGlobal();
