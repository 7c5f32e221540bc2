#pragma once
// Un dossier de programme neuf pour chaque test : Setup.ini et ports/ y vivent.
#include "base/Parametres.h"
#include "timing/Programme.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DossierEssai {
public:
    DossierEssai() {
        DefinirDossierProgramme(dossier.path());
        QDir(dossier.path()).mkpath(QStringLiteral("ports"));
        parametres() = Parametres{};
        ReinitialiserProgramme();
    }
    ~DossierEssai() { DefinirDossierProgramme(QString()); }
    QString chemin(const QString& nom) const { return dossier.filePath(nom); }
    QString port(int n) const { return dossier.filePath(QStringLiteral("ports/com%1").arg(n)); }
    // Un port dont le périphérique n'existe pas, quel que soit le poste (lien dans le vide).
    void portAbsent(int n) const {
        QFile::link(dossier.filePath(QStringLiteral("absent/tty%1").arg(n)), port(n));
    }
    // Le fichier tel quel : lignes terminées par CR LF.
    void ecrireSetup(const QStringList& lignes) const {
        QFile f(chemin(QStringLiteral("Setup.ini")));
        f.open(QIODevice::WriteOnly);
        for (const QString& l : lignes)
            f.write(VersWindows1252(l) + "\r\n");
    }
    QByteArray lireSetup() const {
        QFile f(chemin(QStringLiteral("Setup.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dossier;
};
