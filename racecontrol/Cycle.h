#pragma once
// Le cycle de la seconde de la fenêtre de chronométrage : l'heure, les durées des courses en
// marche, puis trois tâches périodiques (places à chaque tour, classement provisoire, sauvegarde
// des courses dans leurs classeurs) dont les périodes viennent des réglages.
#include "racecontrol/CadreProgression.h"
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <exception>

class ControleCourses;

// Vrai quand l'heure maintenant (hh:mm:ss) a passé l'échéance. Une échéance vide ou "00:00:00"
// (pas encore calculée) est passée. Les échéances calculées juste avant minuit peuvent dépasser
// 24 h : elles se comparent modulo 24 h, une échéance n'étant jamais à plus de 12 h.
bool EcheancePassee(const QString& maintenant, const QString& echeance);

class Cycle : public QObject {
    Q_OBJECT
public:
    Cycle(ControleCourses& controle, CadreProgression& cadre, QObject* parent = nullptr);

    // Intervalle 1000 ms, inactif à la création, activé à chaque activation de la fenêtre.
    QTimer Timer1;
    QString L_HeureFin;

    // Un tic ; un tic qui arrive pendant un autre (rendu de la main, action sur un classeur) est
    // sauté.
    void Timer1_Timer();

signals:
    void heureFinChangee(const QString& heure);

private:
    void tic();
    void sauvegardes();
    // Une panne imprévue de la sauvegarde périodique d'une course.
    void panneSauvegarde(int n, std::exception_ptr panne);

    ControleCourses& m_controle;
    CadreProgression& m_cadre;
    bool m_dansTic = false;
    // La dernière panne imprévue dite de chaque course (1 à 4).
    std::array<QString, 5> m_panneSauvegarde;
};
