#pragma once
// L'état de la liaison avec le décodeur, au niveau du programme : le port série de la fenêtre
// principale, le tampon de réception et le texte brut montré par la fenêtre de configuration.
#include "PortSerie.h"
#include <QObject>
#include <QString>

class Liaison : public QObject {
    Q_OBJECT
public:
    explicit Liaison(QObject* parent = nullptr);

    // Le port du décodeur ; sa réception déclenche MSComm_OnComm.
    PortSerie MSComm;
    // Ce qui a été reçu et pas encore utilisé (un enregistrement coupé attend la suite).
    QString TamponReception;

    // Texte brut reçu pendant que la fenêtre de configuration est active, le plus récent en haut.
    const QString& Text_Message() const { return m_texteMessage; }
    void setText_Message(const QString& texte);

signals:
    void Text_MessageChange(const QString& texte);

private:
    void surOnComm();
    void surPortPerdu(const QString& description);

    QString m_texteMessage;
    bool m_erreurMontree = false;
};

// L'instance du programme (créée au premier appel, détruite avec l'application).
Liaison& liaison();
