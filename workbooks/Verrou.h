#pragma once
// Un classeur tenu par un autre programme : le fichier verrou de LibreOffice ".~lock.NOM#" à côté
// du classeur, ou un verrou consultatif (fcntl ou flock) posé sur le fichier par un autre
// processus.
#include <QString>

// Texte vide quand le fichier est libre ; sinon la raison, pour l'opérateur. Le verrou qu'un
// soffice du programme a laissé en mourant avec lui (programme tué) est effacé : il ne tient plus
// rien.
QString OccupantClasseur(const QString& chemin);
// Nom du fichier verrou que LibreOffice pose à côté d'un classeur ouvert.
QString FichierVerrouLibreOffice(const QString& chemin);
