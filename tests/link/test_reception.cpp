// Réception des enregistrements : découpe du tampon, offre aux quatre courses, affichage brut
// en configuration, acquittements, enregistrements coupés et rafales sur un vrai pseudo-terminal.
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <chrono>

namespace {

// Ce qui reste d'un tampon et les lignes de la course 1 enregistrées.
struct Cas {
    const char* nom;
    QString tampon;
    QList<int> lignes;
    QString reste;
};

} // namespace

TEST_F(BancLiaison, DecoupeDuTampon) {
    const QString r1 = Rec("000255", 61000, false);
    const QString r2 = Rec("000256", 62000, false);
    const QList<Cas> cas = {
        {"seul, sans 39e caractère : attend", r1, {}, r1},
        {"suivi d'une fin de ligne", r1 + "\r\n", {2}, ""},
        {"deux collés puis fin de ligne", r1 + r2 + "\r\n", {2, 3}, ""},
        {"deux collés sans fin de ligne : le second attend", r1 + r2, {2}, r2},
        {"bruit avant",
         QStringLiteral("[0001 ETAT]\r\n") + QChar(0) + QChar(0) + r1 + "\r\n",
         {2},
         ""},
        {"bruit seul", QStringLiteral("+++OK\r\n[0001]"), {}, ""},
        {"0; remplacé par 11", Rec("10;255", 61000), {4}, ""},
        {"espaces gardés", Rec(" 00257", 61000), {}, ""},
        {"enregistrement tronqué puis un entier", r1.left(15) + r2 + "\r\n", {3}, ""},
        {"début d'enregistrement après du bruit",
         QStringLiteral("xx") + r1.left(20),
         {},
         r1.left(20)},
    };
    for (const Cas& c : cas) {
        ReinitialiserProgramme();
        PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256"),
                           QStringLiteral("111255"), QStringLiteral("00257")});
        QString tampon = c.tampon;
        TraiterReception(tampon, liaison().MSComm, programme());
        EXPECT_EQ(LignesEnregistrees(1), c.lignes) << c.nom;
        EXPECT_EQ(tampon, c.reste) << c.nom;
    }

    // Les mêmes lots par le pseudo-terminal : chacun est lu, découpé et acquitté.
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    for (const Cas& c : cas) {
        ReinitialiserProgramme();
        PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256"),
                           QStringLiteral("111255"), QStringLiteral("00257")});
        liaison().TamponReception.clear();
        sim->commandes();
        const int acquits = sim->acquittements();
        sim->envoyer(c.tampon.toLatin1());
        EXPECT_TRUE(AttendreQue([&] {
            sim->commandes();
            return sim->acquittements() > acquits && LignesEnregistrees(1) == c.lignes &&
                   liaison().TamponReception == c.reste;
        })) << c.nom;
    }
}

TEST_F(BancLiaison, EnregistrementCoupeNImporteOu) {
    // Deux réceptions successives, coupées à chaque position : rien n'est perdu.
    const QString flux = QStringLiteral("[ETAT]\r\n") + Rec("000255", 61000) +
                         Rec("000256", 62000) + QChar(0) + Rec("000257", 63000);
    for (qsizetype k = 0; k <= flux.size(); ++k) {
        ReinitialiserProgramme();
        PreparerCourse(
            1, {QStringLiteral("000255"), QStringLiteral("000256"), QStringLiteral("000257")});
        QString tampon = flux.left(k);
        TraiterReception(tampon, liaison().MSComm, programme());
        tampon += flux.mid(k);
        TraiterReception(tampon, liaison().MSComm, programme());
        EXPECT_EQ(LignesEnregistrees(1), (QList<int>{2, 3, 4})) << "coupure " << k;
    }
}

TEST_F(BancLiaison, ChaqueCourseEnMarcheEnregistreSonConcurrent) {
    // Le même transpondeur à une ligne différente de chaque course ; toutes les combinaisons
    // de courses en marche ou arrêtées.
    for (int masque = 0; masque < 16; ++masque) {
        ReinitialiserProgramme();
        for (int n = 1; n <= 4; ++n)
            PreparerCourseAvec(n, QStringLiteral("000255"), 10 * n + 2, masque & (1 << (n - 1)));
        QString tampon = Rec("000255", 61000);
        TraiterReception(tampon, liaison().MSComm, programme());
        for (int n = 1; n <= 4; ++n) {
            const bool enMarche = masque & (1 << (n - 1));
            EXPECT_EQ(LignesEnregistrees(n), enMarche ? QList<int>{10 * n + 2} : QList<int>{})
                << "masque " << masque << " course " << n;
        }
    }

    // Course 1 seule en marche, ligne 40 ; courses 1 à 3 en marche, ligne 12 de la course 3 ;
    // la ligne 191 est la dernière examinée.
    struct Place {
        int course, ligne, enMarche;
        QList<int> attendu;
    };
    for (const Place& p : {Place{1, 40, 0b0001, {40}}, Place{3, 12, 0b0111, {12}},
                           Place{2, 191, 0b1111, {191}}, Place{2, 192, 0b1111, {}}}) {
        ReinitialiserProgramme();
        for (int n = 1; n <= 4; ++n) {
            if (n == p.course)
                PreparerCourseAvec(n, QStringLiteral("000255"), p.ligne,
                                   p.enMarche & (1 << (n - 1)));
            else
                PreparerCourse(n, {QStringLiteral("000999")}, p.enMarche & (1 << (n - 1)));
        }
        QString tampon = Rec("000255", 61000);
        TraiterReception(tampon, liaison().MSComm, programme());
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(LignesEnregistrees(n), n == p.course ? p.attendu : QList<int>{})
                << "course " << p.course << " ligne " << p.ligne;
    }
}

TEST_F(BancLiaison, ChaqueCourseRecoitLHeureDuDecodeur) {
    // Deux courses parties à des instants différents de l'horloge du décodeur : chacune tire le
    // temps de course de la sienne seulement.
    PreparerCourse(1, {QStringLiteral("000255")});
    PreparerCourse(3, {QStringLiteral("000255")});
    programme().course(1).Horloge.partir({0, -10000});
    programme().course(3).Horloge.partir({0, 5000});
    QString tampon = Rec("000255", 61000) + Rec("000255", 121000);
    TraiterReception(tampon, liaison().MSComm, programme());
    EXPECT_EQ(DernierPassage(1, 2), QStringLiteral("00:02:11,000"));
    EXPECT_EQ(DernierPassage(3, 2), QStringLiteral("00:01:56,000"));
    EXPECT_EQ(programme().course(1).MSFlexGrid.TextMatrix(2, 8), QStringLiteral("00:01:11,000"));
    EXPECT_EQ(programme().course(3).MSFlexGrid.TextMatrix(2, 8), QStringLiteral("00:00:56,000"));
}

TEST_F(BancLiaison, SuiviDeLaGrille) {
    struct Suivi {
        const char* reste;
        int premiereColonne;
    };
    for (const Suivi& s : {Suivi{"6", 11}, Suivi{"9", 7}, Suivi{"0", 7}, Suivi{"2", 19}}) {
        ReinitialiserProgramme();
        PreparerCourse(1, {QStringLiteral("000255")});
        Course& c = programme().course(1);
        c.L_Toursfait.Caption = QString::fromUtf8(s.reste);
        c.MSFlexGrid.setLeftCol(7);
        QString tampon = Rec("000255", 61000);
        TraiterReception(tampon, liaison().MSComm, programme());
        EXPECT_EQ(LignesEnregistrees(1), QList<int>{2});
        EXPECT_EQ(c.MSFlexGrid.LeftCol(), s.premiereColonne) << s.reste;
    }
}

TEST_F(BancLiaison, ReceptionSurLePortEtAcquittement) {
    PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    sim->envoyer(Ligne("000255", 61000) + QByteArray("[ETAT]\r\n") + Ligne("000256", 62000));
    ASSERT_TRUE(AttendreQue([&] { return LignesEnregistrees(1).size() == 2; }));
    ASSERT_TRUE(AttendreQue([&] {
        sim->commandes();
        return sim->acquittements() >= 1;
    }));
    EXPECT_EQ(sim->journal(), Acquittement);
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

TEST_F(BancLiaison, RienDAvantLOuverture) {
    // Un décodeur laissé en marche port fermé (programme quitté sans arrêt) : ses vieux passages
    // ne comptent pas dans la course qui démarre.
    PreparerCourse(1, {QStringLiteral("000255")});
    sim->envoyer(Ligne("000255", 61000));
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    sim->envoyer(Ligne("000255", 121000));
    ASSERT_TRUE(AttendreQue([] { return !DernierPassage(1, 2).isEmpty(); }));
    EXPECT_EQ(DernierPassage(1, 2), QStringLiteral("00:02:01,000"));
    EXPECT_EQ(Tours(1, 2), QStringLiteral("1"));
}

// Pendant que des courses tiennent le décodeur, la configuration montre la ligne sans en priver
// les courses : chaque passage est montré brut et chronométré, acquitté une fois.
TEST_F(BancLiaison, ConfigurationPendantUneCourseChronometreAussi) {
    PreparerCourse(1, {QStringLiteral("000255")});
    liaison().setTexteBrut(true);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    const QByteArray lot = Ligne("000255", 61000);
    sim->envoyer(lot);
    ASSERT_TRUE(AttendreQue([] { return !LignesEnregistrees(1).isEmpty(); }));
    EXPECT_EQ(Tours(1, 2), QStringLiteral("1"));
    EXPECT_TRUE(liaison().Text_Message().startsWith(QString::fromLatin1(lot)));
    ASSERT_TRUE(AttendreQue([&] {
        sim->commandes();
        return sim->acquittements() >= 1;
    }));
    sim->commandes(200);
    EXPECT_EQ(sim->acquittements(), 1);
}

TEST_F(BancLiaison, ConfigurationMontreLeTexteBrut) {
    PreparerCourse(1, {QStringLiteral("000255")}, false);
    liaison().setTexteBrut(true);
    liaison().setText_Message(QStringLiteral("ancien"));
    QStringList vus;
    QObject contexte; // la connexion meurt avec l'essai
    QObject::connect(&liaison(), &Liaison::Text_MessageChange, &contexte,
                     [&](const QString& t) { vus.append(t); });
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));

    const QByteArray lot = "bruit" + Ligne("000255", 61000);
    sim->envoyer(lot);
    ASSERT_TRUE(AttendreQue([&] { return !vus.isEmpty(); }));
    EXPECT_EQ(liaison().Text_Message(),
              QString::fromLatin1(lot) + u'\r' + QStringLiteral("ancien"));
    EXPECT_TRUE(LignesEnregistrees(1).isEmpty()); // rien n'est chronométré en configuration
    EXPECT_TRUE(liaison().TamponReception.isEmpty());

    // Un lot vide est acquitté aussi, et ne change pas le texte.
    liaison().recevoir();
    ASSERT_TRUE(AttendreQue([&] {
        sim->commandes();
        return sim->acquittements() >= 2;
    }));
    EXPECT_EQ(sim->journal(), Acquittement + Acquittement);
    EXPECT_EQ(vus.size(), 1);

    // De retour au chronométrage, course partie, l'enregistrement suivant est enregistré.
    liaison().setTexteBrut(false);
    programme().course(1).setEtat(EtatCourse::EnMarche);
    programme().course(1).Horloge.partir({});
    sim->envoyer(Ligne("000255", 121000));
    ASSERT_TRUE(AttendreQue([&] { return Tours(1, 2) == u"1"; }));
    EXPECT_EQ(DernierPassage(1, 2), QStringLiteral("00:02:01,000"));
}

TEST_F(BancLiaison, RafaleDe190EnUneFois) {
    QStringList codes;
    QByteArray rafale;
    for (int i = 0; i < 190; ++i) {
        const QByteArray code = QByteArray::number(1000 + i).rightJustified(6, '0');
        codes.append(QString::fromLatin1(code));
        rafale += Ligne(code, 60000 + i * 3);
    }
    PreparerCourse(1, codes);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    sim->envoyer(rafale);
    ASSERT_TRUE(AttendreQue([&] { return LignesEnregistrees(1).size() == 190; }))
        << LignesEnregistrees(1).size();
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

TEST_F(BancLiaison, RafaleDe190CoupeeEnMorceaux) {
    // Des morceaux de 81 octets (deux enregistrements et un octet) : chaque réception coupe
    // l'enregistrement un octet plus loin que la précédente, toutes les positions y passent.
    QStringList codes;
    QByteArray rafale;
    for (int i = 0; i < 190; ++i) {
        const QByteArray code = QByteArray::number(2000 + i).rightJustified(6, '0');
        codes.append(QString::fromLatin1(code));
        rafale += Ligne(code, 60000 + i * 3);
    }
    PreparerCourse(1, codes);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    for (qsizetype debut = 0; debut < rafale.size(); debut += 81) {
        const int acquits = sim->acquittements();
        sim->envoyer(rafale.mid(debut, 81));
        // Une réception par morceau : le suivant part quand celui-ci est acquitté.
        ASSERT_TRUE(AttendreQue([&] {
            sim->commandes();
            return sim->acquittements() > acquits;
        })) << debut;
    }
    EXPECT_EQ(LignesEnregistrees(1).size(), 190);
}

TEST_F(BancLiaison, UnePanneArreteLeLotSansRienPerdre) {
    // Course 1 mal renseignée : l'enregistrement qui la touche échoue, l'opérateur est prévenu,
    // la suite du lot attend dans le tampon et passe à la réception suivante.
    PreparerCourse(1, {QStringLiteral("000255")});
    PreparerCourse(2, {QStringLiteral("000256")});
    programme().course(1).L_NbrTourCircuitA.Caption = QStringLiteral("abc");
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    sim->envoyer(Ligne("000255", 61000) + Ligne("000256", 62000));
    ASSERT_TRUE(AttendreQue([&] { return !repondeur.messages().isEmpty(); }));
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Réception du décodeur"));
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(QStringLiteral("abc")));
    EXPECT_TRUE(LignesEnregistrees(2).isEmpty());
    EXPECT_TRUE(liaison().MSComm.PortOpen());

    programme().course(1).L_NbrTourCircuitA.Caption = QStringLiteral("10");
    sim->envoyer("\r\n");
    ASSERT_TRUE(AttendreQue([&] { return LignesEnregistrees(2) == QList<int>{2}; }));
    EXPECT_EQ(repondeur.messages().size(), 1);
}

TEST(Controle, SommeDesCaracteres2a33) {
    const QString juste = Rec("000255", 31957, false);
    ASSERT_EQ(juste, QStringLiteral("<STA 000255 00:00'31\"957 01 01 1 1555>"));
    // Un octet au-delà de 127 compte pour sa valeur d'octet.
    const QString accent = QString::fromLatin1(Enregistrement("00\xE9"
                                                              "255",
                                                              31957));
    struct Cas {
        const char* nom;
        QString enregistrement;
        bool juste;
    };
    const QList<Cas> cas = {
        {"juste", juste, true},
        {"0; du décodeur", Rec("10;255", 61000, false), true},
        {"octet accentué", accent, true},
        {"code faussé", QString(juste).replace(10, 1, u'6'), false},
        {"heure faussée", QString(juste).replace(16, 1, u'1'), false},
        {"contrôle faussé", QString(juste).replace(36, 1, u'6'), false},
        {"contrôle sans chiffres", QString(juste).replace(33, 4, QStringLiteral("15a5")), false},
        {"contrôle avec espace", QString(juste).replace(33, 4, QStringLiteral(" 155")), false},
        {"trop court", juste.left(37), false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ControleJuste(c.enregistrement), c.juste) << c.nom;
}

TEST_F(BancLiaison, EnregistrementEndommageMisDeCote) {
    const QString faux = Rec("000256", 62000).replace(16, 1, u'9'); // heure faussée
    PreparerCourse(1,
                   {QStringLiteral("000255"), QStringLiteral("000256"), QStringLiteral("000257")});
    QString tampon = Rec("000255", 61000) + faux + Rec("000257", 63000);
    EXPECT_EQ(TraiterReception(tampon, liaison().MSComm, programme()), 1);
    EXPECT_EQ(LignesEnregistrees(1), (QList<int>{2, 4}));

    // Par le port : un avis par lot, qui dit combien ont été mis de côté ; le lot est acquitté.
    ReinitialiserProgramme();
    PreparerCourse(1,
                   {QStringLiteral("000255"), QStringLiteral("000256"), QStringLiteral("000257")});
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    sim->envoyer((faux + Rec("000257", 63000) + faux).toLatin1());
    ASSERT_TRUE(AttendreQue([&] {
        sim->commandes();
        return sim->acquittements() >= 1 && !repondeur.messages().isEmpty();
    }));
    EXPECT_EQ(LignesEnregistrees(1), QList<int>{4});
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Réception du décodeur"));
    EXPECT_TRUE(repondeur.messages()[0].texte.startsWith(
        QStringLiteral("2 enregistrements endommagés (somme de contrôle fausse) ont été mis de "
                       "côté")))
        << repondeur.messages()[0].texte.toStdString();
    sim->envoyer(faux.toLatin1());
    ASSERT_TRUE(AttendreQue([&] { return repondeur.messages().size() == 2; }));
    EXPECT_TRUE(repondeur.messages()[1].texte.startsWith(QStringLiteral(
        "Un enregistrement endommagé (somme de contrôle fausse) a été mis de côté")));

    // En configuration, sans course qui tienne le décodeur, le texte brut marque l'enregistrement
    // endommagé, et lui seul.
    repondeur.vider();
    programme().course(1).setEtat(EtatCourse::Arretee);
    liaison().setTexteBrut(true);
    const QString bon = Rec("000255", 64000);
    sim->envoyer((bon + faux).toLatin1());
    ASSERT_TRUE(AttendreQue([&] { return liaison().Text_Message().contains(u'←'); }));
    EXPECT_TRUE(liaison().Text_Message().startsWith(
        bon + faux.left(38) + QStringLiteral("  ← endommagé : somme de contrôle fausse\r\n\r")))
        << liaison().Text_Message().toStdString();
    EXPECT_TRUE(repondeur.messages().isEmpty());
    EXPECT_EQ(MarquerEndommages(bon.left(20) + bon), bon.left(20) + bon);
}

namespace {

// Lignes du journal des passages de la liaison qui portent ce code.
int AuJournal(const QString& code) {
    QFile f(liaison().Journal.chemin());
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return int(QString::fromUtf8(f.readAll()).count(QStringLiteral(" ") + code + u' '));
}

} // namespace

TEST_F(BancLiaison, LePassageEstAuTableauAvantLaFinDuLot) {
    // Chaque enregistrement complet est au journal, puis au tableau, sans attendre que le lot se
    // termine ; le lot est acquitté une fois, à sa fin.
    PreparerCourse(1, {QStringLiteral("000255")});
    liaison().Journal.fermer();
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    bool vu = false, enRassemblement = false;
    int auJournal = 0;
    QObject contexte;
    QObject::connect(&programme().course(1).MSFlexGrid, &QAbstractItemModel::dataChanged, &contexte,
                     [&] {
                         if (vu || Tours(1, 2) != u"1") return;
                         vu = true;
                         enRassemblement = liaison().enRassemblement();
                         auJournal = AuJournal(QStringLiteral("000255"));
                     });
    sim->envoyer(Ligne("000255", 61000));
    ASSERT_TRUE(AttendreQue([&] { return vu && !liaison().enRassemblement(); }));
    EXPECT_TRUE(enRassemblement);
    EXPECT_EQ(auJournal, 1);
    sim->commandes(500);
    EXPECT_EQ(sim->acquittements(), 1);
    liaison().Journal.fermer();
}

TEST_F(BancLiaison, EnregistrementCoupePendantOuApresLeRassemblement) {
    // La seconde moitié arrive pendant le rassemblement (envoyée par la boucle d'événements, qui
    // doit donc être servie) ou après l'acquittement du lot : recollée dans les deux cas, un
    // acquittement par lot.
    struct Coupure {
        const char* nom;
        int position;
        bool pendantLeLot;
        int acquittements;
    };
    const QByteArray ligne = Ligne("000255", 61000);
    for (const Coupure& c : {Coupure{"au milieu, pendant le lot", 19, true, 1},
                             Coupure{"avant la fin de ligne, pendant le lot", 38, true, 1},
                             Coupure{"au milieu, lot suivant", 19, false, 2},
                             Coupure{"avant la fin de ligne, lot suivant", 38, false, 2}}) {
        ReinitialiserProgramme();
        PreparerCourse(1, {QStringLiteral("000255")});
        liaison().TamponReception.clear();
        if (!liaison().MSComm.PortOpen()) {
            ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
        }
        sim->commandes();
        const int avant = sim->acquittements();
        // La seconde moitié part d'un minuteur de la boucle, dès que le lot se rassemble.
        bool servi = false;
        QTimer suite;
        suite.setInterval(1);
        QObject::connect(&suite, &QTimer::timeout, [&] {
            if (!liaison().enRassemblement()) return;
            servi = true;
            suite.stop();
            sim->envoyer(ligne.mid(c.position));
        });
        if (c.pendantLeLot) suite.start();
        sim->envoyer(ligne.left(c.position));
        if (!c.pendantLeLot) {
            ASSERT_TRUE(AttendreQue([&] {
                sim->commandes();
                return sim->acquittements() > avant;
            })) << c.nom;
            EXPECT_TRUE(LignesEnregistrees(1).isEmpty()) << c.nom;
            sim->envoyer(ligne.mid(c.position));
        }
        ASSERT_TRUE(AttendreQue([] { return Tours(1, 2) == u"1" && !liaison().enRassemblement(); }))
            << c.nom;
        EXPECT_EQ(servi, c.pendantLeLot) << c.nom;
        sim->commandes(300);
        EXPECT_EQ(sim->acquittements() - avant, c.acquittements) << c.nom;
        EXPECT_TRUE(liaison().TamponReception.isEmpty()) << c.nom;
    }
}

TEST_F(BancLiaison, UnLotArrivePendantUneBoiteModale) {
    // L'avis d'un enregistrement endommagé est ouvert : le lot suivant est enregistré et acquitté
    // pendant ce temps.
    PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    bool enregistreDansLaBoite = false;
    repondeur.pendant = [&](const MessageMontre&) {
        sim->envoyer(Ligne("000256", 62000));
        enregistreDansLaBoite = AttendreQue([] { return Tours(1, 3) == u"1"; });
        AttendreQue([] { return !liaison().enRassemblement(); });
    };
    sim->envoyer(Rec("000255", 61000).replace(16, 1, u'9').toLatin1());
    ASSERT_TRUE(AttendreQue([&] { return !repondeur.messages().isEmpty(); }));
    EXPECT_TRUE(enregistreDansLaBoite);
    ASSERT_TRUE(AttendreQue([&] {
        sim->commandes();
        return sim->acquittements() >= 2;
    }));
    EXPECT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(LignesEnregistrees(1), QList<int>{3});
}

TEST_F(BancLiaison, LArretDuDecodeurEnregistreLeDernierPassage) {
    // Le passage envoyé juste avant l'arrêt, seul ou dans un lot déjà commencé, est enregistré
    // avant que le port ne se ferme ; le lot est acquitté une fois.
    struct Cas {
        const char* nom;
        bool lotCommence;
    };
    for (const Cas& c : {Cas{"seul", false}, Cas{"dans un lot commencé", true}}) {
        ReinitialiserProgramme();
        PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
        ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !")) << c.nom;
        sim->commandes();
        const int avant = sim->acquittements();
        if (c.lotCommence) {
            sim->envoyer(Ligne("000255", 61000));
            ASSERT_TRUE(AttendreQue([] { return Tours(1, 2) == u"1"; })) << c.nom;
        }
        sim->envoyer(Ligne("000256", 62000));
        // Un lot déjà terminé par son minuteur a eu son propre acquittement.
        const int lots = c.lotCommence && !liaison().enRassemblement() ? 2 : 1;
        ArreterDecodeur(liaison());
        EXPECT_FALSE(liaison().MSComm.PortOpen()) << c.nom;
        EXPECT_FALSE(liaison().enRassemblement()) << c.nom;
        EXPECT_EQ(Tours(1, 3), QStringLiteral("1")) << c.nom;
        EXPECT_EQ(LignesEnregistrees(1), (c.lotCommence ? QList<int>{2, 3} : QList<int>{3}))
            << c.nom;
        sim->commandes(200);
        EXPECT_EQ(sim->acquittements() - avant, lots) << c.nom;
    }
    for (const MessageMontre& m : repondeur.messages())
        EXPECT_NE(m.titre, QStringLiteral("Réception du décodeur")) << m.texte.toStdString();
}

TEST_F(BancLiaison, DebrancheAvantLaFinDuLotEnConfiguration) {
    // La configuration est ouverte pendant une course : le lot n'est offert qu'à sa fin. Le
    // décodeur débranché avant, ce qu'il a livré est quand même enregistré et montré.
    PreparerCourse(1, {QStringLiteral("000255")});
    liaison().setTexteBrut(true);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    const QByteArray lot = Ligne("000255", 61000);
    sim->envoyer(lot);
    ASSERT_TRUE(AttendreQue([] { return liaison().enRassemblement(); }));
    sim->debrancher();
    ASSERT_TRUE(AttendreQue([] { return !liaison().MSComm.PortOpen(); }));
    ASSERT_TRUE(AttendreQue([] { return !liaison().enRassemblement(); }));
    EXPECT_EQ(Tours(1, 2), QStringLiteral("1"));
    EXPECT_TRUE(liaison().Text_Message().startsWith(QString::fromLatin1(lot)));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre,
              QStringLiteral("Problème de connexion au périphérique"));
}
