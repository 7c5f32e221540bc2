#pragma once
// Un classeur tenu par un autre programme : le fichier verrou de LibreOffice ".~lock.NOM#" à côté
// du classeur, ou un verrou consultatif (fcntl, OFD ou flock) posé sur le fichier par un autre
// processus. Et les copies temporaires "lu….tmp" qu'un soffice tué pendant un enregistrement
// laisse à côté du classeur.
#include <QList>
#include <QString>
#include <sys/types.h>

// Texte vide quand le fichier est libre ; sinon la raison, pour l'opérateur, qui nomme celui qui
// le tient (et dit comment le libérer) ou dit qu'il est inconnu. Le verrou qu'un soffice du
// programme a laissé en mourant avec lui (programme tué) est effacé : il ne tient plus rien.
QString OccupantClasseur(const QString& chemin);
// Un fichier verrou qui nomme l'utilisateur sur ce poste alors qu'aucun de ses LibreOffice ne
// tourne (les soffice du programme exceptés, s'ils ne le tiennent pas) : l'opérateur l'apprend et
// peut l'effacer (Oui/Non). Effacé, l'action continue.
enum class VerrouAbandonne { Aucun, Efface, Garde };
VerrouAbandonne ProposerEffacerVerrouAbandonne(const QString& chemin);
// Pourquoi le classeur ne pourra pas être enregistré, vu du système : classeur ou dossier en
// lecture seule (droits, ou disque monté en lecture seule), disque plein (moins que la taille du
// classeur et une marge). Vide quand rien ne s'y oppose. La cause, et ce qu'il faut faire.
QString CauseEcritureImpossible(const QString& chemin);
// Le disque du classeur n'a plus de quoi y écrire ; vide sinon. Pour dire pourquoi une ouverture
// ou un enregistrement a échoué.
QString CauseDisquePlein(const QString& chemin);

// Nom du fichier verrou que LibreOffice pose à côté d'un classeur ouvert.
QString FichierVerrouLibreOffice(const QString& chemin);

// Une copie temporaire de LibreOffice à côté d'un classeur.
struct TemporaireLibreOffice {
    QString chemin;
    ino_t inode = 0;
};
// Les "lu….tmp" du dossier du classeur (fichiers ordinaires de l'utilisateur, liens exclus).
QList<TemporaireLibreOffice> TemporairesLibreOffice(const QString& classeur);
// L'enregistrement du classeur par le soffice `soffice` a échoué : les temporaires apparus depuis
// `avant` sont les siens, à effacer à la prochaine action sur ce classeur.
void NoterRestesEnregistrement(const QString& classeur, const QList<TemporaireLibreOffice>& avant,
                               pid_t soffice);
// Efface les restes notés pour ce classeur quand leur soffice est mort et que personne ne les tient
// ouverts ; les autres restent notés.
void EffacerRestesEnregistrement(const QString& classeur);
