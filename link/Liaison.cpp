#include "link/Liaison.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "link/Protocole.h"
#include "link/Reception.h"
#include "timing/Programme.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QScopedValueRollback>
#include <exception>
#include <utility>

namespace {
const QString titreReception = QStringLiteral("Réception du décodeur");
// Le temps laissé à la suite d'une transmission du décodeur : ce qui arrive pendant ce temps
// forme un lot, acquitté une fois.
constexpr int RassemblementMs = 50;
} // namespace

Liaison::Liaison(Programme& courses, QObject* parent)
    : QObject(parent), MSComm(this), m_courses(courses) {
    m_rassemblement.setSingleShot(true);
    m_rassemblement.setInterval(RassemblementMs);
    m_rassemblement.setTimerType(Qt::PreciseTimer);
    connect(&MSComm, &PortSerie::OnComm, this, &Liaison::surOnComm);
    connect(&MSComm, &PortSerie::PortPerdu, this, &Liaison::surPortPerdu);
    connect(&m_rassemblement, &QTimer::timeout, this, &Liaison::surFinRassemblement);
    connect(&Horloge, &HorlogeDecodeur::epoqueChangee, this, [this](int64_t epoque) {
        Journal.ecrire(m_courses,
                       EpoqueJournal{QDateTime::fromMSecsSinceEpoch(Horloge.murale()), epoque});
    });
}

void Liaison::setText_Message(const QString& texte) {
    m_texteMessage = texte;
    emit Text_MessageChange(m_texteMessage);
}

void Liaison::proteger(const std::function<void()>& traitement) {
    QString description;
    bool perdu = false;
    try {
        traitement();
        return;
    } catch (const ErreurPortPerdu&) {
        // PortPerdu en fait déjà le message : un débranchement n'en montre qu'un.
        perdu = true;
    } catch (const Erreur& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    // Le lot s'arrête là sans être acquitté ; ce qui n'a pas été offert attend dans le tampon
    // l'arrivée suivante.
    m_rassemblement.stop();
    m_recuDuLot = false;
    const int endommages = std::exchange(m_endommagesDuLot, 0);
    // La boîte est modale : les lots suivants sont traités pendant qu'elle est ouverte ; une
    // même panne n'empile pas une boîte par lot.
    if (!perdu && !m_erreurMontree) {
        m_erreurMontree = true;
        AfficherMessage(titreReception, Boutons::Ok + Boutons::Information,
                        description + QStringLiteral(" !"));
        m_erreurMontree = false;
    }
    if (endommages > 0) SignalerEndommages(endommages);
}

void Liaison::surOnComm() {
    if (MSComm.CommEvent() != EvenementCom::Reception) return;
    offrirLeRecu();
}

void Liaison::surFinRassemblement() {
    // Une découpe interrompue par une boucle imbriquée finit d'abord : le tampon n'a qu'un
    // lecteur à la fois.
    if (m_dansLOffre) {
        m_rassemblement.start();
        return;
    }
    proteger([this] { terminerLot(); });
}

void Liaison::recevoir() {
    if (MSComm.CommEvent() != EvenementCom::Reception) return;
    if (!MSComm.PortOpen()) return;
    // Appelée d'une boucle imbriquée dans une découpe : le minuteur finira le lot après elle.
    if (m_dansLOffre) return;
    // Le lot en cours se termine ici, sans attendre le minuteur.
    m_rassemblement.stop();
    Attendre(RassemblementMs, MSComm, TamponReception);
    terminerLot();
}

void Liaison::offrirLeRecu() {
    if (!MSComm.PortOpen()) return;
    proteger([this] {
        // Lu tout de suite : un terminal raccroché jette ce qui n'a pas été lu.
        const QString arrive = MSComm.Input();
        if (arrive.isEmpty()) return;
        // À la suite de ce qui attendait : un enregistrement coupé entre deux lectures est recollé.
        TamponReception += arrive;
        m_recuDuLot = true;
        if (!m_rassemblement.isActive()) m_rassemblement.start();
        // Le passage est au tableau sans attendre la fin du lot ; la configuration, elle, montre
        // le lot entier. Une découpe en cours (boucle imbriquée) le trouvera dans le tampon.
        if (!versTexteBrut() && !m_dansLOffre) offrirLesComplets();
    });
}

void Liaison::offrirLesComplets() {
    const QScopedValueRollback dansLOffre(m_dansLOffre, true);
    m_endommagesDuLot += OffrirLesComplets(TamponReception, m_courses, &Journal, &Horloge);
}

void Liaison::terminerLot() {
    TamponReception += MSComm.Input();
    const bool recu = std::exchange(m_recuDuLot, false);
    const bool configuration = versTexteBrut();
    // Des courses tiennent le décodeur : ouvrir la configuration pour regarder la ligne ne doit
    // pas leur faire perdre les passages qui arrivent pendant ce temps (acquittés, le décodeur ne
    // les renverrait pas).
    const bool chronometrage = !configuration || m_courses.NbCoursesEnCours() > 0;
    // Un port fermé ou perdu pendant le rassemblement n'a plus rien à acquitter.
    if (!chronometrage && MSComm.PortOpen() && !MSComm.Perdu()) MSComm.Output(Acquittement);
    // Un lot déjà offert au fil des arrivées laisse le tampon vide ; il est acquitté quand même.
    if (TamponReception.isEmpty() && !recu) return;
    if (configuration && !TamponReception.isEmpty()) {
        const QString lot = TamponReception;
        if (!chronometrage) TamponReception.clear();
        setText_Message(MarquerEndommages(lot) + u'\r' + Text_Message());
    }
    if (chronometrage) {
        const QScopedValueRollback dansLOffre(m_dansLOffre, true);
        m_endommagesDuLot +=
            TraiterReception(TamponReception, MSComm, m_courses, &Journal, &Horloge);
    }
    if (const int n = std::exchange(m_endommagesDuLot, 0); n > 0) SignalerEndommages(n);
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
    // Ce que le lot a déjà reçu est traité tout de suite, sans acquittement : rien de ce que le
    // décodeur a livré avant la perte ne se perd.
    if (m_rassemblement.isActive() && !m_dansLOffre) {
        m_rassemblement.stop();
        proteger([this] { terminerLot(); });
    }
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
