#pragma once
// Enregistrements de passage comme les envoie un décodeur de ligne d'arrivée :
// <STA 000255 00:00'31"957 01 01 1 1555> puis CR LF, octets ISO-8859-1.
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <random>

// hh:mm'ss"mmm, modulo 24 h.
QByteArray TempsDecodeur(int64_t millisecondes);
// 38 caractères de "<" à ">" ; le contrôle est la somme des octets 2 à 33 sur 4 chiffres.
QByteArray Enregistrement(const QByteArray& code, int64_t millisecondes,
                          const QByteArray& canal = "STA", int compteur = 1, int etat = 1);
// Enregistrement suivi de CR LF.
QByteArray Ligne(const QByteArray& code, int64_t millisecondes);

// Les passages d'une course : chaque transpondeur boucle ses tours autour d'un temps moyen.
struct Passage {
    int64_t temps; // heure du décodeur, ms
    QByteArray code;
};

class GenerateurCourse {
public:
    GenerateurCourse(QList<QByteArray> codes, int64_t tourMoyenMs, int64_t ecartMs,
                     uint32_t graine = 1);
    // Les passages d'heure <= jusqua, dans l'ordre des heures.
    QList<Passage> passagesJusqua(int64_t jusqua);
    // Départ groupé : tous les transpondeurs passent ensemble (quelques ms d'écart).
    QList<Passage> arriveeGroupee(int64_t temps);

private:
    int64_t tour();

    QList<QByteArray> m_codes;
    QList<int64_t> m_prochain;
    int64_t m_moyen, m_ecart;
    std::mt19937 m_alea;
};

// Bruit qu'un décodeur intercale : ligne d'état, réponse de configuration, octets NUL.
QByteArray Bruit(std::mt19937& alea);
