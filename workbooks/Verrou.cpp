#include "workbooks/Verrou.h"
#include "base/ListeProcessus.h"
#include "base/Message.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSysInfo>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

QString FichierVerrouLibreOffice(const QString& chemin) {
    const QFileInfo info(chemin);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#';
}

namespace {

// Verrou laissé par un soffice du programme mort avec lui (programme tué, coupure de courant) :
// posé sur ce poste, il nomme un profil temporaire du programme qu'aucun processus n'utilise plus.
// Sans cela le classeur resterait refusé, la récupération de la course comprise.
bool verrouOrphelin(const QString& contenu) {
    static const QRegularExpression profil(QStringLiteral("/(vivo-soffice-[A-Za-z0-9]{6});?\\s*$"));
    const auto m = profil.match(contenu);
    if (!m.hasMatch() || contenu.section(u',', 2, 2) != QSysInfo::machineHostName()) return false;
    const QByteArray nom = m.captured(1).toUtf8();
    for (const InfoProcessus& p : ListeProcessus())
        if (p.ligneCommande.contains(nom)) return false;
    return true;
}

// ",nom,utilisateur,poste,date,profil;" : l'utilisateur, son poste et son profil ; rien quand le
// contenu n'est pas de cette forme (fichier binaire, tronqué, vide).
struct Tenant {
    QString utilisateur, poste, profil;
    bool nomme() const { return !utilisateur.isEmpty(); }
};

Tenant tenantFichierVerrou(const QString& contenu) {
    const QString texte = contenu.trimmed();
    const QStringList champs = texte.split(u',');
    if (champs.size() < 5 || !texte.endsWith(u';')) return {};
    for (const QChar c : texte)
        if (!c.isPrint()) return {};
    Tenant t{champs[1].trimmed(), champs[2].trimmed(), champs.mid(4).join(u',')};
    t.profil.chop(1);
    if (t.utilisateur.isEmpty() || t.poste.isEmpty()) return {};
    return t;
}

// "utilisateur sur poste", vide quand le fichier verrou ne nomme personne.
QString occupantFichierVerrou(const QString& contenu) {
    const Tenant t = tenantFichierVerrou(contenu);
    return t.nomme() ? t.utilisateur + QStringLiteral(" sur ") + t.poste : QString();
}

QString utilisateurCourant() {
    struct passwd pw {};
    struct passwd* trouve = nullptr;
    char tampon[4096];
    if (::getpwuid_r(::getuid(), &pw, tampon, sizeof tampon, &trouve) == 0 && trouve)
        return QString::fromLocal8Bit(trouve->pw_name);
    return qEnvironmentVariable("USER");
}

bool estLibreOffice(const InfoProcessus& p) {
    static const QStringList noms{QStringLiteral("soffice.bin"), QStringLiteral("soffice"),
                                  QStringLiteral("oosplash")};
    const QByteArray premier = p.ligneCommande.left(p.ligneCommande.indexOf('\0'));
    return noms.contains(p.executable) ||
           noms.contains(QFileInfo(QString::fromLocal8Bit(premier)).fileName());
}

// Les LibreOffice de l'utilisateur qui tournent, sauf les soffice sans écran du programme qui ne
// tiennent pas ce verrou (leur profil n'y est pas nommé) : ceux-là n'ouvrent que nos classeurs.
QList<pid_t> libreOfficeVivants(const Tenant& t) {
    QList<pid_t> vivants;
    const QByteArray profil = t.profil.toUtf8();
    for (const InfoProcessus& p : ListeProcessus()) {
        if (p.uid != ::getuid() || p.pid == ::getpid() || !estLibreOffice(p)) continue;
        const bool nLeTientPas = profil.isEmpty() || !p.ligneCommande.contains(profil);
        if (p.ligneCommande.contains("/vivo-soffice-") && nLeTientPas) continue;
        vivants.append(p.pid);
    }
    return vivants;
}

// Le fichier verrou nomme l'utilisateur sur ce poste et aucun de ses LibreOffice ne tourne : celui
// qui l'a posé s'est arrêté sans fermer le classeur (plantage, session coupée).
bool profilDuProgramme(const Tenant& t) {
    return t.profil.contains(QStringLiteral("/vivo-soffice-"));
}

// Le verrou d'un soffice du programme mort avec lui est effacé sans question (verrouOrphelin).
bool verrouAbandonne(const Tenant& t) {
    return t.nomme() && !profilDuProgramme(t) && t.poste == QSysInfo::machineHostName() &&
           t.utilisateur == utilisateurCourant() && libreOfficeVivants(t).isEmpty();
}

// Qui tient le classeur et comment le libérer.
QString commentLiberer(const Tenant& t, const QString& verrou) {
    const QString apresArret =
        QStringLiteral(". Si ce LibreOffice s'est arrêté sans fermer le classeur, supprimez le "
                       "fichier verrou %1")
            .arg(verrou);
    if (t.poste != QSysInfo::machineHostName())
        return QStringLiteral(" : fermez-le dans LibreOffice sur le poste %1").arg(t.poste) +
               apresArret;
    if (t.utilisateur != utilisateurCourant())
        return QStringLiteral(" : l'utilisateur %1 doit le fermer dans LibreOffice sur ce poste")
                   .arg(t.utilisateur) +
               apresArret;
    if (profilDuProgramme(t))
        return QStringLiteral(" : une action du programme le tient ; attendez qu'elle finisse, "
                              "puis recommencez");
    QStringList pids;
    for (const pid_t pid : libreOfficeVivants(t))
        pids << QString::number(pid);
    if (!pids.isEmpty())
        return QStringLiteral(" : LibreOffice tourne sur ce poste (processus %1) ; fermez-y le "
                              "classeur ou quittez LibreOffice, puis recommencez")
            .arg(pids.join(QStringLiteral(", ")));
    return QStringLiteral(" : aucun LibreOffice ne tourne sur ce poste, celui qui l'avait ouvert "
                          "s'est arrêté sans le fermer ; supprimez le fichier verrou %1 pour le "
                          "libérer")
        .arg(verrou);
}

// Le début du fichier verrou (vide s'il ne se lit pas).
QString lireVerrou(const QString& verrou) {
    QFile f(verrou);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.read(512)) : QString();
}

QString nomProcessus(pid_t pid) {
    for (const InfoProcessus& p : ListeProcessus())
        if (p.pid == pid) return QFileInfo(p.executable).fileName();
    return {};
}

// Les processus dont une description ouverte sur ce fichier porte un verrou (/proc/PID/fdinfo) :
// le seul moyen de nommer le tenant d'un verrou OFD ou flock. Ceux d'un autre utilisateur ne se
// lisent pas.
QList<pid_t> processusSurFichier(const struct stat& cible, bool verrouSeulement) {
    QList<pid_t> trouves;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& nom : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = nom.toInt(&ok);
        if (!ok || pid == ::getpid()) continue;
        const QString dossierFd = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList fds =
            QDir(dossierFd).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            struct stat st {};
            if (::stat(QFile::encodeName(dossierFd + u'/' + fd).constData(), &st) != 0 ||
                st.st_dev != cible.st_dev || st.st_ino != cible.st_ino)
                continue;
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
            if (verrouSeulement &&
                !(info.open(QIODevice::ReadOnly) && info.readAll().contains("\nlock:")))
                continue;
            trouves.append(pid);
            break;
        }
    }
    return trouves;
}

QString raisonVerrouConsultatif(const QString& chemin, pid_t pid, const struct stat& st) {
    // Un verrou OFD ou flock ne dit pas son processus (-1 ou rien) : on le cherche dans /proc.
    if (pid <= 0) {
        const QList<pid_t> tenants = processusSurFichier(st, true);
        if (tenants.size() == 1) pid = tenants.front();
    }
    if (pid <= 0)
        return QStringLiteral("Le classeur %1 est verrouillé par un autre programme, qui n'a pas "
                              "pu être identifié")
            .arg(chemin);
    const QString nom = nomProcessus(pid);
    return nom.isEmpty() ? QStringLiteral("Le classeur %1 est verrouillé par un autre programme "
                                          "(processus %2)")
                               .arg(chemin)
                               .arg(pid)
                         : QStringLiteral("Le classeur %1 est verrouillé par un autre programme "
                                          "(%2, processus %3)")
                               .arg(chemin, nom)
                               .arg(pid);
}

const QRegularExpression& motifTemporaire() {
    static const QRegularExpression motif(QStringLiteral("^lu[0-9A-Za-z]+\\.tmp$"));
    return motif;
}

struct Restes {
    pid_t soffice = 0;
    QList<TemporaireLibreOffice> fichiers;
    // Le fichier verrou que ce soffice tenait sur le classeur quand l'enregistrement a échoué (0 :
    // aucun). Tué pendant qu'il le réécrit, il le laisse vide ou coupé, sans rien qui le nomme.
    ino_t verrou = 0;
};

std::mutex& mutexRestes() {
    static std::mutex m;
    return m;
}
QHash<QString, QList<Restes>>& restes() {
    static QHash<QString, QList<Restes>> r;
    return r;
}

// Le fichier verrou est celui qu'un soffice du programme tenait quand son enregistrement a échoué,
// le même fichier (inode), et ce soffice est mort : il ne tient plus rien.
bool verrouLaisseParNotreSoffice(const QString& chemin, const QString& verrou) {
    struct stat st {};
    if (::lstat(QFile::encodeName(verrou).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !occupantFichierVerrou(lireVerrou(verrou)).isEmpty())
        return false;
    std::lock_guard v(mutexRestes());
    const auto it = restes().constFind(QFileInfo(chemin).absoluteFilePath());
    if (it == restes().constEnd()) return false;
    for (const Restes& r : *it)
        if (r.verrou == st.st_ino && ProcessusTermine(r.soffice)) return true;
    return false;
}

} // namespace

QString OccupantClasseur(const QString& chemin) {
    const QString verrou = FichierVerrouLibreOffice(chemin);
    if (QFileInfo(verrou).isDir())
        return QStringLiteral("Le classeur %1 ne peut pas être utilisé : un dossier porte le nom "
                              "du fichier verrou de LibreOffice (%2) ; renommez ou supprimez ce "
                              "dossier")
            .arg(chemin, verrou);
    const QString contenu = lireVerrou(verrou);
    if (QFileInfo::exists(verrou) &&
        !((verrouOrphelin(contenu) || verrouLaisseParNotreSoffice(chemin, verrou)) &&
          QFile::remove(verrou))) {
        const Tenant t = tenantFichierVerrou(contenu);
        return t.nomme()
                   ? QStringLiteral("Le classeur %1 est ouvert dans un autre programme (%2)")
                             .arg(chemin, occupantFichierVerrou(contenu)) +
                         commentLiberer(t, verrou)
                   : QStringLiteral("Le classeur %1 est ouvert dans un autre programme, qui n'a "
                                    "pas pu être identifié (fichier verrou %2)")
                         .arg(chemin, verrou);
    }
    const QByteArray nom = QFile::encodeName(chemin);
    const int fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {}; // absent ou illisible : l'ouverture le dira
    QString raison;
    struct stat st {};
    ::fstat(fd, &st);
    struct flock question {};
    question.l_type = F_WRLCK;
    question.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &question) == 0 && question.l_type != F_UNLCK)
        raison = raisonVerrouConsultatif(chemin, question.l_pid, st);
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        raison = raisonVerrouConsultatif(chemin, 0, st);
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return raison;
}

QList<TemporaireLibreOffice> TemporairesLibreOffice(const QString& classeur) {
    QList<TemporaireLibreOffice> liste;
    const QDir dossier = QFileInfo(classeur).absoluteDir();
    for (const QString& nom : dossier.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!motifTemporaire().match(nom).hasMatch()) continue;
        const QString chemin = dossier.filePath(nom);
        struct stat st {};
        if (::lstat(QFile::encodeName(chemin).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        liste.append({chemin, st.st_ino});
    }
    return liste;
}

void NoterRestesEnregistrement(const QString& classeur, const QList<TemporaireLibreOffice>& avant,
                               pid_t soffice) {
    // Apparus pendant cet enregistrement, qui a échoué : ceux de ce soffice. Un autre LibreOffice
    // qui enregistrerait au même moment dans ce dossier tient le sien ouvert, ce que
    // l'effacement vérifie.
    Restes r{soffice, {}};
    for (const TemporaireLibreOffice& t : TemporairesLibreOffice(classeur)) {
        bool ancien = false;
        for (const TemporaireLibreOffice& a : avant)
            ancien = ancien || (a.chemin == t.chemin && a.inode == t.inode);
        if (!ancien) r.fichiers.append(t);
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(FichierVerrouLibreOffice(classeur)).constData(), &st) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::getuid())
        r.verrou = st.st_ino;
    if ((r.fichiers.isEmpty() && r.verrou == 0) || soffice <= 0) return;
    std::lock_guard v(mutexRestes());
    restes()[QFileInfo(classeur).absoluteFilePath()].append(r);
}

void EffacerRestesEnregistrement(const QString& classeur) {
    const QString cle = QFileInfo(classeur).absoluteFilePath();
    std::lock_guard v(mutexRestes());
    auto it = restes().find(cle);
    if (it == restes().end()) return;
    QList<Restes> gardes;
    for (Restes& r : *it) {
        // Tant que son soffice vit, il peut encore s'en servir ou l'effacer lui-même.
        if (!ProcessusTermine(r.soffice)) {
            gardes.append(r);
            continue;
        }
        for (const TemporaireLibreOffice& t : r.fichiers) {
            struct stat st {};
            const QByteArray nom = QFile::encodeName(t.chemin);
            if (::lstat(nom.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
                st.st_ino != t.inode || !processusSurFichier(st, false).isEmpty())
                continue;
            ::unlink(nom.constData());
        }
        if (r.verrou != 0) {
            // Le même fichier, et il ne nomme personne (vide ou coupé) : un fichier verrou qui
            // nomme son occupant relève de OccupantClasseur.
            const QString verrou = FichierVerrouLibreOffice(classeur);
            struct stat st {};
            if (::lstat(QFile::encodeName(verrou).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                st.st_ino == r.verrou && occupantFichierVerrou(lireVerrou(verrou)).isEmpty())
                QFile::remove(verrou);
        }
    }
    if (gardes.isEmpty())
        restes().erase(it);
    else
        *it = gardes;
}

VerrouAbandonne ProposerEffacerVerrouAbandonne(const QString& chemin) {
    const QString verrou = FichierVerrouLibreOffice(chemin);
    struct stat st {};
    if (::lstat(QFile::encodeName(verrou).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return VerrouAbandonne::Aucun;
    const Tenant t = tenantFichierVerrou(lireVerrou(verrou));
    if (!verrouAbandonne(t)) return VerrouAbandonne::Aucun;
    // Une sauvegarde périodique servie pendant la question ne la repose pas une seconde fois.
    static QStringList enQuestion;
    if (enQuestion.contains(verrou)) return VerrouAbandonne::Garde;
    enQuestion.append(verrou);
    const int reponse = AfficherMessage(
        QStringLiteral("Classeur verrouillé"), Boutons::OuiNon | Boutons::Question,
        QStringLiteral("Le classeur %1 est marqué comme ouvert par LibreOffice (%2 sur ce "
                       "poste), mais aucun LibreOffice de %2 ne tourne : il s'est arrêté sans "
                       "fermer le classeur.\r\n\r\nSupprimer le fichier verrou %3 et continuer ?")
            .arg(chemin, t.utilisateur, verrou));
    enQuestion.removeOne(verrou);
    if (reponse != Reponse::Oui) return VerrouAbandonne::Garde;
    // Toujours le même fichier, toujours abandonné : la réponse a pu tarder.
    struct stat apres {};
    if (::lstat(QFile::encodeName(verrou).constData(), &apres) != 0 || apres.st_ino != st.st_ino ||
        !verrouAbandonne(tenantFichierVerrou(lireVerrou(verrou))))
        return VerrouAbandonne::Garde;
    return QFile::remove(verrou) ? VerrouAbandonne::Efface : VerrouAbandonne::Garde;
}

namespace {

// Ce que LibreOffice écrit à côté du classeur pendant un enregistrement : sa copie temporaire
// (la taille du classeur, plus ce que la course y ajoute) et le fichier verrou.
constexpr qint64 MargeEnregistrement = 256 * 1024;

// Sans droit d'écriture : ni pour l'utilisateur, ni dans les droits du fichier (un classeur mis en
// lecture seule par l'organisateur l'est aussi pour l'administrateur, que le système laisserait
// écrire).
bool sansDroitEcriture(const QByteArray& chemin) {
    struct stat st {};
    if (::stat(chemin.constData(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::access(chemin.constData(), W_OK) != 0;
}

QString texteDisquePlein(const QString& chemin, qint64 libre, qint64 besoin) {
    return QStringLiteral("Le disque du classeur %1 est plein (%2 Kio libres, il en faut au moins "
                          "%3 pour l'enregistrer) : libérez de la place sur ce disque, puis "
                          "recommencez")
        .arg(chemin)
        .arg(libre / 1024)
        .arg((besoin + 1023) / 1024);
}

} // namespace

QString CauseEcritureImpossible(const QString& chemin) {
    const QFileInfo info(chemin);
    const QByteArray fichier = QFile::encodeName(info.absoluteFilePath());
    const QByteArray dossier = QFile::encodeName(info.absolutePath());
    struct statvfs disque {};
    const bool disqueConnu = ::statvfs(dossier.constData(), &disque) == 0;
    if (disqueConnu && (disque.f_flag & ST_RDONLY))
        return QStringLiteral(
                   "Le classeur %1 est sur un disque en lecture seule : copiez-le sur un "
                   "disque où l'on peut écrire et choisissez cette copie, puis "
                   "recommencez")
            .arg(chemin);
    if (sansDroitEcriture(fichier))
        return QStringLiteral("Le classeur %1 est en lecture seule : ses droits ne permettent pas "
                              "de l'écrire. Donnez-lui le droit d'écriture (propriétés du fichier, "
                              "ou chmod u+w), puis recommencez")
            .arg(chemin);
    if (sansDroitEcriture(dossier))
        return QStringLiteral(
                   "Le dossier %1 du classeur %2 est en lecture seule : LibreOffice doit "
                   "pouvoir écrire à côté du classeur. Donnez le droit d'écriture sur "
                   "ce dossier, puis recommencez")
            .arg(info.absolutePath(), chemin);
    if (disqueConnu) {
        const qint64 libre = qint64(disque.f_bavail) * qint64(disque.f_frsize);
        const qint64 besoin = info.size() + MargeEnregistrement;
        if (libre < besoin) return texteDisquePlein(chemin, libre, besoin);
    }
    return {};
}

QString CauseDisquePlein(const QString& chemin) {
    const QFileInfo info(chemin);
    struct statvfs disque {};
    if (::statvfs(QFile::encodeName(info.absolutePath()).constData(), &disque) != 0) return {};
    const qint64 libre = qint64(disque.f_bavail) * qint64(disque.f_frsize);
    const qint64 besoin = info.size() + MargeEnregistrement;
    return libre < besoin ? texteDisquePlein(chemin, libre, besoin) : QString();
}
