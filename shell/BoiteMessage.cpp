#include "shell/BoiteMessage.h"
#include "base/Message.h"
#include <QApplication>
#include <QMessageBox>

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
        } else {
            boite.setStandardButtons(QMessageBox::Ok);
        }
        boite.setDefaultButton(QMessageBox::Ok);
        return boite.exec() == QMessageBox::Cancel ? Reponse::Annuler : Reponse::Ok;
    });
}
