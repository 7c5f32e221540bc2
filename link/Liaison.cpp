#include "Liaison.h"
#include "Erreur.h"
#include "Message.h"
#include "Reception.h"
#include <QCoreApplication>
#include <QPointer>
#include <exception>

namespace {
const QString titreReception = QStringLiteral("Réception du décodeur");
}

Liaison::Liaison(QObject* parent) : QObject(parent), MSComm(this) {
    connect(&MSComm, &PortSerie::OnComm, this, &Liaison::surOnComm);
    connect(&MSComm, &PortSerie::PortPerdu, this, &Liaison::surPortPerdu);
}

void Liaison::setText_Message(const QString& texte) {
    m_texteMessage = texte;
    emit Text_MessageChange(m_texteMessage);
}

// Point d'entrée d'un événement : une erreur arrête ce lot, l'opérateur est prévenu, le programme
// continue ; ce qui n'a pas été lu reste dans le tampon pour l'événement suivant.
void Liaison::surOnComm() {
    QString description;
    try {
        MSComm_OnComm(MSComm);
        return;
    } catch (const Erreur& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    // La boîte est modale : les lots suivants sont traités pendant qu'elle est ouverte ; une
    // même panne n'empile pas une boîte par lot.
    if (m_erreurMontree) return;
    m_erreurMontree = true;
    AfficherMessage(titreReception, Boutons::Ok + Boutons::Information,
                    description + QStringLiteral(" !"));
    m_erreurMontree = false;
}

void Liaison::surPortPerdu(const QString& description) {
    AfficherMessage(QStringLiteral("Problème de connexion au périphérique"),
                    Boutons::Ok + Boutons::Information,
                    description + QStringLiteral(" !\rRebranchez le décodeur puis rouvrez le port "
                                                 "dans l'option configuration."));
}

Liaison& liaison() {
    static QPointer<Liaison> instance;
    if (!instance) instance = new Liaison(QCoreApplication::instance());
    return *instance;
}
