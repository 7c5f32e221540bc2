// Journal des passages : chaque lot reçu pour le chronométrage est écrit avant d'être offert,
// dans le dossier du premier classeur ou du programme ; une panne d'écriture n'arrête rien.
#include "link/Commandes.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList LignesDe(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Un enregistrement dont un caractère du code a été changé par la ligne.
QString Abime(const QString& r) {
    QString a = r;
    a[7] = u'9';
    return a;
}

} // namespace

TEST(Journal, LigneRelueTelleQuelle) {
    const QDateTime recu(QDate(2024, 6, 1), QTime(23, 59, 59, 7));
    const QString r = Rec("000255", 61000, false);
    const QList<LigneJournal> cas = {
        {recu, r, false},
        {recu, Abime(r), true},
        // Bruit dans un enregistrement endommagé : fin de ligne, tabulation, NUL, "\".
        {recu, QStringLiteral("<STA 00\n255\t0\\x0:00'31\"957 01 01 1 ") + QChar(0) + "55>", true},
    };
    for (const LigneJournal& l : cas) {
        const QString texte = TexteLigneJournal(l);
        EXPECT_FALSE(texte.contains(u'\n') || texte.contains(QChar(0))) << texte.toStdString();
        const std::optional<LigneJournal> relue = LireLigneJournal(texte);
        ASSERT_TRUE(relue) << texte.toStdString();
        EXPECT_EQ(relue->recu, l.recu);
        EXPECT_EQ(relue->enregistrement, l.enregistrement);
        EXPECT_EQ(relue->endommage, l.endommage);
    }
    for (const char* illisible :
         {"", "# en-tête", "2024-06-01 10:00:00,000", "hier\t<STA>",
          "2024-06-01 10:00:00,000\t<\\x4>", "2024-06-01 10:00:00,000\tx\ty"})
        EXPECT_FALSE(LireLigneJournal(QString::fromUtf8(illisible))) << illisible;
}

// Sur le pseudo-terminal : le lot est au journal (brut, endommagé marqué, bruit laissé) dans le
// dossier du programme, puis dans celui du premier classeur pour l'exécution suivante ; rien en
// configuration.
TEST_F(BancLiaison, LotsReceptionnesAuJournal) {
    liaison().Journal.fermer();
    PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
    liaison().setTexteBrut(false);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    const QString r1 = Rec("000255", 61000, false);
    const QString r2 = Rec("000256", 62000, false);
    sim->envoyer((QStringLiteral("[ETAT]\r\n") + r1 + "\r\n" + Abime(r2) + "\r\n").toLatin1());
    ASSERT_TRUE(AttendreQue([] { return LignesEnregistrees(1) == QList<int>{2}; }));
    const QString chemin = liaison().Journal.chemin();
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), QFileInfo(dossier()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(chemin).fileName().startsWith(QStringLiteral("journal-passages-")));
    QStringList lignes = LignesDe(chemin);
    ASSERT_EQ(lignes.size(), 3) << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(lignes[0].startsWith(u'#'));
    EXPECT_TRUE(lignes[1].endsWith(u'\t' + r1));
    EXPECT_TRUE(lignes[2].endsWith(u'\t' + Abime(r2) + QStringLiteral("\tendommagé")));
    const QDateTime recu = LireLigneJournal(lignes[1])->recu;
    EXPECT_LE(qAbs(recu.secsTo(QDateTime::currentDateTime())), 5);

    // Configuration, aucune course ne tient le décodeur : montré brut, pas au journal.
    programme().course(1).setEtat(EtatCourse::Arretee);
    liaison().setTexteBrut(true);
    sim->envoyer((r2 + "\r\n").toLatin1());
    ASSERT_TRUE(AttendreQue([] { return liaison().Text_Message().contains(u'<'); }));
    liaison().setTexteBrut(false);
    programme().course(1).setEtat(EtatCourse::EnMarche);
    // Lot suivant : ajouté au même fichier.
    sim->envoyer((r2 + "\r\n").toLatin1());
    ASSERT_TRUE(AttendreQue([] { return LignesEnregistrees(1) == QList<int>{2, 3}; }));
    lignes = LignesDe(chemin);
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_TRUE(lignes[3].endsWith(u'\t' + r2));

    // Exécution suivante : le classeur de la course 2 (la 1 n'en a pas) décide du dossier.
    liaison().Journal.fermer();
    QDir(dossier()).mkdir(QStringLiteral("classeurs"));
    programme().CheminClasseur[2] = dossier() + QStringLiteral("/classeurs/course2.xls");
    sim->envoyer((Rec("000255", 91000, false) + "\r\n").toLatin1());
    ASSERT_TRUE(AttendreQue([] { return Tours(1, 2) == u"2"; }));
    EXPECT_EQ(QFileInfo(liaison().Journal.chemin()).absolutePath(),
              QFileInfo(dossier() + QStringLiteral("/classeurs")).absoluteFilePath());
    EXPECT_NE(liaison().Journal.chemin(), chemin);
    EXPECT_EQ(LignesDe(liaison().Journal.chemin()).size(), 2);
    programme().CheminClasseur[2].clear();
    liaison().Journal.fermer();
}

// Un dossier où l'on ne peut pas écrire : un seul message, et tous les passages sont comptés.
TEST_F(BancLiaison, JournalImpossibleLeChronometrageContinue) {
    liaison().Journal.fermer();
    ReinitialiserProgramme();
    PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
    programme().CheminClasseur[1] = dossier() + QStringLiteral("/absent/course1.xls");
    repondeur.vider();
    QString lot = Rec("000255", 61000);
    TraiterReception(lot, liaison().MSComm, programme(), &liaison().Journal);
    lot = Rec("000256", 62000) + Rec("000255", 71000);
    TraiterReception(lot, liaison().MSComm, programme(), &liaison().Journal);
    EXPECT_EQ(LignesEnregistrees(1), (QList<int>{2, 3}));
    EXPECT_EQ(Tours(1, 2), QStringLiteral("2"));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(QStringLiteral("journal des passages")));
    // Le dossier apparaît : le journal reprend au lot suivant, sans autre message.
    QDir(dossier()).mkdir(QStringLiteral("absent"));
    lot = Rec("000256", 72000);
    TraiterReception(lot, liaison().MSComm, programme(), &liaison().Journal);
    EXPECT_EQ(LignesDe(liaison().Journal.chemin()).size(), 2);
    EXPECT_EQ(repondeur.messages().size(), 1);
    programme().CheminClasseur[1].clear();
    liaison().Journal.fermer();
}
