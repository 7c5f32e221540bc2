#include "publication/Pages.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString E(const QString& t) {
    return t.toHtmlEscaped();
}

// Les adresses des pages : celles du serveur, ou les fichiers voisins d'un export statique.
struct Liens {
    bool statique;
    QString racine() const { return statique ? QStringLiteral("index.html") : QStringLiteral("/"); }
    QString css() const {
        return statique ? QStringLiteral("resultats.css") : QStringLiteral("/resultats.css");
    }
    QString js() const {
        return statique ? QStringLiteral("resultats.js") : QStringLiteral("/resultats.js");
    }
    QString course(int n) const {
        return (statique ? QStringLiteral("course-%1.html") : QStringLiteral("/course/%1")).arg(n);
    }
    QString annonceur(int n) const {
        return (statique ? QStringLiteral("annonceur-%1.html") : QStringLiteral("/annonceur/%1"))
            .arg(n);
    }
    QString donnees(int n) const {
        return (statique ? QStringLiteral("course-%1.json") : QStringLiteral("/donnees/%1")).arg(n);
    }
    QString liste() const {
        return statique ? QStringLiteral("courses.json") : QStringLiteral("/courses");
    }
    QString modeleCourse() const {
        return statique ? QStringLiteral("course-%.html") : QStringLiteral("/course/%");
    }
};

QString Debut(const Liens& liens, const QString& titre, const QString& attributsCorps = QString()) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<meta name=\"color-scheme\" content=\"light dark\">"
                          "<title>%1</title><link rel=\"stylesheet\" href=\"%3\">"
                          "</head><body%2>\n")
        .arg(E(titre), attributsCorps, liens.css());
}

} // namespace

QByteArray PageAccueil(const std::vector<const InstantaneCourse*>& courses, bool statique) {
    const Liens liens{statique};
    QString h = Debut(liens, QStringLiteral("Résultats en direct"),
                      QStringLiteral(" data-liste=\"%1\" data-lien=\"%2\"")
                          .arg(liens.liste(), liens.modeleCourse()));
    h += QStringLiteral("<h1>Résultats en direct</h1>\n");
    h += QStringLiteral("<p id=\"aucune\"%1>Aucune course n'est encore choisie.</p>\n")
             .arg(courses.empty() ? QString() : QStringLiteral(" hidden"));
    h += QStringLiteral("<ul class=\"courses\" id=\"courses\">\n");
    for (const InstantaneCourse* c : courses)
        h += QStringLiteral("<li><a href=\"%1\">%2</a> <span class=\"etat\">%3</span></li>\n")
                 .arg(liens.course(c->numero), E(c->nom), E(c->etat));
    h += QStringLiteral("</ul>\n<p class=\"pied\">Cette liste et chaque course se mettent à jour "
                        "seules.</p>\n<script src=\"%1\"></script>\n</body></html>\n")
             .arg(liens.js());
    return h.toUtf8();
}

QByteArray ListeCourses(const std::vector<const InstantaneCourse*>& courses) {
    QJsonArray l;
    for (const InstantaneCourse* c : courses)
        l.append(QJsonObject{{QStringLiteral("course"), c->numero},
                             {QStringLiteral("nom"), c->nom},
                             {QStringLiteral("etat"), c->etat},
                             {QStringLiteral("provisoire"), c->provisoire}});
    return QJsonDocument(l).toJson(QJsonDocument::Compact);
}

QByteArray PageCourse(const InstantaneCourse& c, bool annonceur, bool statique) {
    const Liens liens{statique};
    // Le serveur pousse les changements par le flux ; l'export statique est relu de temps en
    // temps (ses données sont un fichier voisin).
    const QString source = statique
                               ? QStringLiteral(" data-donnees=\"%1\"").arg(liens.donnees(c.numero))
                               : QStringLiteral(" data-flux=\"/flux/%1\"").arg(c.numero);
    QString h =
        Debut(liens, c.nom,
              QStringLiteral(" data-course=\"%1\"%2%3")
                  .arg(c.numero)
                  .arg(source, annonceur ? QStringLiteral(" class=\"annonceur\"") : QString()));
    QString reste;
    for (const auto& [titre, valeur] : c.champs)
        if (titre == u"Reste") reste = valeur;
    h += QStringLiteral("<header><a href=\"%5\">Courses</a>%1<h1 id=\"nom\">%2</h1>"
                        "<span id=\"etat\" class=\"etat\">%3</span>"
                        "<span id=\"provisoire\"%4>Résultats provisoires</span>"
                        "<span id=\"liaison\">%6</span></header>\n")
             .arg(annonceur
                      ? QStringLiteral(" <a href=\"%1\">Tableau</a>").arg(liens.course(c.numero))
                      : QStringLiteral(" <a href=\"%1\">Annonceur</a>")
                            .arg(liens.annonceur(c.numero)),
                  E(c.nom), E(c.etat), c.provisoire ? QString() : QStringLiteral(" hidden"),
                  liens.racine(),
                  // Un fichier exporté se lit tel qu'écrit : pas de liaison à annoncer.
                  statique ? QString() : QStringLiteral("Connexion…"));
    // Ce que montre la page : le classement recalculé à chaque passage, pas l'ordre du tableau
    // du chronométreur (trié à intervalles).
    if (!annonceur)
        h += QStringLiteral("<p id=\"direct\" class=\"pied\">Classement en direct, recalculé à "
                            "chaque passage (le tableau du chronométreur n'est trié que toutes les "
                            "30 s environ).</p>\n");
    if (annonceur)
        h += QStringLiteral("<p id=\"compteur\"><span>Tours restants</span> <b id=\"reste\">%1</b>"
                            "</p>\n")
                 .arg(E(reste));
    h += QStringLiteral("<dl id=\"champs\">");
    for (const auto& [titre, valeur] : c.champs)
        h += QStringLiteral("<div><dt>%1</dt><dd>%2</dd></div>").arg(E(titre), E(valeur));
    h += QStringLiteral("</dl>\n<div class=\"defile\"><table id=\"tableau\"><thead><tr>");
    for (const QString& e : c.entetes)
        h += QStringLiteral("<th>%1</th>").arg(E(e));
    h += QStringLiteral("</tr></thead><tbody>\n");
    for (const QStringList& l : c.lignes) {
        h += QStringLiteral("<tr>");
        for (const QString& t : l)
            h += QStringLiteral("<td>%1</td>").arg(E(t));
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody></table></div>\n");
    if (statique && !annonceur)
        h += QStringLiteral("<p class=\"pied\"><a href=\"course-%1.pdf\">Résultats en PDF</a> · "
                            "<a href=\"%2\">Données (JSON)</a></p>\n")
                 .arg(c.numero)
                 .arg(liens.donnees(c.numero));
    h += QStringLiteral("<script src=\"%1\"></script>\n</body></html>\n").arg(liens.js());
    return h.toUtf8();
}

QByteArray PageErreur(int statut, const QString& titre, const QString& texte) {
    QString h = Debut(Liens{false}, titre);
    h += QStringLiteral("<h1>%1 — %2</h1><p>%3</p><p><a href=\"/\">Courses</a></p></body></html>\n")
             .arg(statut)
             .arg(E(titre), E(texte));
    return h.toUtf8();
}

QByteArray FichierStatique(const QByteArray& nom, QByteArray& type) {
    // Une table fermée : le nom demandé ne sert qu'à choisir parmi ces ressources compilées.
    struct Ressource {
        const char* nom;
        const char* chemin;
        const char* type;
    };
    static const Ressource Ressources[] = {
        {"/resultats.js", ":/publication/resultats.js", "text/javascript; charset=utf-8"},
        {"/resultats.css", ":/publication/resultats.css", "text/css; charset=utf-8"},
    };
    for (const Ressource& r : Ressources) {
        if (nom != r.nom) continue;
        QFile f(QString::fromLatin1(r.chemin));
        if (!f.open(QIODevice::ReadOnly)) return {};
        type = r.type;
        return f.readAll();
    }
    return {};
}
