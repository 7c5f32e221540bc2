#include "workbooks/uno/Soffice.h"
#include "base/Erreur.h"
#include "base/ListeProcessus.h"
#include "workbooks/Verrou.h"
#include "workbooks/uno/Garde.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lo {

namespace {

constexpr int DelaiDemarrageMs = 60000;

// Les sockets nommés qu'un processus écoute (/proc/<pid>/fd et /proc/net/unix).
QStringList tuyauxDe(pid_t pid) {
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char tampon[64] = {};
        const QByteArray chemin = QFile::encodeName(fds.filePath(fd));
        const ssize_t n = ::readlink(chemin.constData(), tampon, sizeof tampon - 1);
        if (n > 0 && std::string_view(tampon, static_cast<size_t>(n)).starts_with("socket:["))
            inodes.insert(QString::fromLatin1(tampon + 8, static_cast<int>(n) - 9));
    }
    QStringList chemins;
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) return chemins;
    for (const QByteArray& ligne : sockets.readAll().split('\n')) {
        const auto champs = ligne.simplified().split(' ');
        if (champs.size() >= 8 && inodes.contains(QString::fromLatin1(champs[6])) &&
            champs[7].contains("OSL_PIPE_"))
            chemins.append(QFile::decodeName(champs[7]));
    }
    return chemins;
}

void effacerTuyau(const QString& tuyau) {
    // osl range ses tuyaux dans /tmp (ou /var/tmp) sous OSL_PIPE_<uid>_<nom>.
    for (const char* dossier : {"/tmp", "/var/tmp"}) {
        QDir d(QString::fromLatin1(dossier));
        const auto fichiers = d.entryList({QStringLiteral("OSL_PIPE_*_") + tuyau},
                                          QDir::System | QDir::Files | QDir::Hidden);
        for (const QString& f : fichiers)
            QFile::remove(d.filePath(f));
    }
}

// Ce qu'un gestionnaire de signal doit effacer : rempli d'avance, sans allocation au moment voulu.
struct Urgence {
    std::atomic<pid_t> pid{0};
    char profil[512] = {};
    char tuyaux[4][256] = {};
};
Urgence g_urgence;

void copierC(char* dest, size_t taille, const QString& texte) {
    const QByteArray b = QFile::encodeName(texte);
    const size_t n = std::min(taille - 1, static_cast<size_t>(b.size()));
    std::memcpy(dest, b.constData(), n);
    dest[n] = 0;
}

void noterUrgence(const Instance& inst) {
    g_urgence.pid = 0;
    copierC(g_urgence.profil, sizeof g_urgence.profil, inst.profil);
    for (size_t i = 0; i < 4; ++i)
        copierC(g_urgence.tuyaux[i], sizeof g_urgence.tuyaux[i],
                static_cast<qsizetype>(i) < inst.fichiersTuyaux.size()
                    ? inst.fichiersTuyaux[static_cast<qsizetype>(i)]
                    : QString());
    g_urgence.pid = inst.pid.load();
}

// Lance soffice.bin (pas le script, qui fourche) dans son propre groupe.
pid_t lancerSoffice(const QString& profil, const QString& tuyau) {
    const QByteArray programme = QByteArray(DossierProgramme) + "/soffice.bin";
    const QByteArray argProfil = "-env:UserInstallation=" + QUrl::fromLocalFile(profil).toEncoded();
    const QByteArray argTuyau = "--accept=pipe,name=" + tuyau.toUtf8() + ";urp;";
    const char* argv[] = {programme.constData(),
                          argProfil.constData(),
                          argTuyau.constData(),
                          "--headless",
                          "--invisible",
                          "--norestore",
                          "--nologo",
                          "--nodefault",
                          nullptr};
    // Environnement : celui du programme, avec le verrouillage des fichiers et une région installée
    // (une région absente fait échouer l'enregistrement des chemins non ASCII).
    QList<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (v.startsWith("LC_ALL=") || v.startsWith("SAL_ENABLE_FILE_LOCKING=") ||
            v.startsWith("LANG=") || v.startsWith("TMPDIR="))
            continue;
        env.append(v);
    }
    env.append("SAL_ENABLE_FILE_LOCKING=1");
    env.append("TMPDIR=" + QFile::encodeName(profil) + "/tmp");
    env.append("LC_ALL=C.UTF-8");
    env.append("LANG=C.UTF-8");
    std::vector<const char*> envp;
    for (const QByteArray& v : env)
        envp.push_back(v.constData());
    envp.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int nul = ::open("/dev/null", O_RDWR);
        if (nul >= 0) {
            ::dup2(nul, 0);
            ::dup2(nul, 1);
            ::dup2(nul, 2);
        }
        ::execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp.data()));
        ::_exit(127);
    }
    if (pid < 0) throw Erreur(QStringLiteral("Impossible de lancer LibreOffice"));
    ::setpgid(pid, pid);
    return pid;
}

void relier(Instance& inst) {
    auto local = contexteLocal();
    Reference<css::bridge::XUnoUrlResolver> resolveur = css::bridge::UnoUrlResolver::create(local);
    const rtl::OUString url =
        versOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(inst.tuyau));
    const auto debut = std::chrono::steady_clock::now();
    bool relance = false;
    for (;;) {
        try {
            Reference<css::uno::XComponentContext> distant(resolveur->resolve(url),
                                                           UNO_QUERY_THROW);
            inst.bureau = css::frame::Desktop::create(distant);
            inst.fichiersTuyaux = tuyauxDe(inst.pid);
            noterUrgence(inst);
            return;
        } catch (const css::connection::NoConnectException&) {
        }
        int etat = 0;
        if (::waitpid(inst.pid, &etat, WNOHANG) == inst.pid) {
            inst.pid = 0;
            // Un profil neuf fait sortir soffice une fois avec le code 81 : on le relance.
            if (!relance && WIFEXITED(etat) && WEXITSTATUS(etat) == 81) {
                relance = true;
                inst.pid = lancerSoffice(inst.profil, inst.tuyau);
            } else {
                throw Erreur(QStringLiteral("LibreOffice s'est arrêté au démarrage"));
            }
        }
        if (std::chrono::steady_clock::now() - debut > std::chrono::milliseconds(DelaiDemarrageMs))
            throw Erreur(QStringLiteral("LibreOffice ne répond pas au démarrage"));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

// Profil neuf déclaré déjà installé : sans cela, le premier démarrage lance les essais de rendu
// graphique (plusieurs secondes de calcul). Ses fichiers temporaires restent dans le profil.
void preparerProfil(const QString& profil) {
    QDir().mkpath(profil + QStringLiteral("/user"));
    QDir().mkpath(profil + QStringLiteral("/tmp"));
    QFile xcu(profil + QStringLiteral("/user/registrymodifications.xcu"));
    if (!xcu.open(QIODevice::WriteOnly))
        throw Erreur(QStringLiteral("Impossible de préparer le profil de LibreOffice"));
    QFile version(QString::fromLatin1(DossierProgramme) + QStringLiteral("/versionrc"));
    QByteArray construction;
    if (version.open(QIODevice::ReadOnly))
        for (const QByteArray& l : version.readAll().split('\n'))
            if (l.startsWith("buildid=")) construction = l.mid(8).trimmed();
    auto element = [](const char* chemin, const char* nom, const QByteArray& valeur) {
        return QByteArray("<item oor:path=\"") + chemin + "\"><prop oor:name=\"" + nom +
               "\" oor:op=\"fuse\"><value>" + valeur + "</value></prop></item>\n";
    };
    QByteArray texte = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                       "xmlns:oor=\"http://openoffice.org/2001/registry\" "
                       "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    texte += element("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    texte += element("/org.openoffice.Setup/Office", "ooSetupInstCompleted", "true");
    if (!construction.isEmpty())
        texte += element("/org.openoffice.Setup/Office", "LastCompatibilityCheckID", construction);
    texte += element("/org.openoffice.Setup/Product", "ooSetupLastVersion", "7.4");
    // Enregistrer au format .xls sans demander s'il faut garder ce format.
    texte += element("/org.openoffice.Office.Common/Save/Document", "WarnAlienFormat", "false");
    texte += "</oor:items>\n";
    xcu.write(texte);
}

} // namespace

bool Instance::vivante() {
    if (morte) return false;
    if (pid > 0) {
        int etat = 0;
        const pid_t r = ::waitpid(pid, &etat, WNOHANG);
        // -1 : déjà récolté ailleurs ; il n'existe plus si kill(0) échoue aussi. Un soffice
        // tué passe un moment en zombie avant que waitpid le voie (ses fils s'arrêtent).
        if (r == pid || (r < 0 && ::kill(pid, 0) != 0) || ProcessusTermine(pid)) {
            pid = 0;
            morte = true;
        }
    }
    return !morte && pid > 0;
}

void Instance::tuer() {
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        int etat = 0;
        ::waitpid(pid, &etat, 0);
        pid = 0;
    }
    morte = true;
}

void Instance::arreter(bool poli) {
    pid_t moi = pid.load();
    if (moi > 0) g_urgence.pid.compare_exchange_strong(moi, 0);
    if (!poli) {
        // À la sortie du programme le pont UNO est déjà défait : ne toucher à aucune référence
        // distante, tuer soffice et effacer ses fichiers.
        QStringList chemins;
        {
            std::lock_guard v(mutexOuverts);
            for (const auto& [chemin, doc] : ouverts)
                chemins.append(chemin);
        }
        tuer();
        for (const QString& chemin : chemins)
            QFile::remove(FichierVerrouLibreOffice(chemin));
        effacerFichiers();
        return;
    }
    std::map<QString, Reference<css::lang::XComponent>> restants;
    {
        std::lock_guard v(mutexOuverts);
        restants.swap(ouverts);
    }
    if (poli && vivante() && bureau.is()) {
        // Fermer d'abord : terminate() sur des documents ouverts laisse des fichiers verrou.
        try {
            Garde garde(*this, 5000);
            for (auto& [chemin, doc] : restants) {
                Reference<css::util::XCloseable> fermable(doc, UNO_QUERY);
                if (fermable.is()) fermable->close(true);
            }
            bureau->terminate();
        } catch (...) {
        }
        for (int i = 0; i < 100 && pid > 0; ++i) {
            int etat = 0;
            if (::waitpid(pid, &etat, WNOHANG) == pid) {
                pid = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bureau.clear();
    tuer();
    // Un soffice tué laisse les verrous des classeurs qu'il tenait : ce sont les nôtres.
    for (auto& [chemin, doc] : restants)
        QFile::remove(FichierVerrouLibreOffice(chemin));
    restants.clear();
    effacerFichiers();
}

void Instance::effacerFichiers() {
    if (!profil.isEmpty()) {
        QDir(profil).removeRecursively();
        profil.clear();
    }
    if (!tuyau.isEmpty()) effacerTuyau(tuyau);
    for (const QString& f : fichiersTuyaux)
        QFile::remove(f);
    fichiersTuyaux.clear();
}

std::shared_ptr<Instance> NouvelleInstance() {
    auto inst = std::make_shared<Instance>();
    QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/vivo-soffice-XXXXXX"));
    if (!dossier.isValid())
        throw Erreur(QStringLiteral("Impossible de créer le profil de LibreOffice"));
    dossier.setAutoRemove(false);
    inst->profil = QDir(dossier.path()).absolutePath();
    inst->tuyau = QStringLiteral("vivo_%1_%2")
                      .arg(::getpid())
                      .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    preparerProfil(inst->profil);
    return inst;
}

void Demarrer(Instance& inst) {
    inst.pid = lancerSoffice(inst.profil, inst.tuyau);
    relier(inst);
}

void NettoyerSofficeEnUrgence() {
    const pid_t pid = g_urgence.pid.exchange(0);
    if (pid <= 0) return;
    ::kill(-pid, SIGKILL);
    for (auto& t : g_urgence.tuyaux)
        if (t[0]) ::unlink(t);
    if (g_urgence.profil[0] && std::strstr(g_urgence.profil, "/vivo-soffice-")) {
        const pid_t rm = ::fork();
        if (rm == 0) {
            const char* argv[] = {"/bin/rm", "-rf", g_urgence.profil, nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        if (rm > 0) ::waitpid(rm, nullptr, 0);
    }
}

} // namespace lo
