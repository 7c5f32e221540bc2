// Setup.ini quelconque : lecture, écriture, relecture. Propriété : ce qui a été lu se réécrit et
// se relit à l'identique (au-delà de 25 caractères, la valeur est coupée à l'écriture), et une
// deuxième écriture ne change plus rien.
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "fuzz/Entree.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>

namespace {

QTemporaryDir* dossier = nullptr;

using Champs = std::array<QString, 12>;

Champs Lire() {
    LireSetup();
    const Parametres& p = parametres();
    return {p.Port,      p.Vitesse,    p.Parite,     p.BitsDonnees, p.StopBit,  p.MMLecture,
            p.SSLecture, p.MMClasseur, p.SSClasseur, p.MMEnregt,    p.SSEnregt, p.VitesseMoyenne};
}

void Ecrire(const QByteArray& octets) {
    QFile f(dossier->filePath(QStringLiteral("Setup.ini")));
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallerAfficheur([](const QString&, const QString&, int) { return 1; });
    static Parametres reglages;
    InstallerParametres(&reglages);
    // En mémoire quand on peut : l'écriture sûre du fichier se synchronise avec le disque.
    dossier = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                  ? new QTemporaryDir(QStringLiteral("/dev/shm/vivo-fuzz-XXXXXX"))
                  : new QTemporaryDir;
    if (!dossier->isValid()) std::abort();
    DefinirDossierProgramme(dossier->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    Ecrire(QByteArray(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille)));
    Champs lu;
    try {
        lu = Lire();
    } catch (const Erreur&) {
        return 0;
    }
    if (!EcrireSetup()) Echec("écriture refusée");
    const Champs relu = Lire();
    for (size_t i = 0; i < lu.size(); ++i)
        if (lu[i].size() <= 25 && relu[i] != lu[i])
            Echec("valeur relue différente :", lu[i] + QStringLiteral(" -> ") + relu[i]);
    if (!EcrireSetup()) Echec("écriture refusée");
    if (Lire() != relu) Echec("deuxième écriture différente");
    return 0;
}
