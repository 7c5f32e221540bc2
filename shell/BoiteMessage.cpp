#include "shell/BoiteMessage.h"
#include "base/Message.h"
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <algorithm>

bool ChargerTraductionsQt(QTranslator& traduction) {
    // En français quelle que soit la langue du poste : tout le reste du programme l'est.
    return traduction.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void InstallerBoiteMessage() {
    InstallerAfficheur([](const QString& titre, const QString& texte, int boutons) {
        QMessageBox boite(QApplication::activeWindow());
        boite.setWindowTitle(titre);
        QString t = texte;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        boite.setText(t);
        boite.setTextFormat(Qt::PlainText);
        switch (boutons & 0x70) {
        case 16:
            boite.setIcon(QMessageBox::Critical);
            break;
        case 32:
            boite.setIcon(QMessageBox::Question);
            break;
        case 48:
            boite.setIcon(QMessageBox::Warning);
            break;
        case 64:
            boite.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        if ((boutons & 0x0F) == Boutons::OkAnnuler) {
            boite.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            boite.setEscapeButton(QMessageBox::Cancel);
            boite.setDefaultButton(QMessageBox::Ok);
        } else if ((boutons & 0x0F) == Boutons::OuiNon) {
            // Échap répond Non : une question fermée sans réponse ne fait rien.
            boite.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            boite.setEscapeButton(QMessageBox::No);
            boite.setDefaultButton(QMessageBox::Yes);
        } else {
            boite.setStandardButtons(QMessageBox::Ok);
            boite.setDefaultButton(QMessageBox::Ok);
        }
        // La boîte se taille sur son texte : un titre plus long que lui était coupé dans la barre
        // de la fenêtre ("Test de …ort com"). La barre écrit plus gros, avec icône et boutons.
        QFont policeTitre = boite.font();
        policeTitre.setBold(true);
        policeTitre.setPointSizeF(std::max(policeTitre.pointSizeF() * 1.25, 10.0));
        const int largeurTitre = QFontMetrics(policeTitre).horizontalAdvance(titre) + 150;
        if (auto* grille = qobject_cast<QGridLayout*>(boite.layout()))
            grille->addItem(
                new QSpacerItem(largeurTitre, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grille->rowCount(), 0, 1, grille->columnCount());
        switch (boite.exec()) {
        case QMessageBox::Cancel:
            return Reponse::Annuler;
        case QMessageBox::Yes:
            return Reponse::Oui;
        case QMessageBox::No:
            return Reponse::Non;
        default:
            return Reponse::Ok;
        }
    });
}
