#include "base/Parametres.h"
#include "base/Erreur.h"
#include "base/ErreurSysteme.h"
#include "base/Message.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {

QString& dossierImpose() {
    static QString d;
    return d;
}

struct Ligne {
    QString Parametres::*champ;
    const char16_t* commentaire;
};

const std::array<Ligne, 12> lignes = {{
    {&Parametres::Port, u" */Port de communication"},
    {&Parametres::Vitesse, u" */Vitesse"},
    {&Parametres::Parite, u" */Parité"},
    {&Parametres::BitsDonnees, u" */Bits de données"},
    {&Parametres::StopBit, u" */Stop Bit"},
    {&Parametres::MMLecture, u" */Classement passage MM"},
    {&Parametres::SSLecture, u" */Classement passage SS"},
    {&Parametres::MMClasseur, u" */Classement provisoire MM"},
    {&Parametres::SSClasseur, u" */Classement provisoire SS"},
    {&Parametres::MMEnregt, u" */ Enregitrement MM"},
    {&Parametres::SSEnregt, u" */Enregitrement SS"},
    {&Parametres::VitesseMoyenne, u" */Vitesse moyenne"},
}};

// Les 32 caractères de 0x80 à 0x9F en Windows-1252 (0 = non attribué).
constexpr char16_t cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString rognerEspaces(const QString& t) {
    qsizetype debut = 0, fin = t.size();
    while (debut < fin && t[debut] == u' ')
        ++debut;
    while (fin > debut && t[fin - 1] == u' ')
        --fin;
    return t.mid(debut, fin - debut);
}

QString cheminSetup() {
    return QDir(DossierProgramme()).filePath(QStringLiteral("Setup.ini"));
}

} // namespace

namespace {
Parametres*& installes() {
    static Parametres* p = nullptr;
    return p;
}
} // namespace

Parametres& parametres() {
    // Une composition qui l'aurait oublié tournerait sans bruit sur une copie à elle.
    if (!installes())
        qFatal("Les réglages du programme ne sont pas installés (InstallerParametres)");
    return *installes();
}

Parametres* InstallerParametres(Parametres* p) {
    return std::exchange(installes(), p);
}

QString DossierProgramme() {
    if (!dossierImpose().isEmpty()) return dossierImpose();
    return ChoisirDossierReglages(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString ChoisirDossierReglages(const QString& dossierExecutable,
                               const QString& dossierUtilisateur) {
    // Un programme installé (/usr/bin) ne peut rien écrire à côté de lui.
    if ((QFileInfo(dossierExecutable).isDir() &&
         ::access(QFile::encodeName(dossierExecutable).constData(), W_OK) == 0) ||
        dossierUtilisateur.isEmpty())
        return dossierExecutable;
    QDir().mkpath(dossierUtilisateur);
    return dossierUtilisateur;
}

void DefinirDossierProgramme(const QString& dossier) {
    dossierImpose() = dossier;
}

QByteArray VersWindows1252(const QString& texte) {
    QByteArray b;
    b.reserve(texte.size());
    for (QChar ch : texte) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b.append(static_cast<char>(u));
            continue;
        }
        char octet = '?';
        for (int i = 0; i < 32; ++i)
            if (cp1252[i] == u && u != 0) octet = static_cast<char>(0x80 + i);
        // Octets sans caractère en Windows-1252 (0x81, 0x8D...) : lus tels quels, rendus tels
        // quels.
        if (u >= 0x80 && u <= 0x9F && cp1252[u - 0x80] == 0) octet = static_cast<char>(u);
        b.append(octet);
    }
    return b;
}

QString DeWindows1252(const QByteArray& octets) {
    QString t;
    t.reserve(octets.size());
    for (char c : octets) {
        const auto o = static_cast<unsigned char>(c);
        if (o >= 0x80 && o <= 0x9F && cp1252[o - 0x80] != 0)
            t.append(QChar(cp1252[o - 0x80]));
        else
            t.append(QChar(o));
    }
    return t;
}

void ValeursParDefautTemps() {
    Parametres& p = parametres();
    p.MMLecture = QStringLiteral("05");
    p.SSLecture = QStringLiteral("00");
    p.MMClasseur = QStringLiteral("00");
    p.SSClasseur = QStringLiteral("30");
    p.MMEnregt = QStringLiteral("10");
    p.SSEnregt = QStringLiteral("00");
    p.VitesseMoyenne = QStringLiteral("55");
}

void ValeursParDefautSerie() {
    Parametres& p = parametres();
    p.Port = QStringLiteral("Com1");
    p.Vitesse = QStringLiteral("19200");
    p.BitsDonnees = QStringLiteral("8");
    p.Parite = QStringLiteral("Impaire");
    p.StopBit = QStringLiteral("1");
}

void LireSetup() {
    Parametres& p = parametres();
    ValeursParDefautSerie();
    if (!FichierExiste(DossierProgramme(), QStringLiteral("Setup.ini"))) return;

    QFile f(cheminSetup());
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        const int code = errno;
        throw Erreur(QStringLiteral("Impossible de lire %1 : %2")
                         .arg(f.fileName(), TexteErreurFichier(f, code)));
    }
    // Fins de ligne CR LF des postes existants, LF d'un fichier retouché ailleurs.
    QString contenu = DeWindows1252(f.readAll());
    contenu.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    contenu.replace(u'\r', u'\n');
    QStringList texte = contenu.split(u'\n');
    if (!texte.isEmpty() && texte.last().isEmpty()) texte.removeLast();

    for (size_t i = 0; i < lignes.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (static_cast<qsizetype>(i) >= texte.size())
            throw Erreur(QStringLiteral("Setup.ini est incomplet : la ligne %1 manque").arg(n));
        const qsizetype marque = texte[qsizetype(i)].indexOf(QStringLiteral("*/"));
        if (marque < 0)
            throw Erreur(QStringLiteral("Setup.ini : la ligne %1 n'a pas de marque */").arg(n));
        p.*(lignes[i].champ) = rognerEspaces(texte[qsizetype(i)].left(marque));
    }
}

bool EcrireSetup() {
    const Parametres& p = parametres();
    QByteArray contenu;
    for (const Ligne& l : lignes) {
        const QString valeur = (p.*(l.champ)).left(25).leftJustified(25, u' ');
        contenu += VersWindows1252(valeur + QString::fromUtf16(l.commentaire)) + "\r\n";
    }
    // Écrit à côté puis remplace : une panne en cours d'écriture ne laisse pas un fichier tronqué.
    QSaveFile f(cheminSetup());
    errno = 0;
    if (f.open(QIODevice::WriteOnly) && f.write(contenu) == contenu.size() && f.commit())
        return true;
    const int code = errno;
    AfficherMessage(QStringLiteral("Enregistrement"), Boutons::Exclamation,
                    QStringLiteral("Les réglages n'ont pas pu être enregistrés dans %1 (%2). Ils "
                                   "restent en vigueur jusqu'à la fermeture du programme.")
                        .arg(QDir::toNativeSeparators(f.fileName()), TexteErreurFichier(f, code)));
    return false;
}

bool FichierExiste(const QString& dossier, const QString& nom) {
    const QString d = rognerEspaces(dossier), n = rognerEspaces(nom);
    const QString chemin = (!d.isEmpty() && !n.isEmpty()) ? QDir(d).filePath(n) : d + n;
    const QFileInfo info(chemin);
    return info.exists() && info.isFile();
}
