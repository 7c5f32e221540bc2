#include "publication/Requete.h"
#include <QByteArrayView>
#include <QList>

namespace {

bool EstJeton(QByteArrayView t) {
    if (t.isEmpty()) return false;
    for (char c : t) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok) return false;
    }
    return true;
}

// Le chemin d'une cible : rien que des caractères visibles, sans espace.
bool EstCheminLisible(QByteArrayView c) {
    for (char x : c)
        if (static_cast<unsigned char>(x) <= 0x20 || static_cast<unsigned char>(x) >= 0x7F)
            return false;
    return true;
}

LectureRequete Refus(int statut, const QString& raison, bool tete = false,
                     const QByteArray& autres = QByteArray()) {
    LectureRequete l;
    l.etat = LectureRequete::Refusee;
    l.statut = statut;
    l.raison = raison;
    l.tete = tete;
    l.autres = autres;
    return l;
}

// Les en-têtes entiers, chaque ligne avec sa fin CR LF.
LectureRequete Analyser(const QByteArray& entetes) {
    QList<QByteArray> lignes = entetes.split('\n');
    lignes.removeLast(); // après la dernière fin de ligne
    QByteArray premiere = lignes.first();
    premiere.chop(1); // le CR
    const QList<QByteArray> mots = premiere.split(' ');
    if (mots.size() != 3 || !EstJeton(mots[0]))
        return Refus(400, QStringLiteral("La première ligne de la requête n'est pas lisible."));
    const QByteArray& methode = mots[0];
    const QByteArray& cible = mots[1];
    const QByteArray& version = mots[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        if (version.startsWith("HTTP/"))
            return Refus(505, QStringLiteral("Seul HTTP/1.1 est servi."));
        return Refus(400, QStringLiteral("La version de la requête n'est pas lisible."));
    }
    const bool tete = methode == "HEAD";
    if (methode != "GET" && !tete) {
        static const QList<QByteArray> Connues = {"POST",    "PUT",   "DELETE", "PATCH",
                                                  "OPTIONS", "TRACE", "CONNECT"};
        if (Connues.contains(methode))
            return Refus(405, QStringLiteral("Seules les lectures (GET, HEAD) sont servies."),
                         false, "Allow: GET, HEAD\r\n");
        return Refus(501, QStringLiteral("Méthode inconnue."));
    }
    int hotes = 0;
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        QByteArray l = lignes[i];
        if (!l.endsWith('\r'))
            return Refus(400, QStringLiteral("Fin de ligne sans retour chariot."), tete);
        l.chop(1);
        const qsizetype deux = l.indexOf(':');
        // Pas de ligne repliée (qui commence par une espace), pas d'en-tête sans nom.
        if (deux <= 0 || !EstJeton(QByteArrayView(l).first(deux)))
            return Refus(400, QStringLiteral("En-tête illisible."), tete);
        const QByteArray nom = l.left(deux).toLower();
        const QByteArray valeur = l.mid(deux + 1).trimmed();
        // Un octet de contrôle (NUL compris) dans une valeur : deux lecteurs de la requête ne la
        // comprendraient pas de la même façon.
        for (char x : valeur)
            if ((static_cast<unsigned char>(x) < 0x20 && x != '\t') || x == 0x7F)
                return Refus(400, QStringLiteral("Caractère de contrôle dans un en-tête."), tete);
        if (nom == "host") ++hotes;
        if (nom == "transfer-encoding" || (nom == "content-length" && valeur != "0"))
            return Refus(413, QStringLiteral("Une lecture n'a pas de corps."), tete);
    }
    if (hotes > 1) return Refus(400, QStringLiteral("En-tête Host en double."), tete);
    if (version == "HTTP/1.1" && hotes == 0)
        return Refus(400, QStringLiteral("En-tête Host manquant."), tete);
    // Forme absolue (http://hôte/chemin), celle des mandataires : seul le chemin compte.
    QByteArray chemin = cible;
    if (chemin.size() > 7 && chemin.first(7).toLower() == "http://") {
        const qsizetype barre = chemin.indexOf('/', 7);
        chemin = barre < 0 ? QByteArray("/") : chemin.mid(barre);
        if (barre == 7) return Refus(400, QStringLiteral("Adresse illisible."), tete);
    }
    if (!chemin.startsWith('/') || !EstCheminLisible(cible))
        return Refus(400, QStringLiteral("Adresse illisible."), tete);
    LectureRequete l;
    l.etat = LectureRequete::Acceptee;
    l.tete = tete;
    l.chemin = chemin;
    const qsizetype q = l.chemin.indexOf('?');
    if (q >= 0) l.chemin.truncate(q);
    return l;
}

} // namespace

LectureRequete LireRequete(const QByteArray& tout) {
    // Seule la première requête est lue : ce qu'un client envoie à la suite (requêtes en
    // file) ne la fait pas refuser.
    const qsizetype finPremiere = tout.indexOf("\r\n\r\n");
    const QByteArray recu = finPremiere < 0 ? tout : tout.left(finPremiere + 4);
    const qsizetype finLigne = recu.indexOf("\r\n");
    if ((finLigne < 0 && recu.size() > LectureRequete::LigneMax) ||
        finLigne > LectureRequete::LigneMax)
        return Refus(414, QStringLiteral("La première ligne de la requête est trop longue."));
    if (recu.contains("\n\n"))
        return Refus(400, QStringLiteral("Fin de ligne sans retour chariot."));
    const qsizetype fin = recu.indexOf("\r\n\r\n");
    if ((fin < 0 && recu.size() > LectureRequete::EntetesMax) ||
        fin + 4 > LectureRequete::EntetesMax)
        return Refus(431, QStringLiteral("Les en-têtes de la requête sont trop longs."));
    if (fin < 0) return {};
    return Analyser(recu.left(fin + 2));
}
