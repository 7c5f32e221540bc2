#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/uno/ClasseurExemple.h"

void FabriquerClasseur(Tableur& tableur, const QString& chemin, const ModeleClasseur& m) {
    QStringList feuilles{QStringLiteral("Renseignements"), QStringLiteral("Emarg"),
                         QStringLiteral("Classement_Transpondeur"), QStringLiteral("Notes")};
    if (m.sansFeuilleEmarg) feuilles[1] = QStringLiteral("Inscrits");
    auto classeur = CreerClasseur(tableur, chemin, feuilles);
    Feuille& r = classeur->feuille(QStringLiteral("Renseignements"));
    EcrireValeurs(r, 1, 1, {{QStringLiteral("Renseignements de l'épreuve")}});
    EcrireValeurs(r, 3, 2, {{QStringLiteral("Épreuve"), QStringLiteral("Course d'exemple")}});
    EcrireValeurs(r, 16, 2,
                  {{QStringLiteral("Nombre de tours circuit A"), m.toursA},
                   {QStringLiteral("Longueur du tour circuit A"), m.longueurA},
                   {QStringLiteral("Nombre de tours circuit B"), m.toursB},
                   {QStringLiteral("Longueur du tour circuit B"), m.longueurB}});
    if (!m.regle.isEmpty()) EcrireValeurs(r, 21, 2, CellulesArrivee(m));

    Feuille& e = classeur->feuille(feuilles[1]);
    EcrireValeurs(e, 1, 1, {{QStringLiteral("Feuille d'émargement")}});
    EcrireValeurs(e, 6, 1,
                  {{QStringLiteral("Dossard"), QStringLiteral("Nom"), QStringLiteral("Club"),
                    QString(), QString(), QString(), QString(), QStringLiteral("Exclu"), QString(),
                    QString(), QStringLiteral("Tours"), QStringLiteral("Transpondeur")}});
    QList<QVariantList> lignes;
    for (int i = 1; i <= m.inscrits; ++i) {
        QVariantList l(12);
        l[0] = DossardExemple(i);
        l[1] = NomExemple(i);
        l[2] = QStringLiteral("Club %1").arg(i % 3 + 1);
        l[7] = m.exclus.contains(i) ? QVariant(QStringLiteral("X")) : QVariant(QString());
        l[10] = 0;
        l[11] = m.sansTranspondeur.contains(i) ? QVariant(QString()) : QVariant(CodeExemple(m, i));
        lignes.append(l);
    }
    // La ligne qui suit les inscrits ferme la liste (la plage utilisée compte inscrits + 7 lignes).
    lignes.append({QStringLiteral("Fin de liste"), QStringLiteral("%1 inscrits").arg(m.inscrits)});
    EcrireValeurs(e, 7, 1, lignes);
    if (m.motDePasseEmarg.isEmpty())
        e.Proteger();
    else
        ProtegerAvecMotDePasse(e, m.motDePasseEmarg);

    Feuille& c = classeur->feuille(QStringLiteral("Classement_Transpondeur"));
    EcrireValeurs(c, 1, 1, {{QStringLiteral("Classement transpondeur")}});
    EcrireValeurs(c, 3, 5,
                  {{QStringLiteral("Début"), QString(), QStringLiteral("Décodeur"), QString(),
                    QStringLiteral("Décalage"), QString(), QStringLiteral("Durée")}});
    c.Proteger();

    Feuille& n = classeur->feuille(QStringLiteral("Notes"));
    EcrireValeurs(n, 1, 1,
                  {{QStringLiteral("Notes de l'organisateur"), 42},
                   {QStringLiteral("Chronométreur"), QStringLiteral("Équipe « B »")}});
    classeur->Enregistrer();
    classeur->Fermer();
}
