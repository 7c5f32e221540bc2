#pragma once
// Un lecteur du protocole RMonitor écrit pour les essais d'après la grammaire publiée du protocole
// (et non d'après notre écriture) : des enregistrements "$commande,champ,champ..." finis par
// CR LF, des champs séparés par des virgules, les textes entre guillemets, les temps
// "HH:MM:SS.mmm", le drapeau sur six caractères. Il refait le classement comme un tableau
// d'affichage : $I efface tout, $A/$COMP inscrivent, $G place, $H classe au meilleur tour, $J
// compte un passage, $COR corrige, $F donne le drapeau. Les commandes inconnues sont ignorées,
// comme le protocole le demande ; toute faute de forme est notée.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct ConcurrentLu {
    QString numero; // numéro de course (Number)
    QString prenom, nom, nationalite;
    qint64 transpondeur = 0;
    int classe = 0;
    int position = 0;
    int tours = -1; // -1 : champ vide
    QString total;  // "HH:MM:SS.mmm"
    int positionMeilleur = 0;
    int tourMeilleur = 0;
    QString meilleur;
    int passages = 0; // $J reçus
    QString dernierTour;
    int corrections = 0;
};

struct DrapeauLu {
    int toursRestants = -1;
    QString tempsRestant, heure, tempsCourse, drapeau;
};

class LecteurRMonitor {
public:
    // Ajoute des octets reçus ; les enregistrements complets sont lus.
    void lire(const QByteArray& octets);

    QMap<QString, ConcurrentLu> concurrents; // par numéro d'inscription (RegNr)
    int course = 0;
    QString nomCourse;
    QMap<int, QString> classes;
    QMap<QString, QString> reglages; // $E
    DrapeauLu f;
    int inits = 0;
    int enregistrements = 0;
    QMap<QString, int> parCommande;
    QStringList erreurs;
    // Chaque $J dans l'ordre : numéro, tour, total.
    QList<QStringList> passages;

private:
    void enregistrement(const QByteArray& ligne);
    QByteArray m_reste;
};

// Le sens d'un temps "HH:MM:SS.mmm" en millisecondes ; -1 s'il n'a pas cette forme.
qint64 MsDuProtocole(const QString& t);
