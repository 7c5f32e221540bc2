#pragma once
// Les causes d'échec du système en français : la bibliothèque C et Qt les donnent en anglais sur un
// poste sans paramètres régionaux français, au milieu de messages en français.
#include <QFileDevice>
#include <QString>
#include <cerrno>

inline QString TexteErreurSysteme(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permission refusée");
    case ENOENT:
        return QStringLiteral("aucun fichier ou dossier de ce nom");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    case EBUSY:
        return QStringLiteral("périphérique ou ressource occupé");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("périphérique absent");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENAMETOOLONG:
        return QStringLiteral("nom de fichier trop long");
    case ELOOP:
        return QStringLiteral("trop de niveaux de liens symboliques");
    case ENOTTY:
        return QStringLiteral("ce n'est pas un port série");
    case EINVAL:
        return QStringLiteral("argument non valide");
    default:
        return QStringLiteral("erreur du système n° %1").arg(code);
    }
}

// La cause d'un échec de fichier : errno relevé juste après l'appel qui a échoué, sinon le genre
// d'erreur que Qt a noté.
inline QString TexteErreurFichier(const QFileDevice& f, int code) {
    if (code != 0) return TexteErreurSysteme(code);
    switch (f.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("permission refusée");
    case QFileDevice::ReadError:
        return QStringLiteral("erreur de lecture");
    case QFileDevice::WriteError:
        return QStringLiteral("erreur d'écriture");
    case QFileDevice::ResourceError:
        return QStringLiteral("ressources du système épuisées");
    case QFileDevice::RenameError:
        return QStringLiteral("le fichier n'a pas pu être remplacé");
    default:
        return QStringLiteral("erreur inconnue");
    }
}
