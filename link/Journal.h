#pragma once
// Journal des passages : chaque lot d'enregistrements reçus pour le chronométrage est ajouté,
// avant d'être offert aux courses, à un fichier texte daté (un par exécution du programme), pour
// qu'un programme tué en pleine course ne perde aucun passage (voir RejouerJournal).
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct Programme;

// Une ligne du journal : heure de réception (heure locale du poste), enregistrement brut (38
// caractères, tels que reçus) et sa somme de contrôle juste ou non.
struct LigneJournal {
    QDateTime recu;
    QString enregistrement;
    bool endommage = false;
};

// Ligne de texte du journal, sans fin de ligne ; les caractères de contrôle et "\" sont écrits
// \xHH pour qu'un octet de bruit ne coupe pas la ligne.
QString TexteLigneJournal(const LigneJournal& ligne);
// Relit une ligne écrite par TexteLigneJournal ; rien pour une ligne d'en-tête, vide ou illisible.
std::optional<LigneJournal> LireLigneJournal(const QString& texte);

// Ce que l'opérateur fait d'une course et qui change la façon de compter ses passages : départ,
// suspension, reprise, arrêt, récupération, remise à l'heure du décodeur, annulation du drapeau,
// avec le décalage de la course ensuite et son horloge entière (texte de HorlogeCourse). Le rejeu
// du journal en a besoin pour ce qui s'est passé après le dernier enregistrement.
struct EvenementJournal {
    QDateTime quand;
    QString genre;
    int course = 0;
    QString decalage;
    QString horloge;
    // La règle d'arrivée et l'état du drapeau (texte de EtatArrivee) ; vide pour un journal d'une
    // version qui ne l'écrivait pas.
    QString arrivee;
};
QString TexteEvenementJournal(const EvenementJournal& e);
// Rien pour une ligne qui n'est pas un évènement.
std::optional<EvenementJournal> LireEvenementJournal(const QString& texte);

// Une époque de l'horloge du décodeur (remise à zéro, ou héritée d'une exécution précédente) :
// les enregistrements qui la suivent au journal se placent sur elle.
struct EpoqueJournal {
    QDateTime quand;
    int64_t epoque = 0;
};
QString TexteEpoqueJournal(const EpoqueJournal& e);
std::optional<EpoqueJournal> LireEpoqueJournal(const QString& texte);

class JournalPassages {
public:
    // Dossier du journal : celui du classeur de la première course qui en a un, sinon le dossier
    // du programme.
    static QString DossierPour(const Programme& courses);

    // Le fichier est créé au premier lot, dans le dossier choisi alors ; il reste le même jusqu'à
    // la fin de l'exécution.
    void ecrire(const Programme& courses, const QDateTime& recu, const QStringList& enregistrements,
                const QList<bool>& endommages);

    // Un évènement de course, au même fichier (créé au besoin), d'un seul write.
    void ecrire(const Programme& courses, const EvenementJournal& evenement);
    void ecrire(const Programme& courses, const EpoqueJournal& epoque);

    // Chemin du fichier (vide avant le premier lot).
    QString chemin() const { return m_chemin; }
    // Les tests posent le dossier et le nom ; le fichier suivant est ouvert au prochain lot.
    void fermer();

private:
    void signalerPanne(const QString& cause);
    // Ajoute ces lignes (en-tête compris à la création) ; quand : l'heure qui nomme le fichier.
    void ajouter(const Programme& courses, const QDateTime& quand, const QByteArray& lignes);

    QFile m_fichier;
    QString m_chemin;
    bool m_panneDite = false;
};
