#pragma once
// Répondeur de test : enregistre chaque message montré et rend les réponses prévues (OK sinon).
#include <QList>
#include <QString>
#include <deque>
#include <functional>

struct MessageMontre {
    QString titre;
    QString texte;
    int boutons;
};

class Repondeur {
public:
    Repondeur();  // s'installe comme afficheur
    ~Repondeur(); // rétablit l'absence d'afficheur
    void repondre(int bouton) { m_reponses.push_back(bouton); }
    const QList<MessageMontre>& messages() const { return m_messages; }
    void vider() { m_messages.clear(); }
    // Ce qui se passe pendant que la boîte est ouverte (le temps passe, des passages arrivent),
    // avant la réponse.
    std::function<void(const MessageMontre&)> pendant;

private:
    QList<MessageMontre> m_messages;
    std::deque<int> m_reponses;
};
