#pragma once
// L'afficheur réel : une QMessageBox modale avec les boutons et l'icône des drapeaux.
void InstallerBoiteMessage();
