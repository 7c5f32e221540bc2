#include "timing/Course.h"
#include "timing/Nombres.h"
#include "timing/Temps.h"

Course::Course(int numero, QObject* parent) : QObject(parent), m_numero(numero) {
    const QString zero = QStringLiteral("00:00:00");
    Bt_Reinitialisation = {QStringLiteral("RAZ"), 0, true, true};
    setEtat(EtatCourse::Arretee);
    Bt_Course = {QStringLiteral("Pas de course"), 0, true, false};
    Bt_Importation = {QStringLiteral("Importation"), 0, true, true};
    Bt_Exportation = {QStringLiteral("Exportation"), 0, true, true};
    Bt_Recuperation = {QStringLiteral("Récupération"), 0, true, true};

    L_NbrTours.Caption = QStringLiteral("0");
    L_Toursfait.Caption = QStringLiteral("0");
    L_HeureDebut.Caption = zero;
    L_Duree.Caption = zero;
    L_Meilleur.Caption = zero;
    L_MinimumA.Caption = zero;
    L_MinimumB = {zero, false, 0, 0, QStringLiteral("Temps minimum pour le circuit B")};
    L_Ecart.Caption = zero;
    L_HeureDebutTour = {zero, false, 0, 0, QStringLiteral("Heure de début du tour courant")};
    L_HeureDebutDecodeur = {zero, false, 0, 0, QStringLiteral("Heure de début du décodeur")};
    S_Duree = {zero, false, 0, 0, QStringLiteral("Durée pour la repise")};
    L_TailleCircuitA.Caption = QStringLiteral("Taille du tours circuit1");
    L_TailleCircuitB.Caption = QStringLiteral("Taille du tours circuit2");
    L_NbrTourCircuitA.Caption = QStringLiteral("Nombre de tours circuit1");
    L_NbrTourCircuitB.Caption = QStringLiteral("Nombre de tours circuit2");
    F_Course.Caption = QStringLiteral("Course %1").arg(numero);
    F_Course.Visible = numero == 1;
    F_Tours.Caption = QStringLiteral("Tours");

    MSFlexGrid.setCols(7);
    MSFlexGrid.setRows(2);
    MSFlexGrid.setFixedRows(2);
    MSFlexGrid.setFixedCols(7);
}

void Course::setEtat(EtatCourse etat) {
    m_etat = etat;
    const bool arretee = etat == EtatCourse::Arretee, suspendue = etat == EtatCourse::Suspendue;
    Bt_Depart_Arret.Caption = arretee ? TexteDepart : TexteArret;
    Bt_Depart_Arret.BackColor = arretee ? Couleur::Vert : Couleur::Rouge;
    Bt_Depart_Arret.Enabled = !suspendue;
    Bt_Suspendre.Caption = suspendue ? TexteReprise : TexteSuspendre;
    Bt_Suspendre.BackColor = arretee ? Couleur::Vert : suspendue ? Couleur::Cyan : Couleur::Magenta;
    Bt_Suspendre.Enabled = !arretee;
    // Une course en cours garde ses tours : la remise à zéro n'est offerte qu'arrêtée.
    Bt_Reinitialisation.Enabled = arretee;
}

bool Course::arrive(int ligne) const {
    if (!Regle.avecDrapeau() || !Arrivee.drapeau) return false;
    const QString& dernier = MSFlexGrid.TextMatrix(ligne, 6);
    if (LectureSouple(MSFlexGrid.TextMatrix(ligne, 5)) <= 0 || dernier.isEmpty() ||
        !dernier.at(0).isDigit())
        return false;
    return MillisecondesDe(dernier) >= *Arrivee.drapeau;
}

bool Course::regleModifiable() const {
    // Une course partie (même arrêtée) garde son horloge jusqu'à sa remise à zéro.
    return !enCours() && Horloge.vide();
}
