#pragma once
// Réglages du programme et leur fichier Setup.ini dans le dossier du programme.
#include <QString>

struct Parametres {
    QString Port, Vitesse, Parite, BitsDonnees, StopBit;
    QString MMLecture, SSLecture, MMClasseur, SSClasseur, MMEnregt, SSEnregt, VitesseMoyenne;
};

// L'enregistrement de tout le programme, installé par sa composition (ou par les tests) ; sans
// lui, le programme s'arrête au premier appel en le disant.
Parametres& parametres();
// Rend celui qui était installé.
Parametres* InstallerParametres(Parametres* p);

// Dossier de Setup.ini et de ports/ : celui de l'exécutable quand on peut y écrire, sinon le
// dossier de configuration de l'utilisateur (programme installé) ; les tests le remplacent.
QString DossierProgramme();
// La règle de ce choix ; le dossier de l'utilisateur est créé quand il est retenu.
QString ChoisirDossierReglages(const QString& dossierExecutable, const QString& dossierUtilisateur);
void DefinirDossierProgramme(const QString& dossier);

// Valeurs série par défaut (lignes 1 à 5), posées par LireSetup avant la lecture.
void ValeursParDefautSerie();
// Valeurs par défaut des lignes 6 à 12 (posées par le démarrage juste avant LireSetup).
void ValeursParDefautTemps();
// Valeurs série par défaut, puis lecture du fichier s'il existe. Lève Erreur quand le fichier a
// moins de 12 lignes ou qu'une ligne n'a pas de "*/" : les lignes lues avant sont gardées.
void LireSetup();
// Écrit les 12 lignes. En cas d'échec, prévient l'opérateur, garde les valeurs en mémoire et rend
// false.
bool EcrireSetup();
// Fichier existant : dossier et nom rognés ; dossier/nom quand les deux sont non vides.
bool FichierExiste(const QString& dossier, const QString& nom);

// Texte <-> octets Windows-1252 (les postes existants écrivent leurs fichiers ainsi).
QByteArray VersWindows1252(const QString& texte);
QString DeWindows1252(const QByteArray& octets);
