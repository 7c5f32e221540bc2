// La racine de composition : les objets de tout le programme sont créés ici (Composition) et
// détruits ici ; la vraie boîte de message et la fin polie sur signal sont installées ici.
#include "app/Composition.h"
#include "base/Message.h"
#include "racecontrol/ControleCourses.h"
#include "shell/BoiteMessage.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int tuyauFin[2] = {-1, -1};
// La fin a été traitée : si c'était pendant une boîte du démarrage, la boucle principale ne doit
// pas démarrer (exit() ne vaut que pour les boucles qui tournent déjà).
bool finTraitee = false;

// Le signal ne fait qu'écrire un octet : la fin propre se déroule dans la boucle d'événements.
void surSignalFin(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(tuyauFin[0], &c, 1);
}

// Fin demandée poliment (SIGTERM : "Détruire" d'un autre exemplaire, fin de session, arrêt du
// poste ; SIGINT ; SIGHUP) : chaque course en marche est enregistrée, le port fermé, puis le
// programme se termine. Rien n'est perdu.
void InstallerFinPolie(QPointer<Frm_Chronometrage>* chronometrage) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tuyauFin) != 0) return;
    auto* avis = new QSocketNotifier(tuyauFin[1], QSocketNotifier::Read, qApp);
    QObject::connect(avis, &QSocketNotifier::activated, qApp, [avis, chronometrage] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(tuyauFin[1], &c, 1);
        avis->setEnabled(false);
        CadreProgressionMemoire sansFenetre;
        if (*chronometrage)
            controleCourses().SauverEtFermer((*chronometrage)->cadre());
        else
            controleCourses().SauverEtFermer(sansFenetre);
        finTraitee = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = surSignalFin;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

// Mesure du démarrage (bench/demarrages.sh) : avec VIVO_MESURE_DEMARRAGE, le programme écrit le
// temps écoulé jusqu'à la fin de la première peinture de la fenêtre principale, puis se termine
// par la fin polie. La valeur est l'instant du lancement en secondes depuis l'époque (celui de
// $EPOCHREALTIME, pris par le script juste avant de lancer le programme : chargement des
// bibliothèques compris) ; une autre valeur compte depuis l'entrée dans main().
class MesureDemarrage : public QObject {
public:
    explicit MesureDemarrage(const QByteArray& lancement) {
        bool ok = false;
        const double secondes = QString::fromLatin1(lancement).replace(u',', u'.').toDouble(&ok);
        m_debutUs = ok ? static_cast<long long>(secondes * 1e6) : maintenantUs();
    }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_montree) {
            m_montree = true;
            // Après la peinture : la fenêtre est alors tracée à l'écran.
            QTimer::singleShot(0, this, [this] {
                std::printf("Fenêtre principale montrée en %.1f ms\n",
                            double(maintenantUs() - m_debutUs) / 1000.0);
                std::fflush(stdout);
                surSignalFin(0);
            });
        }
        return QObject::eventFilter(objet, e);
    }

private:
    static long long maintenantUs() {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    long long m_debutUs;
    bool m_montree = false;
};

} // namespace

int main(int argc, char** argv) {
    std::optional<MesureDemarrage> mesure;
    if (const QByteArray lancement = qgetenv("VIVO_MESURE_DEMARRAGE"); !lancement.isEmpty())
        mesure.emplace(lancement);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    Composition programmeComplet;
    InstallerBoiteMessage();
    InstallerFinPolie(&programmeComplet.chronometrage());

    int code = 0;
    {
        Frm_Transpondeur principale;
        if (principale.Form_Load() && !finTraitee) {
            if (mesure) principale.installEventFilter(&*mesure);
            principale.show();
            // Publication.ini demande la publication : son adresse, ou pourquoi elle n'est pas là.
            const QString echec = programmeComplet.demarrerPublicationSelonReglages();
            if (!echec.isEmpty())
                AfficherMessage(QStringLiteral("Vivozorozozuv"), Boutons::Ok | Boutons::Exclamation,
                                echec);
            else if (programmeComplet.publication().enService())
                std::fprintf(stderr, "Résultats publiés : %s\n",
                             qUtf8Printable(programmeComplet.publication().adresse()));
            // La première action sur un classeur n'attend pas le démarrage de soffice.
            PrechaufferTableur();
            code = QApplication::exec();
        }
        LibererFenetres();
    }
    return code;
}
