#include "shell/InfoBulle.h"
#include <QList>
#include <utility>

namespace {

// Entrées "clé¦texte¥", par famille ; une famille ne se charge que si la clé contient son nom.
const QList<std::pair<QString, QString>>& Familles() {
    static const QList<std::pair<QString, QString>> familles = {
        {QStringLiteral("InfBcmd"),
         QStringLiteral(
             "InfBcmdOk¦Valide le traitement¥"
             "InfBcmdRecherche¦Active la recherche¥"
             "InfBcmdPréparer¦Lance le traitement de préparation¥"
             "InfBcmdImporter¦Permet d'importer des lignes¥"
             "InfBcmdNouveau¦Crée une nouvelle fiche¥"
             "InfBcmdModifier¦Active la modification de la fiche encours¥"
             "InfBcmdEnregistrer¦Enregistrer la liste dans un fichier¥"
             "InfBcmdValider¦Valide la saisie¥"
             "InfBcmdEnvoyer¦Lance l'exécution¥"
             "InfBcmdImprimer¦Active le module d'impression¥"
             "InfBcmdDétail¦Affiche la fiche de détail des informations¥"
             "InfBcmdPropriétés¦Donne accès aux propriétés¥"
             "InfBcmdSupprimer¦Supprime la fiche courante¥"
             "InfBcmdPrécédent¦Affiche la fiche précédente¥"
             "InfBcmdSuivant¦Affiche la fiche suivante¥"
             "InfBcmdContinuer¦Continue la recherche¥"
             "InfBcmdSélection¦Donne accès à la sélection¥"
             "InfBcmdDémarrer¦Lance le traitement¥"
             "InfBcmdRetourner¦Retourne à la fiche précédente¥"
             "InfBcmdRefuser¦Active le refut¥"
             "InfBcmdBudget¦Ouvre le budget protégé¥"
             "InfBcmdAideSociale¦Ouvre les paramètres de l'aide sociale¥"
             "InfBcmdHistorique¦Ouvre l'historique des règlements du protégé¥"
             "InfBcmdPériodiques¦Ouvre les périodiques du protégé¥"
             "InfBcmdRevenus¦Ouvre les revenus du protégé¥"
             "InfBcmdRèglements¦Ouvre factures en attentes du protégé¥"
             "InfBcmdAbandon¦Abandonne les modifications en cours¥"
             "InfBcmdAnnuler¦Annule le traitement¥"
             "InfBcmdFermer¦Ferme la fenêtre en cours¥"
             "InfBcmdAide¦Affiche l'aide pour cette transaction¥"
             "InfBcmdRetraitTout¦Vide la liste des fiches sélectionnées¥"
             "InfBCmdRetraitSel¦Retire la fiche active de la liste des fiches sélectionnées¥"
             "InfBcmdAjoutTout¦Ajoute toutes les fiches dans la liste des fiches selectionnées.¥"
             "InfBcmdAjoutSel¦Ajoute la fiche active dans la liste des fiches selectionnées.¥")},
        {QStringLiteral("InfBchk"),
         QStringLiteral("InfBchkActive¦Cocher la case pour activer la mise à jour¥"
                        "InfBchkLancerTraitement¦Cocher la case si on veut lancer ce traitement !¥"
                        "InfBchkTerminaisonCompte¦Cocher la case si on veut que le traitement "
                        "modifie les terminaisons des comptes de trésorerie.¥")},
        {QStringLiteral("InfBlst"),
         QStringLiteral("InfBlst4¦¥"
                        "InfBlst3¦¥"
                        "InfBlstListeSel¦Liste des fiches sélectionnées.¥"
                        "InfBlstListe¦Liste des fiches sélectionnables.¥")},
        {QStringLiteral("InfBtxt"),
         QStringLiteral(
             "InfBtxt¦¥"
             "InfBtxtNumTre¦Saisir le numéro de trésorerie¥"
             "InfBtxtGuichet¦Saisie du code guichet¥"
             "InfBtxtBanque¦Saisie du code banque¥"
             "InfBtxtNatureCompte¦Sélectionner une nature de compte dans la liste¥"
             "InfBtxtSelProtege¦Sélectionner un protégé dans la liste¥"
             "InfBtxtSelDelegue¦Sélectionner un délégue dans la liste¥"
             "InfBtxtNumNatureCompte¦Sélectionner un code nature de compte dans la liste¥"
             "InfBtxtCompte¦Sélectionner un compte dans la liste¥"
             "InfBtxtNumCompte¦Sélectionner un n° de compte dans la liste¥"
             "InfBtxtVille¦Saisie du bureau distributeur¥"
             "InfBtxtLiAdr2¦Saisie de la 2ème ligne d'adresse¥"
             "InfBtxtLiAdr1¦Saisie de la 1ère ligne d'adresse¥"
             "InfBtxtNom¦Saisie du nom (indexé)¥"
             "InfBtxtNomRechercher¦Taper le début du nom à rechercher dans la liste de gauche.¥"
             "InfBtxtOrganismeFinancierNouveau¦Sélectionner le nouvel organisme financier dans la "
             "liste¥"
             "InfBtxtOrganismeFinancierActuel¦Sélectionner l'organisme financier actuel dans la "
             "liste.¥"
             "InfBtxtAfficheRésultat¦Affiche le résultat du traitement¥")},
        {QStringLiteral("InfBEIDs"), QStringLiteral("InfBEIDs¦¥"
                                                    "InfBEIDsMontant¦Saisie du montant¥"
                                                    "InfBEIDsCodePostal¦Saisie du code postal¥")},
        {QStringLiteral("InfMaskEdBox"),
         QStringLiteral("InfMaskEdBox¦¥"
                        "InfMaskEdBoxTelecopie¦Saisie du numéro de télécopie¥"
                        "InfMaskEdBoxTelephone¦Saisie du numéro de téléphone¥")},
        {QStringLiteral("InfSSDateCombo"),
         QStringLiteral(
             "InfSSDateComboDateJuge¦Saisir la nouvelle date d'envoi du compte au juge¥"
             "InfSSDateComboMoisFin¦Saisir le mois de fin¥"
             "InfSSDateComboMoisDeb¦Saisir le mois de début¥"
             "InfSSDateComboDateFin¦Saisir la date de fin¥"
             "InfSSDateComboDateDeb¦Saisir la date de début¥"
             "InfSSDateComboInfOuEgal¦Saisie d'une date inférieur ou égale à la date du jour¥"
             "InfSSDateComboStandard¦Saisie de la date¥")},
        {QStringLiteral("InfBOpt"),
         QStringLiteral("InfBOptTraitement¦Cocher cette option pour activer le traitement¥")},
    };
    return familles;
}

} // namespace

std::optional<QString> InfoBulle(const QString& cle) {
    QString table;
    for (const auto& [famille, entrees] : Familles())
        if (cle.contains(famille)) table += entrees;
    if (table.isEmpty()) {
        if (cle.size() >= 3) return cle;
        return QStringLiteral("Pas d'info bulle pour cet objet");
    }
    // Clé exacte : "InfBcmdAide" ne doit pas rendre le texte de "InfBcmdAideSociale".
    const QStringList entrees = table.split(QChar(u'¥'), Qt::SkipEmptyParts);
    for (const QString& entree : entrees) {
        const qsizetype barre = entree.indexOf(QChar(u'¦'));
        if (barre >= 0 && entree.left(barre) == cle) return entree.mid(barre + 1);
    }
    return std::nullopt;
}
