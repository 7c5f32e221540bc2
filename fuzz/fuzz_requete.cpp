// Octets quelconques reçus par le serveur des résultats, en un ou deux morceaux. Propriétés :
// au-delà de la borne des en-têtes, la requête n'est jamais incomplète (un client ne fait pas
// garder plus) ; un refus porte un code connu et une raison ; une requête acceptée vient d'en-têtes
// finis et demande un chemin lisible qui commence par "/", sans "?" ; une requête déjà lue se lit
// de même quoi qu'il arrive ensuite.
#include "fuzz/Entree.h"
#include "publication/Requete.h"
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray recu(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const LectureRequete l = LireRequete(recu);
    static const QSet<int> Codes = {400, 405, 413, 414, 431, 501, 505};
    switch (l.etat) {
    case LectureRequete::Incomplete:
        if (recu.size() > LectureRequete::EntetesMax) Echec("incomplète au-delà de la borne");
        break;
    case LectureRequete::Refusee:
        if (!Codes.contains(l.statut) || l.raison.isEmpty())
            Echec("refus sans code ou sans raison", QString::number(l.statut));
        break;
    case LectureRequete::Acceptee:
        if (!recu.contains("\r\n\r\n")) Echec("acceptée sans la fin des en-têtes");
        if (!l.chemin.startsWith('/') || l.chemin.contains('?'))
            Echec("chemin", QString::fromLatin1(l.chemin));
        for (char c : l.chemin)
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                Echec("chemin illisible", QString::fromLatin1(l.chemin));
        break;
    }
    // Ce qui suit une requête lue ne la change pas.
    if (l.etat != LectureRequete::Incomplete) {
        const LectureRequete suite = LireRequete(recu + "\r\n\r\nGET / HTTP/1.1\r\n");
        if (l.etat == LectureRequete::Acceptee &&
            (suite.etat != l.etat || suite.chemin != l.chemin || suite.tete != l.tete))
            Echec("requête acceptée changée par la suite");
    }
    return 0;
}
