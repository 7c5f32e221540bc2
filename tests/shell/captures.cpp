// Captures de la fenêtre principale et de la fenêtre de configuration pour la documentation :
//   xvfb-run -a build/bin/captures_shell docs/shell
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "shell/Frm_Configuration.h"
#include "shell/Frm_Transpondeur.h"
#include "timing/Programme.h"
#include "tools/simulateur/Simulateur.h"
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    // Les fenêtres sont dessinées en twips pour une police de 8 points.
    QFont police = QApplication::font();
    police.setPointSize(8);
    QApplication::setFont(police);
    const QString sortie = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(sortie);

    // Un décodeur simulé au bout de Com1 : le démarrage se passe sans message.
    QTemporaryDir dossier;
    DefinirDossierProgramme(dossier.path());
    QDir(dossier.path()).mkpath(QStringLiteral("ports"));
    SimulateurDecodeur decodeur;
    decodeur.lier(dossier.filePath(QStringLiteral("ports/com1")));
    InstallerAfficheur([](const QString& titre, const QString& texte, int) {
        std::fprintf(stderr, "%s : %s\n", qPrintable(titre), qPrintable(texte));
        return 1;
    });

    Frm_Transpondeur principale;
    if (!principale.Form_Load()) return 1;
    programme().CheminClasseur[1] = QStringLiteral("/courses/epreuve1.xls");
    principale.show();
    QApplication::processEvents();
    principale.Form_Activate();
    QApplication::processEvents();
    principale.grab().save(sortie + QStringLiteral("/fenetre_principale.png"));

    Frm_Configuration configuration(&principale);
    configuration.show();
    // Une date fixe : celle de l'exécutable changerait la capture à chaque construction.
    configuration.L_DaVersion->setText(
        QLocale::system().toString(QDate(2026, 1, 5), QLocale::ShortFormat) +
        QStringLiteral(" 09:30:00"));
    QApplication::processEvents();
    liaison().setText_Message(QStringLiteral("<STA 000256 00:00'42\"000 01 01 1 1557>\r\n\r"
                                             "<STA 000255 00:00'31\"957 01 01 1 1555>\r\n"));
    QApplication::processEvents();
    configuration.grab().save(sortie + QStringLiteral("/configuration.png"));
    return 0;
}
