#include "shell/classeurs/ChoixFichier.h"
#include "base/Couture.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <exception>

namespace {

struct ChoixInstalle : Couture<ChoixInstalle, ChoixFichier> {};

// Les colonnes taille, genre et date de la boîte, en français quelle que soit la langue du poste
// (Qt les écrit dans celle du poste, et le genre d'un fichier vient de la base des types).
class ColonnesEnFrancais : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !fichiers || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = fichiers->fileInfo(mapToSource(index));
        const QLocale francais(QLocale::French, QLocale::France);
        switch (index.column()) {
        case 1:
            return info.isFile() ? francais.formattedDataSize(info.size()) : QString();
        case 2:
            if (info.isRoot()) return QStringLiteral("Lecteur");
            if (info.isDir()) return QStringLiteral("Dossier");
            return info.suffix().isEmpty() ? QStringLiteral("Fichier")
                                           : QStringLiteral("Fichier %1").arg(info.suffix());
        case 3:
            return francais.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// La vraie boîte. Elle ne rend qu'un fichier existant : un classeur qui n'existe pas ne peut
// servir à aucune course.
QString BoiteOuverture(const DemandeFichier& d) {
    static QString dernierDossier;
    QString dossier = d.dossier.trimmed();
    if (dossier.isEmpty()) dossier = dernierDossier;
    if (dossier.isEmpty()) dossier = QDir::homePath();
    QFileDialog boite(d.fenetre, d.titre, dossier, d.filtre);
    boite.setObjectName(QStringLiteral("boitedial"));
    // La boîte de Qt, traduite par le programme, plutôt que celle du bureau dans sa langue.
    boite.setOption(QFileDialog::DontUseNativeDialog);
    boite.setProxyModel(new ColonnesEnFrancais(&boite));
    boite.setAcceptMode(QFileDialog::AcceptOpen);
    boite.setFileMode(QFileDialog::ExistingFile);
    if (!d.fichier.isEmpty() && !d.fichier.contains(u'*') && !d.fichier.contains(u'?'))
        boite.selectFile(d.fichier);
    if (boite.exec() != QDialog::Accepted || boite.selectedFiles().isEmpty())
        throw Erreur(TexteAnnulationChoix);
    const QString chemin = boite.selectedFiles().constFirst();
    dernierDossier = QFileInfo(chemin).absolutePath();
    return chemin;
}

// "Description|motif|Description|motif" du système -> "Description (motif);;..." de Qt.
QString FiltreQt(const QString& filtre) {
    const QStringList parties = filtre.split(u'|');
    QStringList filtres;
    for (qsizetype i = 0; i + 1 < parties.size(); i += 2) {
        const QString description = parties.at(i).trimmed();
        const QString motif = parties.at(i + 1).trimmed().replace(u';', u' ');
        filtres << (description.contains(u'(') ? description
                                               : description + QStringLiteral(" (") + motif + u')');
    }
    return filtres.isEmpty() ? filtre : filtres.join(QStringLiteral(";;"));
}

} // namespace

void InstallerChoixFichier(ChoixFichier choix) {
    ChoixInstalle::Installer(std::move(choix));
}

QString ChoisirFichier(const QString& titre, const QString& dossier, const QString& filtre,
                       QWidget* fenetre, ChampTravail& champ) {
    QString description;
    try {
        DemandeFichier d;
        d.titre = titre;
        d.dossier = dossier;
        d.filtre = FiltreQt(filtre);
        // Nom de départ : le tag du champ, sinon les cinq caractères qui suivent le premier "|".
        const qsizetype barre = filtre.indexOf(u'|');
        d.fichier = !champ.Tag.trimmed().isEmpty() ? champ.Tag
                    : barre >= 0                   ? filtre.mid(barre + 1, 5)
                                                   : QString();
        d.fenetre = fenetre;
        QString f = ChoixInstalle::Appeler(BoiteOuverture, d);
        champ.Tag.clear();
        // Le dossier, jusqu'au dernier "/" compris, va dans le tag ; reste le nom seul.
        const qsizetype dernier = f.lastIndexOf(u'/');
        if (dernier >= 0) {
            champ.Tag += f.left(dernier + 1);
            f.remove(0, dernier + 1);
        }
        return f;
    } catch (const Erreur& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    AfficherMessage(QStringLiteral("Erreur"), Boutons::Exclamation, description);
    return {};
}
