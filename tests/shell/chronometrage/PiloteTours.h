#pragma once
// La fenêtre d'ajustement des tours pilotée pendant qu'elle est ouverte en modale : les gestes de
// l'opérateur, joués dès qu'elle apparaît.
#include "shell/Controles.h"
#include "shell/chronometrage/Frm_Tours.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Ce que l'opérateur fait dans la fenêtre : "+", "-", "+1" (+ un tours), "-1", "Ok", "Abandon",
// "HC" (Mise Hors Course), "Annuler", "X" (case de fermeture).
inline void Jouer(Frm_Tours& f, const std::vector<const char*>& gestes) {
    const std::pair<const char*, QWidget*> boutons[] = {
        {"+", f.Bt_Plus1},           {"-", f.Bt_Moins1},       {"+1", f.Bt_Plus},
        {"-1", f.Bt_Moins},          {"Ok", f.Bt_Ok},          {"Abandon", f.Bt_Abandon},
        {"HC", f.Bt_MiseHorsCourse}, {"Annuler", f.Bt_Fermer},
    };
    for (const char* geste : gestes) {
        if (QByteArray(geste) == "X") {
            f.close();
            continue;
        }
        QWidget* bouton = nullptr;
        for (const auto& [nom, b] : boutons)
            if (QByteArray(nom) == geste) bouton = b;
        ASSERT_NE(bouton, nullptr) << geste;
        CliquerControle(bouton);
    }
}

inline Frm_Tours* FenetreTours() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Frm_Tours*>(w); f && f->isVisible()) return f;
    return nullptr;
}

inline int NombreFenetresTours() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Frm_Tours*>(w)) ++n;
    return n;
}

// Joue le script sur la fenêtre d'ajustement dès qu'elle est montrée. Une fenêtre que le script
// laisse ouverte est fermée au bout de 5 s : le test échoue au lieu de rester bloqué.
class Pilote {
public:
    explicit Pilote(std::function<void(Frm_Tours&)> script) : m_script(std::move(script)) {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] { tic(); });
        m_minuterie.start(5);
    }
    bool ouverte() const { return m_ouverte; }

private:
    void tic() {
        if (!m_ouverte) {
            Frm_Tours* f = FenetreTours();
            if (!f) return;
            m_ouverte = true;
            m_fenetre = f;
            m_chrono.start();
            m_script(*f);
            return;
        }
        if (!m_fenetre || !m_fenetre->isVisible()) {
            m_minuterie.stop();
        } else if (m_chrono.elapsed() > 5000) {
            ADD_FAILURE() << "la fenêtre d'ajustement est restée ouverte";
            m_fenetre->close();
        }
    }
    std::function<void(Frm_Tours&)> m_script;
    QTimer m_minuterie;
    QElapsedTimer m_chrono;
    QPointer<Frm_Tours> m_fenetre;
    bool m_ouverte = false;
};
