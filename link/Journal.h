#pragma once
// Journal des passages : chaque lot d'enregistrements reçus pour le chronométrage est ajouté,
// avant d'être offert aux courses, à un fichier texte daté (un par exécution du programme), pour
// qu'un programme tué en pleine course ne perde aucun passage (voir RejouerJournal).
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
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

class JournalPassages {
public:
    // Dossier du journal : celui du classeur de la première course qui en a un, sinon le dossier
    // du programme.
    static QString DossierPour(const Programme& courses);

    // Le fichier est créé au premier lot, dans le dossier choisi alors ; il reste le même jusqu'à
    // la fin de l'exécution.
    void ecrire(const Programme& courses, const QDateTime& recu, const QStringList& enregistrements,
                const QList<bool>& endommages);

    // Chemin du fichier (vide avant le premier lot).
    QString chemin() const { return m_chemin; }
    // Les tests posent le dossier et le nom ; le fichier suivant est ouvert au prochain lot.
    void fermer();

private:
    void signalerPanne(const QString& cause);

    QFile m_fichier;
    QString m_chemin;
    bool m_panneDite = false;
};
