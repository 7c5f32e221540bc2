#pragma once
// Rejeu d'un journal des passages dans les courses récupérées de leur classeur : après un
// programme tué, la récupération rend le tableau du dernier enregistrement, le rejeu y ajoute les
// passages reçus depuis.
#include <QDateTime>
#include <QList>
#include <QString>

struct Programme;

struct ResultatRejeu {
    int rejoues = 0;    // enregistrements offerts aux courses
    int avant = 0;      // reçus avant l'heure de départ du rejeu : laissés
    int endommages = 0; // somme de contrôle fausse : jamais offerts
    int illisibles = 0; // lignes qui ne sont pas du journal
    int erreurs = 0;    // refusés par l'enregistrement d'un passage (tours hors limites...)
    QString echec;      // vide quand le journal a été lu
};

// Offre aux courses données (récupérées, donc suspendues) les enregistrements justes du journal
// reçus à l'heure depuis ou après, dans l'ordre du journal, par le même chemin que la réception :
// chacun placé sur l'époque de l'horloge du décodeur de sa réception, compté par une course
// s'il tombe dans un de ses intervalles de marche (son horloge du classeur, puis celle des
// évènements du journal postérieurs à depuis). Les autres courses ne reçoivent rien. Chaque
// course garde ensuite son état (suspendue).
// Un passage déjà compté (pas plus récent que le dernier du concurrent) ne compte pas de nouveau :
// rejouer deux fois, ou depuis un peu avant l'enregistrement, ne change rien.
ResultatRejeu RejouerJournal(Programme& courses, const QString& journal, const QDateTime& depuis,
                             const QList<int>& numeros);
