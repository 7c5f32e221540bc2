#pragma once
// Outils des tests des fenêtres des classeurs : la boîte de fichier scriptée, la frappe dans un
// champ, les boutons de la barre par leur code.
#include "base/Erreur.h"
#include "shell/BarreBoutons.h"
#include "shell/classeurs/ChoixFichier.h"
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <deque>

// Remplace la boîte d'ouverture : rend les chemins prévus dans l'ordre ; un texte vide est une
// annulation. Note chaque demande.
class ChoixScripte {
public:
    ChoixScripte() {
        InstallerChoixFichier([this](const DemandeFichier& d) {
            demandes.append(d);
            if (reponses.empty()) throw Erreur(TexteAnnulationChoix);
            const QString r = reponses.front();
            reponses.pop_front();
            if (r.isEmpty()) throw Erreur(TexteAnnulationChoix);
            return r;
        });
    }
    ~ChoixScripte() { InstallerChoixFichier(nullptr); }
    void choisir(const QString& chemin) { reponses.push_back(chemin); }
    void annuler() { reponses.push_back(QString()); }

    QList<DemandeFichier> demandes;
    std::deque<QString> reponses;
};

// Le bouton de la barre qui porte ce code ("O0" Ok, "A1" Annuler).
inline QWidget* BoutonBarre(QWidget* fenetre, const QString& code) {
    for (int i = 1; QWidget* b = cmdBouton(fenetre, i); ++i)
        if (b->property("Tag").toString() == code) return b;
    return nullptr;
}

// Touche par touche, comme l'opérateur : tout le texte est d'abord sélectionné (il est remplacé).
inline void Taper(QLineEdit* champ, const QString& texte) {
    champ->selectAll();
    if (texte.isEmpty()) {
        QKeyEvent effacer(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(champ, &effacer);
    }
    for (QChar c : texte) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(champ, &appui);
    }
}

// L'opérateur quitte le champ (tabulation) : il a fini de le saisir.
inline void Quitter(QLineEdit* champ) {
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(champ, &sortie);
}

// Entrée dans le champ : le bouton par défaut de la fenêtre.
inline void Entree(QLineEdit* champ) {
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(champ, &entree);
}
