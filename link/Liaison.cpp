#include "link/Liaison.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "link/Protocole.h"
#include "link/Reception.h"
#include "timing/Programme.h"
#include <QCoreApplication>
#include <QPointer>
#include <exception>
#include <utility>

namespace {
const QString titreReception = QStringLiteral("Réception du décodeur");
}

Liaison::Liaison(Programme& courses, QObject* parent)
    : QObject(parent), MSComm(this), m_courses(courses) {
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
        recevoir();
        return;
    } catch (const ErreurPortPerdu&) {
        // PortPerdu en fait déjà le message : un débranchement n'en montre qu'un.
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

void Liaison::recevoir() {
    if (MSComm.CommEvent() != EvenementCom::Reception) return;
    if (!MSComm.PortOpen()) return;
    // À la suite de ce qui attendait : un enregistrement coupé entre deux réceptions est recollé.
    Attendre(50, MSComm, TamponReception);
    TamponReception += MSComm.Input();
    const bool configuration = versTexteBrut();
    // Des courses tiennent le décodeur : ouvrir la configuration pour regarder la ligne ne doit
    // pas leur faire perdre les passages qui arrivent pendant ce temps (acquittés, le décodeur ne
    // les renverrait pas).
    const bool chronometrage = !configuration || m_courses.NbCoursesEnCours() > 0;
    if (!chronometrage && !MSComm.Perdu()) MSComm.Output(Acquittement);
    if (TamponReception.isEmpty()) return;
    if (configuration) {
        const QString lot = TamponReception;
        if (!chronometrage) TamponReception.clear();
        setText_Message(MarquerEndommages(lot) + u'\r' + Text_Message());
    }
    if (chronometrage) {
        const int endommages = TraiterReception(TamponReception, MSComm, m_courses, &Journal);
        if (endommages > 0) SignalerEndommages(endommages);
    }
}

void Liaison::SignalerEndommages(int nombre) {
    m_endommagesEnAttente += nombre;
    if (m_avisEndommages) return;
    m_avisEndommages = true;
    while (m_endommagesEnAttente > 0) {
        const int n = std::exchange(m_endommagesEnAttente, 0);
        const QString texte =
            n == 1 ? QStringLiteral("Un enregistrement endommagé (somme de contrôle fausse) a été "
                                    "mis de côté : ce passage n'est pas chronométré. Vérifiez le "
                                    "câble du décodeur !")
                   : QStringLiteral("%1 enregistrements endommagés (somme de contrôle fausse) ont "
                                    "été mis de côté : ces passages ne sont pas chronométrés. "
                                    "Vérifiez le câble du décodeur !")
                         .arg(n);
        AfficherMessage(titreReception, Boutons::Ok + Boutons::Information, texte);
    }
    m_avisEndommages = false;
}

void Liaison::surPortPerdu(const QString& description) {
    SignalerProblemeConnexion(description, QStringLiteral("Rebranchez le décodeur puis rouvrez le "
                                                          "port dans l'option configuration."));
}

namespace {
QPointer<Liaison>& installee() {
    static QPointer<Liaison> l;
    return l;
}
} // namespace

Liaison& liaison() {
    // Une composition qui l'aurait oubliée tournerait sans bruit sur une liaison à elle.
    if (!installee()) qFatal("La liaison du programme n'est pas installée (InstallerLiaison)");
    return *installee();
}

Liaison* InstallerLiaison(Liaison* l) {
    Liaison* avant = installee();
    installee() = l;
    return avant;
}
