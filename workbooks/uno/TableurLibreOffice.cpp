#include "workbooks/uno/TableurLibreOffice.h"
#include "base/Erreur.h"
#include "base/ListeProcessus.h"
#include "base/Message.h"
#include "workbooks/Verrou.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

const char* const DossierProgrammeLO = "/usr/lib/libreoffice/program";
constexpr int DelaiDemarrageMs = 60000;
std::atomic<int> g_delaiReponseMs{30000};

rtl::OUString versOU(const QString& t) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(t.utf16()), t.size());
}
QString deOU(const rtl::OUString& t) {
    return QString(reinterpret_cast<const QChar*>(t.getStr()), t.getLength());
}
rtl::OUString urlDe(const QString& chemin) {
    rtl::OUString url;
    osl::FileBase::getFileURLFromSystemPath(versOU(QFileInfo(chemin).absoluteFilePath()), url);
    return url;
}
css::beans::PropertyValue propriete(const char* nom, const Any& valeur) {
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(nom);
    p.Value = valeur;
    return p;
}

// Répond "abandonner" à toute question de soffice : un mot de passe, un fichier verrouillé,
// un format à confirmer ne doivent jamais rester en suspens ni ouvrir en douce.
class GestionnaireInteraction : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& demande) override {
        const auto suites = demande->getContinuations();
        for (sal_Int32 i = 0; i < suites.getLength(); ++i) {
            Reference<css::task::XInteractionAbort> abandon(suites[i], UNO_QUERY);
            if (abandon.is()) {
                abandon->select();
                return;
            }
        }
    }
};

Reference<css::uno::XComponentContext> contexteLocal() {
    static std::once_flag fait;
    static Reference<css::uno::XComponentContext> contexte;
    std::call_once(fait, [] {
        // Sans les types de offapi, Desktop::create plante sans exception.
        rtl::Bootstrap::set("URE_MORE_TYPES", "<file:///usr/lib/libreoffice/program/types>*");
        contexte = cppu::defaultBootstrap_InitialComponentContext(
            "file:///usr/lib/libreoffice/program/unorc");
    });
    return contexte;
}

// ---------------------------------------------------------------------------------------------
// Une instance de soffice : son processus (dans son propre groupe), son profil, son tuyau.

struct Instance {
    std::atomic<pid_t> pid{0};
    QString profil;
    QString tuyau;
    // Les tuyaux de soffice (le nôtre et celui de son instance unique), à effacer s'il est tué.
    QStringList fichiersTuyaux;
    Reference<css::frame::XDesktop2> bureau;
    std::atomic<bool> morte{false};
    std::atomic<bool> bloquee{false};
    // Classeurs ouverts dans cette instance : chemin -> modèle (un chemin n'est ouvert qu'une
    // fois).
    std::mutex mutexOuverts;
    std::map<QString, Reference<css::lang::XComponent>> ouverts;

    ~Instance() { arreter(); }

    bool vivante() {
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

    void tuer() {
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            int etat = 0;
            ::waitpid(pid, &etat, 0);
            pid = 0;
        }
        morte = true;
    }

    // poli : fermer les classeurs et demander à soffice de s'arrêter ; sinon le tuer (à la sortie
    // du programme, le pont UNO n'est plus sûr).
    void arreter(bool poli = true);
    void effacerFichiers();
};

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

// ---------------------------------------------------------------------------------------------
// Chien de garde : un appel sans réponse au-delà du délai fait tuer soffice ; l'appel bloqué lève
// alors DisposedException et l'opération échoue au lieu de figer le programme.

class ChienDeGarde {
public:
    static ChienDeGarde& lui() {
        // Jamais détruit : son fil tourne jusqu'à la fin du processus.
        static ChienDeGarde* c = new ChienDeGarde;
        return *c;
    }
    uint64_t armer(Instance* inst, int delaiMs) {
        std::lock_guard verrou(m_mutex);
        const uint64_t id = ++m_suivant;
        m_gardes[id] = {inst,
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs)};
        m_cv.notify_all();
        return id;
    }
    void desarmer(uint64_t id) {
        std::lock_guard verrou(m_mutex);
        m_gardes.erase(id);
    }

private:
    struct Garde {
        Instance* inst;
        std::chrono::steady_clock::time_point echeance;
    };
    ChienDeGarde() {
        std::thread([this] { tourner(); }).detach();
    }
    void tourner() {
        std::unique_lock verrou(m_mutex);
        for (;;) {
            if (m_gardes.empty()) {
                m_cv.wait(verrou);
                continue;
            }
            auto prochaine = m_gardes.begin();
            for (auto it = m_gardes.begin(); it != m_gardes.end(); ++it)
                if (it->second.echeance < prochaine->second.echeance) prochaine = it;
            // Copiés : pendant l'attente, desarmer() peut effacer cette garde.
            const uint64_t id = prochaine->first;
            const auto echeance = prochaine->second.echeance;
            if (m_cv.wait_until(verrou, echeance) == std::cv_status::timeout) {
                auto it = m_gardes.find(id);
                if (it != m_gardes.end() &&
                    std::chrono::steady_clock::now() >= it->second.echeance) {
                    Instance* inst = it->second.inst;
                    m_gardes.erase(it);
                    inst->bloquee = true;
                    inst->morte = true;
                    if (inst->pid > 0)
                        ::kill(-inst->pid,
                               SIGKILL); // le processus est récolté par son propriétaire
                }
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uint64_t, Garde> m_gardes;
    uint64_t m_suivant = 0;
};

class Garde {
public:
    Garde(Instance& inst, int delaiMs) : m_id(ChienDeGarde::lui().armer(&inst, delaiMs)) {}
    ~Garde() { ChienDeGarde::lui().desarmer(m_id); }
    Garde(const Garde&) = delete;
    Garde& operator=(const Garde&) = delete;

private:
    uint64_t m_id;
};

[[noreturn]] void echecInstance(Instance& inst, const QString& quoi) {
    const bool bloquee = inst.bloquee.load();
    inst.morte = true;
    throw Erreur(bloquee
                     ? QStringLiteral("LibreOffice ne répond plus (%1) : il a été arrêté et sera "
                                      "relancé à la prochaine action")
                           .arg(quoi)
                     : QStringLiteral("LibreOffice s'est arrêté pendant l'opération (%1) : il "
                                      "sera relancé à la prochaine action")
                           .arg(quoi));
}

// Un appel à soffice sous garde ; les pannes UNO deviennent des Erreur en français.
template <class F>
auto appeler(Instance& inst, const QString& quoi, F&& f, bool garder = true) -> decltype(f()) {
    if (!inst.vivante()) echecInstance(inst, quoi);
    std::optional<Garde> garde;
    if (garder) garde.emplace(inst, g_delaiReponseMs);
    try {
        return f();
    } catch (const Erreur&) {
        throw;
    } catch (const css::lang::DisposedException&) {
        echecInstance(inst, quoi);
    } catch (const css::uno::RuntimeException& e) {
        if (inst.bloquee || !inst.vivante()) echecInstance(inst, quoi);
        throw Erreur(QStringLiteral("Erreur de LibreOffice (%1) : %2").arg(quoi, deOU(e.Message)));
    } catch (const css::uno::Exception& e) {
        if (inst.bloquee || !inst.vivante()) echecInstance(inst, quoi);
        const QString message = deOU(e.Message).trimmed();
        throw Erreur(message.isEmpty()
                         ? QStringLiteral("Erreur de LibreOffice (%1)").arg(quoi)
                         : QStringLiteral("Erreur de LibreOffice (%1) : %2").arg(quoi, message));
    }
}

// Les appels longs (ouvrir, lire ou écrire un bloc, enregistrer, fermer) passent sur un fil à part
// pendant que le fil principal continue de servir la boucle d'événements (le décodeur) ; il ne
// reprend leur résultat qu'une fois complet.
class Ouvrier {
public:
    static Ouvrier& lui() {
        static Ouvrier* o = new Ouvrier; // son fil vit autant que le processus
        return *o;
    }
    void poster(std::packaged_task<void()> travail) {
        {
            std::lock_guard v(m_mutex);
            m_travaux.push_back(std::move(travail));
        }
        m_cv.notify_one();
    }

private:
    Ouvrier() {
        std::thread([this] {
            for (;;) {
                std::unique_lock v(m_mutex);
                m_cv.wait(v, [this] { return !m_travaux.empty(); });
                auto travail = std::move(m_travaux.front());
                m_travaux.pop_front();
                v.unlock();
                travail();
            }
        }).detach();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::packaged_task<void()>> m_travaux;
};

template <class F> auto surFil(F&& f) -> decltype(f()) {
    using R = decltype(f());
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return f();
    std::optional<std::conditional_t<std::is_void_v<R>, int, R>> resultat;
    std::packaged_task<void()> travail([&] {
        if constexpr (std::is_void_v<R>)
            f();
        else
            resultat.emplace(f());
    });
    auto fini = travail.get_future();
    Ouvrier::lui().poster(std::move(travail));
    while (fini.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    fini.get(); // relance l'exception du fil
    if constexpr (!std::is_void_v<R>) return std::move(*resultat);
}

template <class F> auto appelerLong(Instance& inst, const QString& quoi, F&& f) -> decltype(f()) {
    // La garde ne compte que le temps de soffice : pendant l'attente, la boucle peut montrer une
    // boîte de message qui attend l'opérateur, et ce n'est pas un soffice figé.
    return appeler(
        inst, quoi,
        [&] {
            return surFil([&] {
                Garde garde(inst, g_delaiReponseMs);
                return f();
            });
        },
        false);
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

// Lance soffice.bin (pas le script, qui fourche) dans son propre groupe.
pid_t lancerSofficeIci(const QString& profil, const QString& tuyau) {
    const QByteArray programme = QByteArray(DossierProgrammeLO) + "/soffice.bin";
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

// soffice meurt avec le fil qui l'a lancé (PR_SET_PDEATHSIG) : tous les lancements passent par un
// fil qui vit autant que le processus, ainsi un programme tué n'abandonne pas son soffice.
pid_t lancerSoffice(const QString& profil, const QString& tuyau) {
    struct Lanceur {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::packaged_task<pid_t()>> travaux;
    };
    static Lanceur* lanceur = [] {
        auto* l = new Lanceur;
        std::thread([l] {
            for (;;) {
                std::unique_lock v(l->m);
                l->cv.wait(v, [l] { return !l->travaux.empty(); });
                auto travail = std::move(l->travaux.front());
                l->travaux.pop_front();
                v.unlock();
                travail();
            }
        }).detach();
        return l;
    }();
    std::packaged_task<pid_t()> travail([&] { return lancerSofficeIci(profil, tuyau); });
    auto resultat = travail.get_future();
    {
        std::lock_guard v(lanceur->m);
        lanceur->travaux.push_back(std::move(travail));
    }
    lanceur->cv.notify_one();
    return resultat.get();
}

// Relie une instance lancée ; tourne hors du fil principal (rien n'y est visible avant la fin).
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
    QFile version(QString::fromLatin1(DossierProgrammeLO) + QStringLiteral("/versionrc"));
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

// ---------------------------------------------------------------------------------------------
// La réserve : l'instance chaude, démarrée d'avance et remplacée quand elle meurt.

class Reserve {
public:
    static Reserve& elle() {
        // Jamais détruite : un programme qui n'appelle pas ArreterTableur arrête son soffice à la
        // sortie, avant que le contexte UNO (créé avant) ne disparaisse.
        static Reserve* r = [] {
            contexteLocal();
            auto* reserve = new Reserve;
            std::atexit([] { Reserve::elle().arreter(false); });
            return reserve;
        }();
        return *r;
    }

    void prechauffer() {
        std::lock_guard v(m_mutex);
        demarrerSiBesoin();
    }

    std::shared_ptr<Instance> prendre() {
        std::shared_future<std::shared_ptr<Instance>> attente;
        {
            std::lock_guard v(m_mutex);
            if (m_prete && !m_prete->vivante()) m_prete.reset();
            if (m_prete) return m_prete;
            demarrerSiBesoin();
            attente = m_demarrage;
        }
        std::shared_ptr<Instance> inst;
        try {
            // Le démarrage prend près d'une seconde : la boucle d'événements reste servie.
            auto* app = QCoreApplication::instance();
            if (app && QThread::currentThread() == app->thread())
                while (attente.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                    QCoreApplication::processEvents();
            inst = attente.get();
        } catch (...) {
            std::lock_guard v(m_mutex);
            m_demarrage = {};
            throw;
        }
        std::lock_guard v(m_mutex);
        m_demarrage = {};
        m_prete = inst;
        return inst;
    }

    // Une instance morte ou figée est arrêtée, et la suivante démarre tout de suite.
    void rendre(const std::shared_ptr<Instance>& inst) {
        if (inst->vivante()) return;
        std::lock_guard v(m_mutex);
        if (m_prete == inst) m_prete.reset();
        inst->arreter();
        demarrerSiBesoin();
    }

    void arreter(bool poli = true) {
        std::shared_ptr<Instance> inst;
        std::shared_future<std::shared_ptr<Instance>> attente;
        {
            std::lock_guard v(m_mutex);
            inst.swap(m_prete);
            attente = m_demarrage;
            m_demarrage = {};
        }
        if (attente.valid()) {
            try {
                auto enCours = attente.get();
                if (enCours) enCours->arreter(poli);
                if (!poli) new std::shared_ptr<Instance>(enCours); // jamais détruite : voir arreter
            } catch (...) {
            }
        }
        if (inst) inst->arreter(poli);
        if (!poli) new std::shared_ptr<Instance>(inst);
    }

    bool tient(const QString& chemin) {
        std::shared_ptr<Instance> inst;
        {
            std::lock_guard v(m_mutex);
            inst = m_prete;
        }
        if (!inst) return false;
        std::lock_guard v(inst->mutexOuverts);
        return inst->ouverts.count(QFileInfo(chemin).absoluteFilePath()) > 0;
    }

    pid_t pid() {
        std::lock_guard v(m_mutex);
        return m_prete ? m_prete->pid.load() : 0;
    }

private:
    void demarrerSiBesoin() {
        if (m_prete || m_demarrage.valid()) return;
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
        inst->pid = lancerSoffice(inst->profil, inst->tuyau);
        m_demarrage = std::async(std::launch::async, [inst] {
                          try {
                              relier(*inst);
                          } catch (...) {
                              inst->arreter();
                              throw;
                          }
                          return inst;
                      }).share();
    }

    std::mutex m_mutex;
    std::shared_ptr<Instance> m_prete;
    std::shared_future<std::shared_ptr<Instance>> m_demarrage;
};

// ---------------------------------------------------------------------------------------------

class FeuilleLO : public Feuille {
public:
    FeuilleLO(std::shared_ptr<Instance> inst, Reference<css::frame::XModel> modele,
              Reference<css::sheet::XSpreadsheet> feuille, QString nom)
        : m_inst(std::move(inst)), m_modele(std::move(modele)), m_feuille(std::move(feuille)),
          m_nom(std::move(nom)) {}

    QString Nom() const override { return m_nom; }

    void Activer() override {
        appeler(*m_inst, quoi(QStringLiteral("activation")), [&] {
            Reference<css::sheet::XSpreadsheetView> vue(m_modele->getCurrentController(),
                                                        UNO_QUERY);
            if (vue.is()) vue->setActiveSheet(m_feuille);
        });
    }

    void Proteger() override {
        appeler(*m_inst, quoi(QStringLiteral("protection")), [&] {
            Reference<css::util::XProtectable>(m_feuille, UNO_QUERY_THROW)->protect({});
        });
    }

    void Deproteger() override {
        appeler(*m_inst, quoi(QStringLiteral("déprotection")), [&] {
            Reference<css::util::XProtectable> p(m_feuille, UNO_QUERY_THROW);
            if (!p->isProtected()) return;
            try {
                p->unprotect({});
            } catch (const css::lang::IllegalArgumentException&) {
                throw Erreur(QStringLiteral("La feuille « %1 » est protégée par un mot de passe")
                                 .arg(m_nom));
            }
        });
    }

    bool Protegee() override {
        return appeler(*m_inst, quoi(QStringLiteral("protection")), [&] {
            return static_cast<bool>(
                Reference<css::util::XProtectable>(m_feuille, UNO_QUERY_THROW)->isProtected());
        });
    }

    int LignesUtilisees() override {
        return appeler(*m_inst, quoi(QStringLiteral("plage utilisée")), [&] {
            Reference<css::sheet::XSheetCellCursor> curseur = m_feuille->createCursor();
            Reference<css::sheet::XUsedAreaCursor> utilise(curseur, UNO_QUERY_THROW);
            utilise->gotoStartOfUsedArea(false);
            utilise->gotoEndOfUsedArea(true);
            const auto adresse =
                Reference<css::sheet::XCellRangeAddressable>(curseur, UNO_QUERY_THROW)
                    ->getRangeAddress();
            return static_cast<int>(adresse.EndRow - adresse.StartRow + 1);
        });
    }

    int DerniereLigneUtilisee() override {
        return appeler(*m_inst, quoi(QStringLiteral("plage utilisée")), [&] {
            Reference<css::sheet::XSheetCellCursor> curseur = m_feuille->createCursor();
            Reference<css::sheet::XUsedAreaCursor> utilise(curseur, UNO_QUERY_THROW);
            utilise->gotoEndOfUsedArea(false);
            return static_cast<int>(
                Reference<css::sheet::XCellRangeAddressable>(curseur, UNO_QUERY_THROW)
                    ->getRangeAddress()
                    .EndRow +
                1);
        });
    }

    BlocCellules Lire(int l1, int c1, int l2, int c2) override {
        verifierPlage(l1, c1, l2, c2);
        return appelerLong(*m_inst, quoi(QStringLiteral("lecture")), [&] {
            Reference<css::sheet::XCellRangeData> plage(
                m_feuille->getCellRangeByPosition(c1 - 1, l1 - 1, c2 - 1, l2 - 1), UNO_QUERY_THROW);
            const Sequence<Sequence<Any>> donnees = plage->getDataArray();
            BlocCellules bloc(static_cast<size_t>(donnees.getLength()));
            for (sal_Int32 i = 0; i < donnees.getLength(); ++i) {
                const Sequence<Any>& ligne = donnees[i];
                auto& sortie = bloc[static_cast<size_t>(i)];
                sortie.resize(static_cast<size_t>(ligne.getLength()));
                for (sal_Int32 j = 0; j < ligne.getLength(); ++j) {
                    double nombre = 0;
                    rtl::OUString texte;
                    if (ligne[j] >>= nombre)
                        sortie[static_cast<size_t>(j)] = ValeurCellule::deNombre(nombre);
                    else if (ligne[j] >>= texte)
                        sortie[static_cast<size_t>(j)] = ValeurCellule::deTexte(deOU(texte));
                }
            }
            return bloc;
        });
    }

    void Ecrire(int ligne, int colonne, const QList<QStringList>& lignes) override {
        if (lignes.isEmpty()) return;
        qsizetype largeur = 0;
        for (const QStringList& l : lignes)
            largeur = std::max(largeur, l.size());
        if (largeur == 0) return;
        verifierPlage(ligne, colonne, ligne + static_cast<int>(lignes.size()) - 1,
                      colonne + static_cast<int>(largeur) - 1);
        appelerLong(*m_inst, quoi(QStringLiteral("écriture")), [&] {
            verifierNonProtegee();
            Sequence<Sequence<Any>> donnees(static_cast<sal_Int32>(lignes.size()));
            auto* d = donnees.getArray();
            for (qsizetype i = 0; i < lignes.size(); ++i) {
                Sequence<Any> l(static_cast<sal_Int32>(largeur));
                auto* cellules = l.getArray();
                for (qsizetype j = 0; j < largeur; ++j)
                    cellules[j] <<= versOU(j < lignes[i].size() ? lignes[i][j] : QString());
                d[i] = l;
            }
            Reference<css::sheet::XCellRangeData> plage(
                m_feuille->getCellRangeByPosition(colonne - 1, ligne - 1,
                                                  colonne + static_cast<int>(largeur) - 2,
                                                  ligne + static_cast<int>(lignes.size()) - 2),
                UNO_QUERY_THROW);
            plage->setDataArray(donnees);
        });
    }

    void Effacer(int l1, int c1, int l2, int c2) override {
        verifierPlage(l1, c1, l2, c2);
        appelerLong(*m_inst, quoi(QStringLiteral("effacement")), [&] {
            verifierNonProtegee();
            Reference<css::sheet::XSheetOperation> op(
                m_feuille->getCellRangeByPosition(c1 - 1, l1 - 1, c2 - 1, l2 - 1), UNO_QUERY_THROW);
            namespace F = css::sheet::CellFlags;
            op->clearContents(F::VALUE | F::DATETIME | F::STRING | F::FORMULA | F::ANNOTATION);
        });
    }

    Reference<css::sheet::XSpreadsheet> uno() const { return m_feuille; }
    Instance& instance() { return *m_inst; }

private:
    QString quoi(const QString& operation) const {
        return QStringLiteral("%1 de la feuille « %2 »").arg(operation, m_nom);
    }
    void verifierPlage(int l1, int c1, int l2, int c2) const {
        // Bornes du format .xls : 65536 lignes, 256 colonnes.
        if (l1 < 1 || c1 < 1 || l2 < l1 || c2 < c1 || l2 > 65536 || c2 > 256)
            throw Erreur(QStringLiteral("Cellules hors de la feuille « %1 »").arg(m_nom));
    }
    // LibreOffice écrit sans rien dire dans une feuille protégée ; le tableur classique refuse.
    void verifierNonProtegee() {
        if (Reference<css::util::XProtectable>(m_feuille, UNO_QUERY_THROW)->isProtected())
            throw Erreur(QStringLiteral("La feuille « %1 » est protégée : ses cellules ne peuvent "
                                        "pas être modifiées")
                             .arg(m_nom));
    }

    std::shared_ptr<Instance> m_inst;
    Reference<css::frame::XModel> m_modele;
    Reference<css::sheet::XSpreadsheet> m_feuille;
    QString m_nom;
};

class ClasseurLO : public Classeur {
public:
    ClasseurLO(std::shared_ptr<Instance> inst, QString chemin, Reference<css::lang::XComponent> doc)
        : m_inst(std::move(inst)), m_chemin(std::move(chemin)), m_doc(std::move(doc)),
          m_modele(m_doc, UNO_QUERY) {}
    ~ClasseurLO() override {
        try {
            Fermer();
        } catch (...) {
        }
    }

    QString Chemin() const override { return m_chemin; }

    Feuille& feuille(const QString& nom) override {
        if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
        for (auto& f : m_feuilles)
            if (f->Nom() == nom) return *f;
        auto uno = appeler(*m_inst, QStringLiteral("feuille « %1 »").arg(nom), [&] {
            Reference<css::sheet::XSpreadsheetDocument> doc(m_doc, UNO_QUERY_THROW);
            Reference<css::container::XNameAccess> feuilles(doc->getSheets(), UNO_QUERY_THROW);
            try {
                return Reference<css::sheet::XSpreadsheet>(feuilles->getByName(versOU(nom)),
                                                           UNO_QUERY_THROW);
            } catch (const css::container::NoSuchElementException&) {
                throw Erreur(QStringLiteral("La feuille « %1 » n'existe pas dans le classeur %2")
                                 .arg(nom, m_chemin));
            }
        });
        m_feuilles.push_back(std::make_unique<FeuilleLO>(m_inst, m_modele, uno, nom));
        return *m_feuilles.back();
    }

    void Enregistrer() override {
        if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
        appelerLong(*m_inst, QStringLiteral("enregistrement de %1").arg(m_chemin), [&] {
            Reference<css::frame::XStorable> stockable(m_doc, UNO_QUERY_THROW);
            if (stockable->isReadonly())
                throw Erreur(QStringLiteral("Le classeur %1 est en lecture seule").arg(m_chemin));
            try {
                stockable->store();
            } catch (const css::io::IOException& e) {
                throw Erreur(QStringLiteral("Impossible d'enregistrer le classeur %1 %2")
                                 .arg(m_chemin, deOU(e.Message))
                                 .trimmed());
            }
        });
    }

    void Fermer() override {
        if (!m_doc.is()) return;
        m_feuilles.clear();
        Reference<css::lang::XComponent> doc = m_doc;
        m_doc.clear();
        m_modele.clear();
        {
            std::lock_guard v(m_inst->mutexOuverts);
            m_inst->ouverts.erase(m_chemin);
        }
        appelerLong(*m_inst, QStringLiteral("fermeture de %1").arg(m_chemin), [&] {
            Reference<css::util::XCloseable> fermable(doc, UNO_QUERY);
            try {
                if (fermable.is())
                    fermable->close(true);
                else
                    doc->dispose();
            } catch (const css::util::CloseVetoException&) {
                doc->dispose();
            }
        });
    }

    Reference<css::lang::XComponent> document() const { return m_doc; }
    Instance& instance() { return *m_inst; }

private:
    std::shared_ptr<Instance> m_inst;
    QString m_chemin;
    Reference<css::lang::XComponent> m_doc;
    Reference<css::frame::XModel> m_modele;
    std::vector<std::unique_ptr<FeuilleLO>> m_feuilles;
};

class TableurLO : public Tableur {
public:
    TableurLO() : m_inst(Reserve::elle().prendre()) {}
    ~TableurLO() override {
        try {
            Quitter();
        } catch (...) {
        }
    }

    std::unique_ptr<Classeur> Ouvrir(const QString& chemin) override {
        const QString absolu = QFileInfo(chemin).absoluteFilePath();
        const QFileInfo info(absolu);
        if (!info.exists())
            throw Erreur(QStringLiteral("Le fichier %1 est introuvable").arg(chemin));
        if (!info.isFile() || !info.isReadable())
            throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu").arg(chemin));
        // Réservé avant le chargement : la boucle d'événements tourne pendant qu'il se fait, et une
        // action imbriquée ne doit pas charger le même fichier dans le même soffice.
        {
            std::lock_guard v(m_inst->mutexOuverts);
            if (m_inst->ouverts.count(absolu))
                throw Erreur(
                    QStringLiteral("Le classeur %1 est déjà en cours de traitement").arg(chemin));
            const QString occupant = OccupantClasseur(absolu);
            if (!occupant.isEmpty()) throw Erreur(occupant);
            m_inst->ouverts[absolu] = {};
        }
        m_mesClasseurs.push_back(absolu);
        try {
            return ouvrirReserve(chemin, absolu);
        } catch (...) {
            {
                std::lock_guard v(m_inst->mutexOuverts);
                m_inst->ouverts.erase(absolu);
            }
            // Un soffice mort pendant le chargement laisse son verrou : c'est le nôtre.
            if (!m_inst->vivante()) QFile::remove(FichierVerrouLibreOffice(absolu));
            throw;
        }
    }

    std::unique_ptr<Classeur> ouvrirReserve(const QString& chemin, const QString& absolu) {
        auto doc = appelerLong(*m_inst, QStringLiteral("ouverture de %1").arg(chemin), [&] {
            Reference<css::frame::XComponentLoader> chargeur(m_inst->bureau, UNO_QUERY_THROW);
            Sequence<css::beans::PropertyValue> args(4);
            auto* a = args.getArray();
            a[0] = propriete("Hidden", Any(true));
            a[1] = propriete("InteractionHandler", Any(Reference<css::task::XInteractionHandler>(
                                                       new GestionnaireInteraction)));
            a[2] = propriete("MacroExecutionMode", Any(sal_Int16(0))); // jamais
            a[3] = propriete("UpdateDocMode", Any(sal_Int16(0)));      // pas de liens
            Reference<css::lang::XComponent> composant;
            try {
                composant = chargeur->loadComponentFromURL(urlDe(absolu), "_blank", 0, args);
            } catch (const css::lang::IllegalArgumentException&) {
            } catch (const css::io::IOException&) {
            }
            if (!composant.is())
                throw Erreur(QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xls) "
                                            "lisible")
                                 .arg(chemin));
            // Sans ce contrôle, un texte nommé .xls s'ouvre en CSV et serait réécrit comme tel.
            QString filtre;
            Reference<css::frame::XModel> modele(composant, UNO_QUERY);
            if (modele.is()) {
                const auto args2 = modele->getArgs();
                for (sal_Int32 i = 0; i < args2.getLength(); ++i)
                    if (args2[i].Name == "FilterName") {
                        rtl::OUString f;
                        args2[i].Value >>= f;
                        filtre = deOU(f);
                    }
            }
            Reference<css::sheet::XSpreadsheetDocument> tableur(composant, UNO_QUERY);
            Reference<css::frame::XStorable> stockable(composant, UNO_QUERY);
            const bool ancienFormat = filtre.startsWith(QStringLiteral("MS Excel 97")) ||
                                      filtre.startsWith(QStringLiteral("MS Excel 95")) ||
                                      filtre.startsWith(QStringLiteral("MS Excel 5.0"));
            const bool lectureSeule = stockable.is() && stockable->isReadonly();
            if (!tableur.is() || !ancienFormat || lectureSeule) {
                Reference<css::util::XCloseable> fermable(composant, UNO_QUERY);
                try {
                    if (fermable.is()) fermable->close(true);
                } catch (const css::util::CloseVetoException&) {
                }
                if (lectureSeule && ancienFormat)
                    throw Erreur(QStringLiteral("Le classeur %1 est ouvert dans un autre programme")
                                     .arg(chemin));
                throw Erreur(
                    QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xls)").arg(chemin));
            }
            return composant;
        });
        {
            std::lock_guard v(m_inst->mutexOuverts);
            m_inst->ouverts[absolu] = doc;
        }
        return std::make_unique<ClasseurLO>(m_inst, absolu, doc);
    }

    void Quitter() override {
        if (!m_inst) return;
        // Ce que l'action a laissé ouvert est fermé sans enregistrer.
        for (const QString& chemin : m_mesClasseurs) {
            Reference<css::lang::XComponent> doc;
            {
                std::lock_guard v(m_inst->mutexOuverts);
                auto it = m_inst->ouverts.find(chemin);
                if (it == m_inst->ouverts.end()) continue;
                doc = it->second;
                m_inst->ouverts.erase(it);
            }
            if (!doc.is()) continue;
            try {
                appelerLong(*m_inst, QStringLiteral("fermeture de %1").arg(chemin), [&] {
                    Reference<css::util::XCloseable> fermable(doc, UNO_QUERY);
                    if (fermable.is()) fermable->close(true);
                });
            } catch (...) {
                QFile::remove(FichierVerrouLibreOffice(chemin));
            }
        }
        m_mesClasseurs.clear();
        auto inst = std::move(m_inst);
        Reserve::elle().rendre(inst);
    }

    std::shared_ptr<Instance> instance() const { return m_inst; }

private:
    std::shared_ptr<Instance> m_inst;
    std::vector<QString> m_mesClasseurs;
};

} // namespace

std::unique_ptr<Tableur> CreerTableur() {
    return std::make_unique<TableurLO>();
}

bool AvecTableur(const std::function<bool(Tableur&)>& operation) {
    std::unique_ptr<Tableur> tableur;
    try {
        tableur = CreerTableur();
    } catch (const Erreur& e) {
        AfficherMessage(QStringLiteral("Vivozorozozuv"), Boutons::Ok | Boutons::Information,
                        e.description() + QStringLiteral(" !"));
        return false;
    }
    const bool resultat = operation(*tableur);
    tableur->Quitter();
    return resultat;
}
void PrechaufferTableur() {
    Reserve::elle().prechauffer();
}
void ArreterTableur() {
    Reserve::elle().arreter();
}
bool ClasseurEnTraitement(const QString& chemin) {
    return Reserve::elle().tient(chemin);
}
void DefinirDelaiReponse(int ms) {
    g_delaiReponseMs = ms;
}
void NettoyerEnUrgence() {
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

long long ProcessusTableur() {
    return Reserve::elle().pid();
}

std::unique_ptr<Classeur> CreerClasseur(Tableur& tableur, const QString& chemin,
                                        const QStringList& feuilles) {
    auto* lo = dynamic_cast<TableurLO*>(&tableur);
    if (!lo || !lo->instance()) throw Erreur(QStringLiteral("Tableur LibreOffice attendu"));
    Instance& inst = *lo->instance();
    const QString occupant = OccupantClasseur(chemin);
    if (!occupant.isEmpty()) throw Erreur(occupant);
    appeler(inst, QStringLiteral("création de %1").arg(chemin), [&] {
        Reference<css::frame::XComponentLoader> chargeur(inst.bureau, UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> args(1);
        args.getArray()[0] = propriete("Hidden", Any(true));
        Reference<css::lang::XComponent> doc =
            chargeur->loadComponentFromURL("private:factory/scalc", "_blank", 0, args);
        Reference<css::sheet::XSpreadsheetDocument> tableurDoc(doc, UNO_QUERY_THROW);
        Reference<css::sheet::XSpreadsheets> lesFeuilles = tableurDoc->getSheets();
        Reference<css::container::XIndexAccess> index(lesFeuilles, UNO_QUERY_THROW);
        for (int i = 0; i < feuilles.size(); ++i) {
            if (i < index->getCount())
                Reference<css::container::XNamed>(index->getByIndex(i), UNO_QUERY_THROW)
                    ->setName(versOU(feuilles[i]));
            else
                lesFeuilles->insertNewByName(versOU(feuilles[i]), static_cast<sal_Int16>(i));
        }
        while (index->getCount() > feuilles.size())
            lesFeuilles->removeByName(Reference<css::container::XNamed>(
                                          index->getByIndex(index->getCount() - 1), UNO_QUERY_THROW)
                                          ->getName());
        Sequence<css::beans::PropertyValue> format(1);
        format.getArray()[0] = propriete("FilterName", Any(rtl::OUString("MS Excel 97")));
        Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)->storeAsURL(urlDe(chemin), format);
        Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    });
    return tableur.Ouvrir(chemin);
}

void ProtegerAvecMotDePasse(Feuille& feuille, const QString& motDePasse) {
    auto* lo = dynamic_cast<FeuilleLO*>(&feuille);
    if (!lo) throw Erreur(QStringLiteral("Feuille LibreOffice attendue"));
    appeler(lo->instance(), QStringLiteral("protection"), [&] {
        Reference<css::util::XProtectable>(lo->uno(), UNO_QUERY_THROW)->protect(versOU(motDePasse));
    });
}

void EcrireValeurs(Feuille& feuille, int ligne, int colonne, const QList<QVariantList>& lignes) {
    auto* lo = dynamic_cast<FeuilleLO*>(&feuille);
    if (!lo) throw Erreur(QStringLiteral("Feuille LibreOffice attendue"));
    qsizetype largeur = 0;
    for (const auto& l : lignes)
        largeur = std::max(largeur, l.size());
    if (lignes.isEmpty() || largeur == 0) return;
    appeler(lo->instance(), QStringLiteral("écriture"), [&] {
        Sequence<Sequence<Any>> donnees(static_cast<sal_Int32>(lignes.size()));
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            Sequence<Any> l(static_cast<sal_Int32>(largeur));
            for (qsizetype j = 0; j < largeur; ++j) {
                const QVariant v = j < lignes[i].size() ? lignes[i][j] : QVariant();
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    l.getArray()[j] <<= v.toDouble();
                else
                    l.getArray()[j] <<= versOU(v.toString());
            }
            donnees.getArray()[i] = l;
        }
        Reference<css::sheet::XCellRangeData>(
            lo->uno()->getCellRangeByPosition(colonne - 1, ligne - 1,
                                              colonne + static_cast<int>(largeur) - 2,
                                              ligne + static_cast<int>(lignes.size()) - 2),
            UNO_QUERY_THROW)
            ->setDataArray(donnees);
    });
}
