#include "publication/ExportSite.h"
#include "publication/Diffusion.h"
#include "publication/Pages.h"
#include "publication/ResultatsPdf.h"
#include "timing/Programme.h"
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>

namespace {

// Un fichier remplacé d'un coup : écrit à côté, puis renommé.
QString Ecrire(const QString& chemin, const QByteArray& contenu) {
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size() || !f.commit())
        return QStringLiteral("Le fichier %1 ne peut pas être écrit : %2")
            .arg(chemin, f.errorString());
    return {};
}

// Le plus long délai entre deux reprises d'un envoi.
constexpr int RepriseMaxMs = 300000;

} // namespace

QString EcrireSite(const std::vector<InstantaneCourse>& courses, const QString& dossier,
                   const QDateTime& quand, const QString& adresseSite) {
    QDir d(dossier);
    if (!d.mkpath(QStringLiteral(".")))
        return QStringLiteral("Le dossier %1 ne peut pas être créé.").arg(dossier);
    std::vector<const InstantaneCourse*> liste;
    for (const InstantaneCourse& c : courses)
        liste.push_back(&c);
    QString echec;
    const auto ecrire = [&](const QString& nom, const QByteArray& contenu) {
        if (echec.isEmpty()) echec = Ecrire(d.filePath(nom), contenu);
    };
    QByteArray type;
    ecrire(QStringLiteral("resultats.css"), FichierStatique("/resultats.css", type));
    ecrire(QStringLiteral("resultats.js"), FichierStatique("/resultats.js", type));
    for (const InstantaneCourse& c : courses) {
        const QString n = QString::number(c.numero);
        ecrire(QStringLiteral("course-%1.html").arg(n), PageCourse(c, false, true));
        ecrire(QStringLiteral("annonceur-%1.html").arg(n), PageCourse(c, true, true));
        ecrire(QStringLiteral("course-%1.json").arg(n), JsonComplet(c));
        if (echec.isEmpty()) {
            // Le PDF écrit à côté puis renommé, comme les autres fichiers.
            const QString pdf = d.filePath(QStringLiteral("course-%1.pdf").arg(n));
            const QString temporaire = pdf + QStringLiteral(".part");
            const QString adresse =
                adresseSite.isEmpty()
                    ? QString()
                    : (adresseSite.endsWith(u'/') ? adresseSite : adresseSite + u'/') +
                          QStringLiteral("course-%1.html").arg(n);
            echec = EcrireResultatsPdf(c, temporaire, quand, adresse);
            if (echec.isEmpty() && !(QFile::remove(pdf) || !QFile::exists(pdf)))
                echec = QStringLiteral("Le fichier %1 ne peut pas être remplacé.").arg(pdf);
            if (echec.isEmpty() && !QFile::rename(temporaire, pdf))
                echec = QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(pdf);
        }
    }
    // L'accueil et sa liste en dernier : ils ne montrent que des courses déjà écrites.
    ecrire(QStringLiteral("courses.json"), ListeCourses(liste));
    ecrire(QStringLiteral("index.html"), PageAccueil(liste, true));
    return echec;
}

ExportSite::ExportSite(Programme& prog, Diffusion& diffusion, const ReglagesExport& reglages,
                       QObject* parent)
    : QObject(parent), m_prog(prog), m_reglages(reglages) {
    m_fil.setMaxThreadCount(1);
    m_minuteur.setSingleShot(true);
    m_minuteur.setInterval(reglages.periodeMs);
    connect(&m_minuteur, &QTimer::timeout, this, &ExportSite::exporter);
    m_reprise.setSingleShot(true);
    connect(&m_reprise, &QTimer::timeout, this, &ExportSite::envoyer);
    // Chaque annonce de la diffusion (une course a changé) appelle un export, regroupé avec
    // les suivants de la période.
    connect(&diffusion, &Diffusion::evenement, this, &ExportSite::marquer);
    // Le premier export tout de suite : le site existe dès le lancement.
    exporter();
}

ExportSite::~ExportSite() {
    if (m_rsync) {
        m_rsync->disconnect(this);
        m_rsync->kill();
        m_rsync->waitForFinished(2000);
    }
    // Un export en cours finit sur son fil avant que cet objet ne disparaisse.
    m_fil.waitForDone();
}

bool ExportSite::occupe() const {
    return m_enExport || m_exportAttendu || m_minuteur.isActive() || m_rsync || m_envoiAttendu ||
           m_reprise.isActive();
}

void ExportSite::marquer() {
    // Le minuteur armé n'est pas relancé : des courses qui changent sans cesse sont exportées
    // à chaque période, pas repoussées.
    if (!m_minuteur.isActive()) m_minuteur.start();
}

void ExportSite::exporterMaintenant() {
    m_minuteur.stop();
    exporter();
}

void ExportSite::exporter() {
    if (m_enExport) {
        m_exportAttendu = true;
        return;
    }
    m_enExport = true;
    // Les photographies sur le fil de l'interface (elles lisent les courses) ; l'écriture, les
    // PDF surtout, sur un autre fil.
    std::vector<InstantaneCourse> courses;
    for (int n = 1; n <= 4; ++n)
        if (CoursePubliee(m_prog, n)) courses.push_back(Photographier(m_prog, n));
    QPointer<ExportSite> moi(this);
    const QString dossier = m_reglages.dossier, adresse = m_reglages.adresseSite;
    const QDateTime quand = QDateTime::currentDateTime();
    m_fil.start([moi, courses = std::move(courses), dossier, adresse, quand] {
        const QString erreur = EcrireSite(courses, dossier, quand, adresse);
        if (moi)
            QMetaObject::invokeMethod(
                moi.data(),
                [moi, erreur] {
                    if (moi) moi->finExport(erreur);
                },
                Qt::QueuedConnection);
    });
}

void ExportSite::finExport(const QString& erreur) {
    m_enExport = false;
    if (erreur.isEmpty()) {
        ++m_etat.exports;
        m_etat.dernierExport = QDateTime::currentDateTime();
        // Une erreur d'export passée est oubliée ; celle d'un envoi attend la reprise.
        if (!m_reprise.isActive()) m_etat.erreur.clear();
        emit exporte();
        envoyer();
    } else {
        m_etat.erreur = erreur;
    }
    emit etatChange();
    if (m_exportAttendu) {
        m_exportAttendu = false;
        marquer();
    }
}

void ExportSite::envoyer() {
    if (m_reglages.cible.isEmpty()) return;
    // Une reprise attendue (l'hébergeur manquait) : c'est elle qui enverra le dossier, tel qu'il
    // sera alors ; un export de plus ne la devance pas.
    if (m_reprise.isActive()) return;
    // Un envoi à la fois ; ce qui change pendant ce temps part à l'envoi suivant, un seul.
    if (m_rsync || m_enExport) {
        m_envoiAttendu = true;
        return;
    }
    m_envoiAttendu = false;
    QStringList ssh{QStringLiteral("ssh"),
                    QStringLiteral("-p"),
                    QString::number(m_reglages.portSsh),
                    QStringLiteral("-o"),
                    QStringLiteral("BatchMode=yes"),
                    QStringLiteral("-o"),
                    QStringLiteral("ConnectTimeout=10"),
                    QStringLiteral("-o"),
                    QStringLiteral("StrictHostKeyChecking=accept-new")};
    if (!m_reglages.cle.isEmpty())
        ssh << QStringLiteral("-i") << m_reglages.cle << QStringLiteral("-o")
            << QStringLiteral("IdentitiesOnly=yes");
    if (!m_reglages.hotesConnus.isEmpty())
        ssh << QStringLiteral("-o")
            << QStringLiteral("UserKnownHostsFile=") + m_reglages.hotesConnus;
    // rsync découpe la commande aux espaces : chaque mot entre apostrophes.
    for (QString& mot : ssh)
        mot = u'\'' + mot.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    m_rsync = std::make_unique<QProcess>();
    m_rsync->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_rsync.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus s) {
        finEnvoi(s == QProcess::NormalExit ? code : -1,
                 QString::fromLocal8Bit(m_rsync->readAll()).trimmed());
    });
    connect(m_rsync.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finEnvoi(-1, QStringLiteral("rsync introuvable (paquet rsync)"));
    });
    QString source = m_reglages.dossier;
    if (!source.endsWith(u'/')) source += u'/';
    // --delay-updates : les fichiers changés n'apparaissent chez l'hébergeur qu'à la fin, tous
    // ensemble.
    m_rsync->start(QStringLiteral("rsync"),
                   {QStringLiteral("-rtz"), QStringLiteral("--delay-updates"),
                    QStringLiteral("--timeout=30"), QStringLiteral("-e"), ssh.join(u' '), source,
                    m_reglages.cible});
}

void ExportSite::finEnvoi(int code, const QString& sortie) {
    if (!m_rsync) return;
    m_rsync.release()->deleteLater();
    if (code == 0) {
        ++m_etat.envois;
        m_etat.erreur.clear();
        m_etat.dernierEnvoi = QDateTime::currentDateTime();
        m_delaiReprise = 0;
        emit envoye();
        emit etatChange();
        if (m_envoiAttendu) envoyer();
        return;
    }
    // Le réseau manque ou l'hôte refuse : repris plus tard, de plus en plus espacé.
    ++m_etat.echecs;
    m_etat.erreur = QStringLiteral("Envoi vers %1 impossible (%2) : %3")
                        .arg(m_reglages.cible)
                        .arg(code)
                        .arg(sortie.right(300));
    m_delaiReprise =
        m_delaiReprise == 0 ? m_reglages.repriseMs : std::min(RepriseMaxMs, m_delaiReprise * 2);
    m_envoiAttendu = false;
    m_reprise.start(m_delaiReprise);
    emit etatChange();
}

QString ExportSite::resume() const {
    if (m_etat.echecs > 0 && !m_etat.erreur.isEmpty() && m_reprise.isActive())
        return QStringLiteral("Envoi du site impossible, nouvel essai dans %1 s")
            .arg((m_delaiReprise + 999) / 1000);
    if (!m_etat.erreur.isEmpty()) return QStringLiteral("Export du site impossible");
    if (m_etat.dernierEnvoi.isValid())
        return QStringLiteral("Site envoyé à %1").arg(m_etat.dernierEnvoi.toString(u"HH:mm:ss"));
    if (m_etat.dernierExport.isValid())
        return QStringLiteral("Site exporté à %1").arg(m_etat.dernierExport.toString(u"HH:mm:ss"));
    return QStringLiteral("Site en préparation");
}
