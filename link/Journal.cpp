#include "link/Journal.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "timing/HorlogeCourse.h"
#include "timing/Programme.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace {

const QString formatHeure = QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz");
const QString champEndommage = QStringLiteral("endommagé");

QString Echapper(const QString& s) {
    QString e;
    e.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || c == u'\\' || c.unicode() == 0x7F)
            e += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            e += c;
    }
    return e;
}

std::optional<QString> Retablir(QStringView s) {
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\') {
            r += s[i];
            continue;
        }
        if (i + 3 >= s.size() || s[i + 1] != u'x') return std::nullopt;
        bool ok = false;
        const uint v = s.mid(i + 2, 2).toUInt(&ok, 16);
        if (!ok) return std::nullopt;
        r += QChar(char16_t(v));
        i += 3;
    }
    return r;
}

} // namespace

QString TexteLigneJournal(const LigneJournal& l) {
    QString t = l.recu.toString(formatHeure) + u'\t' + Echapper(l.enregistrement);
    if (l.endommage) t += u'\t' + champEndommage;
    return t;
}

std::optional<LigneJournal> LireLigneJournal(const QString& texte) {
    if (texte.startsWith(u'#')) return std::nullopt;
    const QStringList champs = texte.split(u'\t');
    if (champs.size() < 2 || champs.size() > 3) return std::nullopt;
    LigneJournal l;
    l.recu = QDateTime::fromString(champs[0], formatHeure);
    if (!l.recu.isValid()) return std::nullopt;
    const std::optional<QString> e = Retablir(champs[1]);
    if (!e) return std::nullopt;
    l.enregistrement = *e;
    l.endommage = champs.size() == 3 && champs[2] == champEndommage;
    if (champs.size() == 3 && !l.endommage) return std::nullopt;
    return l;
}

namespace {
const QString genresEvenement[] = {
    QStringLiteral("départ"),        QStringLiteral("suspension"),
    QStringLiteral("reprise"),       QStringLiteral("arrêt"),
    QStringLiteral("récupération"),  QStringLiteral("remise à l'heure"),
    QStringLiteral("remise à zéro"), QStringLiteral("drapeau annulé"),
    QStringLiteral("clôture")};
const QString champEpoque = QStringLiteral("époque");
} // namespace

QString TexteEvenementJournal(const EvenementJournal& e) {
    return e.quand.toString(formatHeure) + u'\t' + e.genre + u'\t' + QString::number(e.course) +
           u'\t' + e.decalage + u'\t' + e.horloge +
           (e.arrivee.isEmpty() ? QString() : u'\t' + e.arrivee);
}

QString TexteEpoqueJournal(const EpoqueJournal& e) {
    return e.quand.toString(formatHeure) + u'\t' + champEpoque + u'\t' + QString::number(e.epoque);
}

std::optional<EpoqueJournal> LireEpoqueJournal(const QString& texte) {
    const QStringList champs = texte.split(u'\t');
    if (champs.size() != 3 || champs[1] != champEpoque) return std::nullopt;
    EpoqueJournal e;
    e.quand = QDateTime::fromString(champs[0], formatHeure);
    bool ok = false;
    e.epoque = champs[2].toLongLong(&ok);
    if (!e.quand.isValid() || !ok || e.epoque <= 0) return std::nullopt;
    return e;
}

std::optional<EvenementJournal> LireEvenementJournal(const QString& texte) {
    const QStringList champs = texte.split(u'\t');
    // Quatre champs : journal d'une version qui n'écrivait pas l'horloge de la course.
    // Cinq : sans l'arrivée de la course.
    if (champs.size() < 4 || champs.size() > 6) return std::nullopt;
    EvenementJournal e;
    e.quand = QDateTime::fromString(champs[0], formatHeure);
    e.genre = champs[1];
    bool ok = false;
    e.course = champs[2].toInt(&ok);
    e.decalage = champs[3];
    if (champs.size() >= 5) e.horloge = champs[4];
    if (champs.size() == 6) e.arrivee = champs[5];
    if (!e.quand.isValid() || !ok || e.course < 1 || e.course > 4 ||
        std::find(std::begin(genresEvenement), std::end(genresEvenement), e.genre) ==
            std::end(genresEvenement) ||
        (champs.size() >= 5 && !HorlogeCourse::lire(e.horloge)) ||
        (champs.size() == 6 && !EtatArrivee::lire(e.arrivee)))
        return std::nullopt;
    return e;
}

QString JournalPassages::DossierPour(const Programme& courses) {
    for (int n = 1; n <= 4; ++n) {
        const QString chemin = courses.CheminClasseur[static_cast<size_t>(n)].trimmed();
        if (!chemin.isEmpty()) return QFileInfo(chemin).absolutePath();
    }
    return DossierProgramme();
}

void JournalPassages::fermer() {
    m_fichier.close();
    m_chemin.clear();
    m_panneDite = false;
}

void JournalPassages::signalerPanne(const QString& cause) {
    if (m_panneDite) return;
    m_panneDite = true;
    AfficherMessage(QStringLiteral("Journal des passages"), Boutons::Ok + Boutons::Information,
                    QStringLiteral("Le journal des passages ne peut pas être écrit (%1 : %2) : le "
                                   "chronométrage continue, mais sans journal. Vérifiez le "
                                   "dossier et la place sur le disque !")
                        .arg(m_chemin, cause));
}

void JournalPassages::ecrire(const Programme& courses, const QDateTime& recu,
                             const QStringList& enregistrements, const QList<bool>& endommages) {
    if (enregistrements.isEmpty()) return;
    QByteArray lot;
    for (qsizetype i = 0; i < enregistrements.size(); ++i) {
        lot += TexteLigneJournal({recu, enregistrements[i], i < endommages.size() && endommages[i]})
                   .toUtf8();
        lot += '\n';
    }
    ajouter(courses, recu, lot);
}

void JournalPassages::ecrire(const Programme& courses, const EvenementJournal& evenement) {
    ajouter(courses, evenement.quand, TexteEvenementJournal(evenement).toUtf8() + '\n');
}

void JournalPassages::ecrire(const Programme& courses, const EpoqueJournal& epoque) {
    ajouter(courses, epoque.quand, TexteEpoqueJournal(epoque).toUtf8() + '\n');
}

void JournalPassages::ajouter(const Programme& courses, const QDateTime& quand,
                              const QByteArray& lignes) {
    if (m_chemin.isEmpty()) {
        // Un nom par exécution : l'heure de la première écriture, et un suffixe si deux
        // exécutions commencent dans la même seconde.
        const QString base = QDir(DossierPour(courses))
                                 .filePath(QStringLiteral("journal-passages-") +
                                           quand.toString(QStringLiteral("yyyyMMdd-HHmmss")));
        m_chemin = base + QStringLiteral(".txt");
        for (int i = 2; QFileInfo::exists(m_chemin); ++i)
            m_chemin = base + QStringLiteral("-%1.txt").arg(i);
    }
    QByteArray lot;
    if (!m_fichier.isOpen()) {
        m_fichier.setFileName(m_chemin);
        // Sans tampon : chaque lot part au système d'un seul write, avant d'être offert aux
        // courses.
        if (!m_fichier.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            signalerPanne(m_fichier.errorString());
            return;
        }
        if (m_fichier.size() == 0)
            lot +=
                QStringLiteral("# Journal des passages, ouvert le %1 ; une ligne par "
                               "enregistrement : heure de réception, enregistrement brut, "
                               "« endommagé » quand sa somme de contrôle est fausse ; une "
                               "ligne par départ, suspension ou reprise d'une course : heure, "
                               "évènement, course, décalage, horloge de la course ; une ligne par "
                               "époque de l'horloge du décodeur : heure, « époque », heure du "
                               "poste (ms UTC) où le décodeur marquait 00:00:00.\n")
                    .arg(quand.toString(formatHeure))
                    .toUtf8();
    }
    lot += lignes;
    if (m_fichier.write(lot) != lot.size()) {
        signalerPanne(m_fichier.errorString());
        // Le fichier est rouvert au lot suivant : la place libérée, le journal reprend.
        m_fichier.close();
    }
}
