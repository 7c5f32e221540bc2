// La racine de composition : les objets de tout le programme sont créés ici (Composition) et
// détruits ici ; la vraie boîte de message et la fin polie sur signal sont installées ici.
#include "app/Composition.h"
#include "base/Message.h"
#include "racecontrol/Operations.h"
#include "shell/BoiteMessage.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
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
            SauverEtFermer((*chronometrage)->cadre());
        else
            SauverEtFermer(sansFenetre);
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    Composition programmeComplet;
    InstallerBoiteMessage();
    InstallerFinPolie(&programmeComplet.chronometrage());

    int code = 0;
    {
        Frm_Transpondeur principale;
        if (principale.Form_Load() && !finTraitee) {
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
