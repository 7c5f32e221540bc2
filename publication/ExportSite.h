#pragma once
// L'export des résultats en site statique : un dossier que n'importe quel hébergeur sert tel quel
// (et qu'on lit même sans serveur) : l'accueil, une page par course et sa vue de l'annonceur, la
// course en JSON et en PDF, la feuille de style et le script. Tenu à jour quand les courses
// changent (au plus une fois par période), écrit hors du fil de l'interface, et envoyé si on le
// veut à un hébergeur par rsync sur SSH : envois regroupés, repris de plus en plus espacés tant
// que le réseau manque. Rien de cela n'attend sur le fil de l'interface : le chronométrage n'est
// jamais retenu.
#include "publication/Instantane.h"
#include "publication/Reglages.h"
#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <vector>

class Diffusion;

// Écrit le site des courses données dans le dossier (créé au besoin) ; chaque fichier est
// remplacé d'un coup (jamais lu à moitié écrit). adresseSite : l'adresse publique du dossier,
// dont le PDF d'une course porte le code QR de sa page (vide : pas de code). Rend la raison
// d'un échec, vide sinon.
QString EcrireSite(const std::vector<InstantaneCourse>& courses, const QString& dossier,
                   const QDateTime& quand, const QString& adresseSite = QString());

class ExportSite : public QObject {
    Q_OBJECT
public:
    ExportSite(Programme& prog, Diffusion& diffusion, const ReglagesExport& reglages,
               QObject* parent = nullptr);
    ~ExportSite() override;

    // Exporte tout de suite (sans attendre la période), puis envoie.
    void exporterMaintenant();

    struct Etat {
        int exports = 0; // exports écrits
        int envois = 0;  // envois réussis
        int echecs = 0;  // envois échoués (chacun repris plus tard)
        QString erreur;  // la dernière raison d'un échec d'export ou d'envoi, vide sinon
        QDateTime dernierEnvoi;
        QDateTime dernierExport;
    };
    const Etat& etat() const { return m_etat; }
    bool occupe() const;

    // Ce qu'en dit la fenêtre de l'opérateur : dernier export ou envoi, ou l'envoi en échec.
    QString resume() const;

signals:
    void exporte();
    void envoye();
    // L'état a changé (export écrit ou manqué, envoi fait ou manqué).
    void etatChange();

private:
    void marquer();
    void exporter();
    void finExport(const QString& erreur);
    void envoyer();
    void finEnvoi(int code, const QString& sortie);

    Programme& m_prog;
    ReglagesExport m_reglages;
    QTimer m_minuteur;
    QTimer m_reprise;
    // Le fil des écritures (un seul : un export à la fois).
    QThreadPool m_fil;
    bool m_enExport = false;
    bool m_exportAttendu = false;
    std::unique_ptr<QProcess> m_rsync;
    bool m_envoiAttendu = false;
    int m_delaiReprise = 0;
    Etat m_etat;
};
