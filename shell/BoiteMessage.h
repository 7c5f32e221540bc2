#pragma once
// L'afficheur réel : une QMessageBox modale avec les boutons et l'icône des drapeaux.
void InstallerBoiteMessage();

class QTranslator;
// Charge les textes de Qt en français (boutons standard : "Annuler", "Oui", "Non") depuis les
// traductions installées avec Qt ; false quand elles manquent (les boutons restent en anglais).
bool ChargerTraductionsQt(QTranslator& traduction);
