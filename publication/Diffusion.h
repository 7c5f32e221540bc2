#pragma once
// La diffusion des courses : elle écoute les modèles des quatre courses, et au plus une fois par
// période (quel que soit le nombre de lecteurs) photographie sur le fil de l'interface les courses
// qui ont changé, compare chaque photographie à la précédente et annonce la différence, déjà mise
// en forme d'événement du flux. Elle ne fait que lire les courses.
#include "publication/Instantane.h"
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>

class Diffusion : public QObject {
    Q_OBJECT
public:
    // periodeMs : l'écart le plus court entre deux annonces d'une même course.
    explicit Diffusion(Programme& prog, int periodeMs = 250, QObject* parent = nullptr);

    // La dernière photographie annoncée d'une course (1 à 4), et l'événement qui la donne entière
    // à un nouveau lecteur.
    const InstantaneCourse& instantane(int n) const { return m_courses[size_t(n - 1)].photo; }
    QByteArray evenementComplet(int n);
    // Photographie tout de suite les courses qui ont changé (sans attendre la période).
    void publierMaintenant();
    // Annonces faites depuis la création (mesures, essais).
    int annonces() const { return m_annonces; }

signals:
    // Un événement du flux, prêt à écrire tel quel à chaque lecteur de la course n.
    void evenement(int n, const QByteArray& texte);

private:
    struct Suivi {
        InstantaneCourse photo;
        QByteArray complet; // mis en forme à la première demande après un changement
        bool change = true;
    };
    void marquer(int n);
    void publier();

    Programme& m_prog;
    std::array<Suivi, 4> m_courses;
    QTimer m_minuteur;
    QTimer m_revue;
    int m_annonces = 0;
};

// Un événement du flux (Server-Sent Events) : son nom et ses données sur une ligne.
QByteArray EvenementFlux(const QByteArray& nom, const QByteArray& donnees);
