#include "publication/Pages.h"
#include <QFile>

namespace {

QString E(const QString& t) {
    return t.toHtmlEscaped();
}

QString Debut(const QString& titre, const QString& attributsCorps = QString()) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><link rel=\"stylesheet\" href=\"/resultats.css\">"
                          "</head><body%2>\n")
        .arg(E(titre), attributsCorps);
}

} // namespace

QByteArray PageAccueil(const std::vector<const InstantaneCourse*>& courses) {
    QString h = Debut(QStringLiteral("Résultats en direct"));
    h += QStringLiteral("<h1>Résultats en direct</h1>\n");
    if (courses.empty()) {
        h += QStringLiteral("<p>Aucune course n'est encore choisie.</p>\n");
    } else {
        h += QStringLiteral("<ul class=\"courses\">\n");
        for (const InstantaneCourse* c : courses)
            h += QStringLiteral("<li><a href=\"/course/%1\">%2</a> <span class=\"etat\">%3</span>"
                                "</li>\n")
                     .arg(c->numero)
                     .arg(E(c->nom), E(c->etat));
        h += QStringLiteral("</ul>\n");
    }
    h += QStringLiteral("<p class=\"pied\">Page à rafraîchir pour voir les nouvelles courses ; "
                        "chaque course se met à jour seule.</p>\n</body></html>\n");
    return h.toUtf8();
}

QByteArray PageCourse(const InstantaneCourse& c, bool annonceur) {
    QString h =
        Debut(c.nom, QStringLiteral(" data-course=\"%1\"%2")
                         .arg(c.numero)
                         .arg(annonceur ? QStringLiteral(" class=\"annonceur\"") : QString()));
    QString reste;
    for (const auto& [titre, valeur] : c.champs)
        if (titre == u"Reste") reste = valeur;
    h += QStringLiteral("<header><a href=\"/\">Courses</a>%1<h1 id=\"nom\">%2</h1>"
                        "<span id=\"etat\" class=\"etat\">%3</span>"
                        "<span id=\"provisoire\"%4>Résultats provisoires</span>"
                        "<span id=\"liaison\">Connexion…</span></header>\n")
             .arg(annonceur
                      ? QStringLiteral(" <a href=\"/course/%1\">Tableau</a>").arg(c.numero)
                      : QStringLiteral(" <a href=\"/annonceur/%1\">Annonceur</a>").arg(c.numero),
                  E(c.nom), E(c.etat), c.provisoire ? QString() : QStringLiteral(" hidden"));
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
    h += QStringLiteral("</tbody></table></div>\n<script src=\"/resultats.js\"></script>\n"
                        "</body></html>\n");
    return h.toUtf8();
}

QByteArray PageErreur(int statut, const QString& titre, const QString& texte) {
    QString h = Debut(titre);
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
