// Le flux des tableaux d'affichage (RMonitor sur TCP) relu par un lecteur écrit d'après la
// grammaire du protocole : le classement qu'un tableau refait de ses seuls enregistrements est, à
// chaque pas d'une course entière, celui de la page des résultats (places, tours, temps, meilleurs
// tours), à travers une correction, une suspension, un abandon, l'arrêt et la remise à zéro ; un
// échantillon écrit d'après les exemples du protocole se lit de même ; les mauvais tableaux (muet,
// bavard, 500 connexions d'une adresse) ne retiennent ni le chronométrage ni les autres.
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/FluxTableau.h"
#include "publication/Instantane.h"
#include "publication/ReleveTableau.h"
#include "racecontrol/ControleCourses.h"
#include "tests/publication/BancPublication.h"
#include "tests/publication/LecteurRMonitor.h"
#include "timing/Classement.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

class BancFlux : public BancPublication {
protected:
    void TearDown() override {
        flux.reset();
        BancPublication::TearDown();
    }
    void Lancer(ReglagesFlux r = {}) {
        r.port = 0;
        flux = std::make_unique<FluxTableau>(programme(), r);
        ASSERT_EQ(flux->demarrer(), QString());
    }
    std::unique_ptr<FluxTableau> flux;
};

struct Tableau {
    QTcpSocket s;
    LecteurRMonitor l;
    explicit Tableau(quint16 port) { s.connectToHost(QHostAddress::LocalHost, port); }
    const LecteurRMonitor& lu() {
        l.lire(s.readAll());
        return l;
    }
};

// Un temps du tableau de chronométrage ("hh:mm:ss,mmm") dans la forme du protocole.
QString Protocole(const QString& t) {
    return QString(t).replace(u',', u'.');
}

bool TempsDeGrille(const QString& t) {
    return t.size() == 12 && t[8] == u',';
}

// Ce qui sépare le classement du tableau d'affichage de celui de la page des résultats ; vide
// quand ils sont égaux.
QString Ecart(Tableau& t, int n) {
    const LecteurRMonitor& l = t.lu();
    if (!l.erreurs.isEmpty()) return l.erreurs.join(u'\n');
    const InstantaneCourse i = Photographier(programme(), n);
    if (l.concurrents.size() != qsizetype(i.lignes.size()))
        return QStringLiteral("%1 concurrents lus pour %2")
            .arg(l.concurrents.size())
            .arg(i.lignes.size());
    for (const QStringList& ligne : i.lignes) {
        const QString& dossard = ligne[1];
        if (!l.concurrents.contains(dossard)) return dossard + QStringLiteral(" absent");
        const ConcurrentLu& c = l.concurrents[dossard];
        const auto faux = [&](const char* quoi, const QString& lu, const QString& attendu) {
            return QStringLiteral("dossard %1, %2 : %3 lu, %4 attendu")
                .arg(dossard, QLatin1String(quoi), lu, attendu);
        };
        if (QString::number(c.position) != ligne[0])
            return faux("place", QString::number(c.position), ligne[0]);
        if (c.nom != ligne[2]) return faux("nom", c.nom, ligne[2]);
        const int tours = ligne[3].toInt();
        if (c.tours != tours && !(c.tours == -1 && tours == 0))
            return faux("tours", QString::number(c.tours), ligne[3]);
        const QString& temps = ligne[4];
        if (TempsDeGrille(temps)) {
            if (c.total != Protocole(temps)) return faux("temps", c.total, temps);
            if (!c.nationalite.isEmpty()) return faux("statut", c.nationalite, QString());
        } else if (temps == u"Abandon" || temps == u"Hors Course") {
            const QString statut =
                temps == u"Abandon" ? QStringLiteral("Retired") : QStringLiteral("Excluded");
            if (c.nationalite != statut) return faux("statut", c.nationalite, statut);
        } else if (c.total != u"00:59:59.999") {
            return faux("temps sans passage", c.total, temps);
        }
        const QString meilleur = ligne[7].isEmpty() ? QString() : Protocole(ligne[7]);
        if (c.meilleur != meilleur) return faux("meilleur tour", c.meilleur, meilleur);
    }
    return {};
}

int LigneDuDossard(int n, const QString& dossard) {
    const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
    for (int r = 2; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 3) == dossard) return r;
    return -1;
}

QByteArray PassageA(int i, int64_t ms) {
    return Rec(QByteArray::number(101 + i).rightJustified(6, '0'), ms).toLatin1();
}

} // namespace

TEST_F(BancFlux, UneCourseEntiereRelueParUnTableau) {
    constexpr int Inscrits = 6;
    PreparerCourseA(Inscrits);
    Course& course = programme().course(1);
    course.L_HeureDebut.Caption = QStringLiteral("10:00:00");
    Lancer();
    Tableau tableau(flux->port(1));
    QString ecart;
    ASSERT_TRUE(AttendreQue([&] {
        return tableau.lu().inits == 1 && (ecart = Ecart(tableau, 1)).isEmpty();
    })) << ecart.toStdString();
    EXPECT_EQ(tableau.l.nomCourse, QStringLiteral("Course A"));
    EXPECT_EQ(tableau.l.course, 1);
    EXPECT_EQ(tableau.l.reglages.value(QStringLiteral("TRACKNAME")), QStringLiteral("Course A"));
    EXPECT_EQ(tableau.l.reglages.value(QStringLiteral("TRACKLENGTH")), QStringLiteral("1.000"));
    EXPECT_EQ(tableau.l.concurrents.value(QStringLiteral("2")).transpondeur, 102);
    EXPECT_EQ(tableau.l.f.drapeau, QStringLiteral("Green "));
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));

    // Un pas : un passage envoyé par le décodeur, puis le tableau doit rejoindre la page.
    int64_t horloge = 60000;
    int jAttendus = 0;
    const auto pas = [&](int i, bool compte, const char* quoi) {
        horloge += 6000;
        sim->envoyer(PassageA(i, horloge) + "\r\n");
        jAttendus += compte;
        // Un passage qui ne doit pas compter : le temps que la liaison l'ait traité.
        if (!compte) AttendreQue([] { return false; }, 300);
        const bool ok = AttendreQue([&] {
            return tableau.lu().passages.size() == jAttendus &&
                   (ecart = Ecart(tableau, 1)).isEmpty();
        });
        EXPECT_TRUE(ok)
            << quoi << " concurrent " << i << " : " << ecart.toStdString() << " ("
            << tableau.l.passages.size() << " $J pour " << jAttendus << ", le dernier "
            << tableau.l.passages.value(tableau.l.passages.size() - 1).join(u' ').toStdString()
            << ")";
        return ok;
    };
    // Quatre tours, l'ordre renversé à chaque tour : chaque passage est un dépassement.
    for (int tour = 1; tour <= 4; ++tour)
        for (int k = 0; k < Inscrits; ++k)
            ASSERT_TRUE(pas(tour % 2 ? k : Inscrits - 1 - k, true, "tour"));

    // Un tableau qui arrive en retard a tout de suite la course entière.
    Tableau retard(flux->port(1));
    ASSERT_TRUE(AttendreQue([&] { return (ecart = Ecart(retard, 1)).isEmpty(); }))
        << ecart.toStdString();
    EXPECT_EQ(retard.l.inits, 1);

    // Correction des tours du dossard 3 : $COR, et le classement suit.
    GrilleConcurrents& g = course.MSFlexGrid;
    AppliquerCorrection(g, LigneDuDossard(1, QStringLiteral("3")), QStringLiteral("6"));
    ASSERT_TRUE(AttendreQue([&] {
        return tableau.lu().concurrents.value(QStringLiteral("3")).corrections == 1 &&
               (ecart = Ecart(tableau, 1)).isEmpty();
    })) << ecart.toStdString();
    EXPECT_EQ(tableau.l.concurrents.value(QStringLiteral("3")).tours, 6);
    ClassementProvisoire(g);
    ASSERT_TRUE(AttendreQue([&] { return (ecart = Ecart(tableau, 1)).isEmpty(); }))
        << ecart.toStdString();

    // Suspendue : drapeau rouge, les passages ne comptent pas ; reprise : drapeau vert.
    course.setEtat(EtatCourse::Suspendue);
    course.Horloge.fermer(liaison().Horloge.maintenant());
    course.signalerChangement();
    ASSERT_TRUE(AttendreQue([&] { return tableau.lu().f.drapeau == u"Red   "; }));
    ASSERT_TRUE(pas(0, false, "suspendue"));
    course.setEtat(EtatCourse::EnMarche);
    course.Horloge.reprendre(liaison().Horloge.maintenant());
    course.signalerChangement();
    ASSERT_TRUE(AttendreQue([&] { return tableau.lu().f.drapeau == u"Green "; }));

    // Abandon du dossard 2 : retiré, ses passages suivants ne comptent plus.
    AppliquerCorrection(g, LigneDuDossard(1, QStringLiteral("2")), QStringLiteral("Abandon"));
    ASSERT_TRUE(AttendreQue([&] { return (ecart = Ecart(tableau, 1)).isEmpty(); }))
        << ecart.toStdString();
    EXPECT_EQ(tableau.l.concurrents.value(QStringLiteral("2")).nationalite, u"Retired");
    AppliquerCorrection(g, LigneDuDossard(1, QStringLiteral("4")), QStringLiteral("Hors Course"));
    ASSERT_TRUE(AttendreQue([&] { return (ecart = Ecart(tableau, 1)).isEmpty(); }))
        << ecart.toStdString();
    EXPECT_EQ(tableau.l.concurrents.value(QStringLiteral("4")).nationalite, u"Excluded");
    const auto compte = [](int k) { return k != 1 && k != 3; };
    for (int k = 0; k < Inscrits; ++k)
        ASSERT_TRUE(pas(k, compte(k), "après l'abandon"));

    // Plusieurs passages dans le même relevé : aucun $J perdu.
    for (int k = 0; k < Inscrits; ++k) {
        horloge += 6000;
        sim->envoyer(PassageA(k, horloge) + "\r\n");
        jAttendus += compte(k);
    }
    ASSERT_TRUE(AttendreQue([&] {
        return tableau.lu().passages.size() == jAttendus && (ecart = Ecart(tableau, 1)).isEmpty();
    })) << ecart.toStdString();

    // Chaque concurrent a un $J par tour compté par un passage, dans l'ordre : le temps de chaque
    // tour du tableau de chronométrage, et le total qui en est la somme.
    for (int k = 0; k < Inscrits; ++k) {
        const QString dossard = QString::number(k + 1);
        const int ligne = LigneDuDossard(1, dossard);
        QStringList tours, totaux, attendusTours, attendusTotaux;
        for (const QStringList& j : tableau.l.passages)
            if (j[0] == dossard) {
                tours << j[1];
                totaux << j[2];
            }
        qint64 somme = 0;
        for (int c = 8; c < g.Cols(); c += 2)
            if (const QString& t = g.TextMatrix(ligne, c); !t.isEmpty()) {
                attendusTours << Protocole(t);
                somme += MsDuProtocole(Protocole(t));
                attendusTotaux << QStringLiteral("%1:%2:%3.%4")
                                      .arg(somme / 3600000, 2, 10, QChar(u'0'))
                                      .arg(somme / 60000 % 60, 2, 10, QChar(u'0'))
                                      .arg(somme / 1000 % 60, 2, 10, QChar(u'0'))
                                      .arg(somme % 1000, 3, 10, QChar(u'0'));
            }
        EXPECT_EQ(tours, attendusTours) << dossard.toStdString();
        EXPECT_EQ(totaux, attendusTotaux) << dossard.toStdString();
    }

    // Un battement par seconde tant que la course tourne : tours restants au premier, heure et
    // durée.
    course.L_Duree.Caption = QStringLiteral("00:04:10");
    const int battements = tableau.l.parCommande.value(QStringLiteral("$F"));
    QElapsedTimer b;
    b.start();
    ASSERT_TRUE(AttendreQue(
        [&] { return tableau.lu().parCommande.value(QStringLiteral("$F")) == battements + 2; }));
    EXPECT_GE(b.elapsed(), 900);
    EXPECT_EQ(tableau.l.f.toursRestants, course.L_Toursfait.Caption.toInt());
    EXPECT_EQ(tableau.l.f.tempsCourse, u"00:04:10");
    EXPECT_EQ(tableau.l.f.tempsRestant, u"00:00:00");

    // Arrêt : drapeau d'arrivée. Remise à zéro : $I, puis la course vide.
    course.setEtat(EtatCourse::Arretee);
    course.Horloge.fermer(liaison().Horloge.maintenant());
    course.signalerChangement();
    ASSERT_TRUE(AttendreQue([&] { return tableau.lu().f.drapeau == u"Finish"; }));
    EXPECT_TRUE(Ecart(tableau, 1).isEmpty());
    // Arrêtée, plus de battement.
    const int arrete = tableau.l.parCommande.value(QStringLiteral("$F"));
    AttendreQue([] { return false; }, 1300);
    EXPECT_EQ(tableau.lu().parCommande.value(QStringLiteral("$F")), arrete);
    controleCourses().RemiseAZero(course);
    ASSERT_TRUE(AttendreQue([&] {
        return tableau.lu().inits == 2 && (ecart = Ecart(tableau, 1)).isEmpty();
    })) << ecart.toStdString();
    EXPECT_EQ(tableau.l.f.drapeau, u"      ");
    EXPECT_TRUE(tableau.l.erreurs.isEmpty()) << tableau.l.erreurs.join(u'\n').toStdString();
    EXPECT_EQ(flux->compteurs().passages, jAttendus);
    EXPECT_GT(tableau.l.parCommande.value(QStringLiteral("$F")), 0);
}

// Plusieurs tours d'un même concurrent, et une correction suivie d'un passage, dans le même
// relevé : chaque tour compté par un passage a son $J, avec son temps et son total.
TEST_F(BancFlux, PassagesRegroupesDansUnReleve) {
    PreparerCourseA(3);
    Programme& p = programme();
    LecteurRMonitor l;
    ReleveCourse avant = Relever(p, 1, nullptr);
    l.lire(TexteComplet(avant, QString(), QStringLiteral("12:00:00")).toUtf8());
    QString minimum;
    OffrirPassage(p, QStringLiteral("000101"), {0, MillisecondesDe(u"00:01:00,000")}, minimum);
    OffrirPassage(p, QStringLiteral("000101"), {0, MillisecondesDe(u"00:01:40,500")}, minimum);
    OffrirPassage(p, QStringLiteral("000102"), {0, MillisecondesDe(u"00:01:10,000")}, minimum);
    ReleveCourse apres = Relever(p, 1, &avant);
    bool reinitialiser = true;
    l.lire(TexteChangements(avant, apres, QStringLiteral("12:00:01"), reinitialiser).toUtf8());
    EXPECT_FALSE(reinitialiser);
    const QList<QStringList> attendus = {
        {"1", "00:01:00.000", "00:01:00.000"},
        {"2", "00:01:10.000", "00:01:10.000"},
        {"1", "00:00:40.500", "00:01:40.500"},
    };
    EXPECT_EQ(l.passages, attendus);
    EXPECT_EQ(l.concurrents.value(QStringLiteral("1")).tours, 2);
    EXPECT_EQ(l.concurrents.value(QStringLiteral("1")).meilleur, u"00:00:40.500");
    EXPECT_EQ(l.concurrents.value(QStringLiteral("1")).tourMeilleur, 2);

    // Le dossard 2 corrigé de 1 à 5 tours puis un passage : un seul $J, 6 tours.
    avant = std::move(apres);
    AppliquerCorrection(p.course(1).MSFlexGrid, LigneDuDossard(1, QStringLiteral("2")),
                        QStringLiteral("5"));
    OffrirPassage(p, QStringLiteral("000102"), {0, MillisecondesDe(u"00:02:00,000")}, minimum);
    apres = Relever(p, 1, &avant);
    l.lire(TexteChangements(avant, apres, QStringLiteral("12:00:02"), reinitialiser).toUtf8());
    EXPECT_FALSE(reinitialiser);
    ASSERT_EQ(l.passages.size(), 4);
    EXPECT_EQ(l.passages.back(), (QStringList{"2", "00:00:50.000", "00:02:00.000"}));
    EXPECT_EQ(l.concurrents.value(QStringLiteral("2")).tours, 6);
    EXPECT_EQ(l.concurrents.value(QStringLiteral("2")).total, u"00:02:00.000");
    EXPECT_TRUE(l.erreurs.isEmpty()) << l.erreurs.join(u'\n').toStdString();
}

// La course entière revient à chaque rafraîchissement, sans $I : un tableau qui a manqué une
// ligne la retrouve.
TEST_F(BancFlux, RafraichissementPeriodique) {
    PreparerCourseA(4);
    ReglagesFlux r;
    r.rafraichissementS = 1;
    Lancer(r);
    Tableau tableau(flux->port(1));
    ASSERT_TRUE(
        AttendreQue([&] { return tableau.lu().parCommande.value(QStringLiteral("$A")) == 4; }));
    // Ce que le tableau aurait perdu.
    tableau.l.concurrents[QStringLiteral("3")].position = 0;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(AttendreQue(
        [&] { return tableau.lu().parCommande.value(QStringLiteral("$A")) == 8; }, 3000));
    EXPECT_GE(t.elapsed(), 500);
    EXPECT_EQ(tableau.l.inits, 1);
    EXPECT_EQ(tableau.l.parCommande.value(QStringLiteral("$B")), 2);
    EXPECT_TRUE(Ecart(tableau, 1).isEmpty());
}

// Un dossard répété garde son numéro d'inscription quand les places changent.
TEST_F(BancFlux, DossardRepeteGardeSonNumero) {
    PreparerCourseA(3);
    Programme& p = programme();
    GrilleConcurrents& g = p.course(1).MSFlexGrid;
    g.setTextMatrix(4, 3, QStringLiteral("1"));
    // Les clés du chargement : ceux qui passent montent devant.
    for (int r = 2; r <= 4; ++r)
        g.setTextMatrix(r, 1, CleDossard(1000 + r));
    LecteurRMonitor l;
    const ReleveCourse avant = Relever(p, 1, nullptr);
    l.lire(TexteComplet(avant, QString(), QStringLiteral("12:00:00")).toUtf8());
    EXPECT_EQ(l.concurrents.value(QStringLiteral("1/2")).nom, u"Coureur 3");
    QString minimum;
    OffrirPassage(p, QStringLiteral("000103"), {0, MillisecondesDe(u"00:01:00,000")}, minimum);
    const ReleveCourse apres = Relever(p, 1, &avant);
    bool reinitialiser = true;
    l.lire(TexteChangements(avant, apres, QStringLiteral("12:00:01"), reinitialiser).toUtf8());
    EXPECT_FALSE(reinitialiser);
    const ConcurrentLu second = l.concurrents.value(QStringLiteral("1/2"));
    EXPECT_EQ(second.nom, u"Coureur 3");
    EXPECT_EQ(second.numero, u"1");
    EXPECT_EQ(second.position, 1);
    EXPECT_EQ(second.passages, 1);
    EXPECT_EQ(l.concurrents.value(QStringLiteral("1")).position, 2);
    EXPECT_TRUE(l.erreurs.isEmpty()) << l.erreurs.join(u'\n').toStdString();
}

// Un nom avec accents, virgule et guillemets : en Latin-1 pour un tableau ancien, sans rien qui
// coupe le champ.
TEST_F(BancFlux, NomsEnLatin1SansSeparateur) {
    PreparerCourseA(2);
    programme().course(1).MSFlexGrid.setTextMatrix(2, 4, QStringLiteral("Élodie, \"la\" rapide"));
    ReglagesFlux r;
    r.latin1 = true;
    Lancer(r);
    QTcpSocket tableau;
    tableau.connectToHost(QHostAddress::LocalHost, flux->port(1));
    QByteArray recu;
    ASSERT_TRUE(AttendreQue([&] {
        recu += tableau.readAll();
        return recu.contains("$F,");
    }));
    EXPECT_TRUE(recu.contains("$A,\"1\",\"1\",101,\"\",\"\xC9lodie 'la' rapide\",\"\",0\r\n"))
        << recu.toStdString();
}

// Un échantillon écrit d'après les exemples du protocole : le lecteur des essais le lit sans faute
// et en tire ce qu'un tableau montrerait.
TEST(LecteurRMonitor, EchantillonDuProtocole) {
    const QByteArray echantillon =
        "$I,\"16:36:08.000\",\"12 jan 01\"\r\n"
        "$B,5,\"Friday free practice\"\r\n"
        "$C,5,\"Formula 300\"\r\n"
        "$E,\"TRACKNAME\",\"Indianapolis Motor Speedway\"\r\n"
        "$E,\"TRACKLENGTH\",\"2.500\"\r\n"
        "$A,\"1234BE\",\"12X\",52474,\"John\",\"Johnson\",\"USA\",5\r\n"
        "$COMP,\"1234BE\",\"12X\",5,\"John\",\"Johnson\",\"USA\",\"CAMEL\"\r\n"
        "$F,14,\"00:12:45\",\"13:34:23\",\"00:09:47\",\"Green \"\r\n"
        "$G,3,\"1234BE\",14,\"01:12:47.872\"\r\n"
        "$H,2,\"1234BE\",3,\"00:02:17.872\"\r\n"
        "$J,\"1234BE\",\"00:02:03.826\",\"01:42:17.672\"\r\n"
        "$COR,\"1234BE\",\"12X\",15,\"01:14:51.698\",\"+00:00:00.012\"\r\n"
        "$X,\"une commande inconnue\"\r\n";
    LecteurRMonitor l;
    // Reçu en morceaux, comme sur une connexion.
    for (qsizetype k = 0; k < echantillon.size(); k += 7)
        l.lire(echantillon.mid(k, 7));
    EXPECT_TRUE(l.erreurs.isEmpty()) << l.erreurs.join(u'\n').toStdString();
    EXPECT_EQ(l.enregistrements, 13);
    EXPECT_EQ(l.nomCourse, u"Friday free practice");
    EXPECT_EQ(l.classes.value(5), u"Formula 300");
    EXPECT_EQ(l.reglages.value(QStringLiteral("TRACKLENGTH")), u"2.500");
    EXPECT_EQ(l.f.toursRestants, 14);
    EXPECT_EQ(l.f.drapeau, u"Green ");
    const ConcurrentLu c = l.concurrents.value(QStringLiteral("1234BE"));
    EXPECT_EQ(c.numero, u"12X");
    EXPECT_EQ(c.transpondeur, 52474);
    EXPECT_EQ(c.nom, u"Johnson");
    EXPECT_EQ(c.position, 3);
    EXPECT_EQ(c.tours, 15);
    EXPECT_EQ(c.total, u"01:14:51.698");
    EXPECT_EQ(c.meilleur, u"00:02:17.872");
    EXPECT_EQ(c.passages, 1);

    // Les fautes de forme sont vues.
    LecteurRMonitor faux;
    faux.lire(
        "$G,1,\"7\",2,\"1:02:03.4\"\r\n$F,1,\"00:00:00\",\"00:00:00\",\"00:00:00\",\"Green\"\r\n"
        "$J,\"7\",\"00:00:01.000\",\"00:00:01.000\"\n");
    EXPECT_EQ(faux.erreurs.size(), 3) << faux.erreurs.join(u'\n').toStdString();
}

// Un tableau qui ne lit jamais, un qui envoie n'importe quoi et 500 connexions d'une même adresse
// pendant que le décodeur envoie les passages de 40 concurrents : les bornes tiennent, aucun
// passage n'est perdu, ni dans le tableau de chronométrage ni chez le tableau qui lit.
TEST_F(BancFlux, MauvaisTableaux) {
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < 2048) {
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
    constexpr int Inscrits = 40, ToursEnvoyes = 3, Foule = 500;
    PreparerCourseA(Inscrits);
    ReglagesFlux reglagesFlux;
    Lancer(reglagesFlux);
    const quint16 port = flux->port(1);
    Tableau lecteur(port), bavard(port);
    QTcpSocket muet;
    // Le muet ne lit jamais : le système cesse de lui livrer dès que ce petit tampon est plein.
    muet.setReadBufferSize(1024);
    muet.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(AttendreQue([&] { return flux->tableaux() == 3; }));
    ASSERT_TRUE(AttendreQue([&] { return lecteur.lu().inits == 1 && bavard.lu().inits == 1; }));
    // Un peu de bruit est jeté sans suite.
    bavard.s.write("GET / HTTP/1.1\r\n\r\n$F,garbage\r\n\x01\x02\xff");

    std::vector<std::unique_ptr<QTcpSocket>> foule;
    for (int k = 0; k < Foule; ++k) {
        foule.push_back(std::make_unique<QTcpSocket>());
        foule.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    int envoyes = 0, fermees = 0;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(AttendreQue(
        [&] {
            if (envoyes < Inscrits * ToursEnvoyes && t.elapsed() > envoyes * 5) {
                const int tour = envoyes / Inscrits + 1, i = envoyes % Inscrits;
                sim->envoyer(Passage(i, tour) + "\r\n");
                ++envoyes;
            }
            fermees = 0;
            for (auto& s : foule) {
                s->readAll();
                fermees += s->state() == QAbstractSocket::UnconnectedState;
            }
            lecteur.lu();
            bavard.lu();
            return envoyes == Inscrits * ToursEnvoyes &&
                   fermees >= Foule - reglagesFlux.clientsParAdresse + 3 &&
                   lecteur.l.passages.size() == Inscrits * ToursEnvoyes;
        },
        30000))
        << envoyes << " passages envoyés, " << lecteur.l.passages.size() << " $J lus, " << fermees
        << " connexions fermées";
    EXPECT_GE(flux->compteurs().refus, Foule - reglagesFlux.clientsParAdresse + 3);
    EXPECT_LE(flux->tableaux(), reglagesFlux.clientsParAdresse);
    for (int i = 0; i < Inscrits; ++i)
        EXPECT_EQ(Tours(1, i + 2), QString::number(ToursEnvoyes)) << "concurrent " << i;
    QString ecart;
    EXPECT_TRUE(AttendreQue([&] { return (ecart = Ecart(lecteur, 1)).isEmpty(); }))
        << ecart.toStdString();
    EXPECT_TRUE(bavard.l.erreurs.isEmpty());
    EXPECT_EQ(bavard.l.passages.size(), Inscrits * ToursEnvoyes);
    foule.clear();

    // Le bavard qui n'arrête pas est coupé.
    bavard.s.write(QByteArray(FluxTableau::BavardageMax + 1024, 'x'));
    ASSERT_TRUE(AttendreQue([&] {
        bavard.lu();
        return bavard.s.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(flux->compteurs().coupesBavards, 1);

    // Le muet : des courses entières à chaque relevé (la course change de nom) jusqu'à ce que
    // son retard dépasse la borne ; il est coupé, le lecteur a tout.
    int annonces = 0;
    t.restart();
    while (flux->compteurs().coupesLents == 0 && t.elapsed() < 60000) {
        programme().NomCourse[1] = QStringLiteral("Course A %1").arg(++annonces);
        programme().course(1).signalerChangement();
        flux->publierMaintenant();
        QCoreApplication::processEvents();
        lecteur.lu();
    }
    EXPECT_EQ(flux->compteurs().coupesLents, 1);
    ASSERT_TRUE(AttendreQue([&] { return lecteur.lu().inits == annonces + 1; }));
    EXPECT_EQ(lecteur.l.nomCourse, programme().NomCourse[1]);
    EXPECT_TRUE(lecteur.l.erreurs.isEmpty());
    ASSERT_TRUE(AttendreQue([&] { return flux->tableaux() == 1; }));
}

namespace {

ReglagesFlux LireFlux(const QByteArray& contenu) {
    QTemporaryDir dossier;
    if (!contenu.isNull()) {
        QFile f(QDir(dossier.path()).filePath(FichierFlux));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    DefinirDossierProgramme(dossier.path());
    const ReglagesFlux r = LireReglagesFlux();
    DefinirDossierProgramme(QString());
    return r;
}

} // namespace

// FluxTableau.ini : sans lui, arrêté et n'écoutant que ce poste sur 50000 à 50003 ; une valeur
// illisible garde son défaut, une valeur hors bornes y est ramenée.
TEST(ReglagesFlux, FichierDuDossierDesReglages) {
    struct Cas {
        const char* nom;
        QByteArray contenu;
        bool actif;
        const char* adresse;
        int port, course, clients, parAdresse;
        const char* circuit;
        bool latin1;
        int rafraichissement = 30;
    };
    const Cas cas[] = {
        {"sans fichier", QByteArray(), false, "127.0.0.1", 50000, 0, 32, 16, "", false},
        {"tout écrit",
         "[flux]\nactif=oui\nadresse=0.0.0.0\nport=60000\ncourse=2\nclients=8\n"
         "clients_par_adresse=2\ncircuit=Circuit des Rives\ncodage=latin1\nrafraichissement_s=5\n",
         true, "0.0.0.0", 60000, 2, 8, 2, "Circuit des Rives", true, 5},
        {"illisibles", "[flux]\nactif=peut-être\nport=cinq\ncourse=x\nclients=\ncodage=ebcdic\n",
         false, "127.0.0.1", 50000, 0, 32, 16, "", false},
        // Un port par course : le quatrième port doit exister.
        {"hors bornes",
         "[flux]\nport=70000\ncourse=9\nclients=0\nclients_par_adresse=9999\n"
         "rafraichissement_s=0\n",
         false, "127.0.0.1", 65532, 0, 1, 500, "", false, 1},
        {"une course au dernier port", "[flux]\nport=65535\ncourse=4\n", false, "127.0.0.1", 65535,
         4, 32, 16, "", false},
        {"autre groupe", "[publication]\nactif=oui\nport=9000\n", false, "127.0.0.1", 50000, 0, 32,
         16, "", false},
    };
    for (const Cas& c : cas) {
        const ReglagesFlux r = LireFlux(c.contenu);
        EXPECT_EQ(r.actif, c.actif) << c.nom;
        EXPECT_EQ(r.adresse, QString::fromLatin1(c.adresse)) << c.nom;
        EXPECT_EQ(r.port, c.port) << c.nom;
        EXPECT_EQ(r.course, c.course) << c.nom;
        EXPECT_EQ(r.clients, c.clients) << c.nom;
        EXPECT_EQ(r.clientsParAdresse, c.parAdresse) << c.nom;
        EXPECT_EQ(r.circuit, QString::fromUtf8(c.circuit)) << c.nom;
        EXPECT_EQ(r.latin1, c.latin1) << c.nom;
        EXPECT_EQ(r.rafraichissementS, c.rafraichissement) << c.nom;
    }
}

// Une adresse illisible, un port déjà pris : la raison est dite et rien n'écoute.
TEST(ReglagesFlux, LancementRefuseDit) {
    ReglagesFlux r;
    r.adresse = QStringLiteral("poste-chrono");
    FluxTableau nom(programme(), r);
    EXPECT_EQ(nom.demarrer(),
              QStringLiteral("Adresse du flux des tableaux illisible : poste-chrono"));
    EXPECT_FALSE(nom.enService());

    // Le troisième des quatre ports est pris : aucun des deux premiers ne reste ouvert.
    QTcpServer occupant;
    quint16 base = 0;
    for (int essai = 0; essai < 20 && !base; ++essai) {
        QTcpServer sonde;
        if (!sonde.listen(QHostAddress::LocalHost, 0)) continue;
        const quint16 p = sonde.serverPort();
        sonde.close();
        if (p < 65000 && occupant.listen(QHostAddress::LocalHost, quint16(p + 2))) base = p;
    }
    ASSERT_NE(base, 0);
    r.adresse = QStringLiteral("127.0.0.1");
    r.port = base;
    FluxTableau pris(programme(), r);
    const QString echec = pris.demarrer();
    EXPECT_TRUE(echec.startsWith(
        QStringLiteral("Le flux des tableaux ne peut pas écouter 127.0.0.1:%1 : ").arg(base + 2)))
        << echec.toStdString();
    EXPECT_FALSE(pris.enService());
    EXPECT_EQ(pris.port(1), 0);
    QTcpServer libre;
    EXPECT_TRUE(libre.listen(QHostAddress::LocalHost, base));
}

// Au temps, les tableaux reçoivent dans $F ce que le panneau annonce : tours du meneur prévus à son
// allure, temps restant ; au drapeau, "Finish" et plus aucun tour, la course encore en marche.
TEST_F(BancFlux, AnnonceDeLArriveeDansLeDrapeauDuTableau) {
    PreparerCourseA(2);
    Course& c = programme().course(1);
    c.Regle = *RegleArrivee::lire(QStringLiteral("Temps 00:04:00 + 1 tour"));
    QString minimum;
    QString t = QStringLiteral("00:01:30,000");
    EnregistrerPassage(c, QStringLiteral("000101"), minimum, t, 2);
    ActualiserAnnonce(c, 150000);
    // Au passage de 01:30, à 1 min 30 le tour : 03:00, puis 04:30 (le temps est passé), et un
    // tour de plus.
    EXPECT_EQ(TexteBattement(Relever(programme(), 1, nullptr), QStringLiteral("10:00:00")),
              QStringLiteral("$F,3,\"00:01:30\",\"10:00:00\",\"00:00:00\",\"Green \"\r\n"));
    for (const char* passage : {"00:03:00,000", "00:04:30,000", "00:06:00,000"}) {
        t = QString::fromLatin1(passage);
        EnregistrerPassage(c, QStringLiteral("000101"), minimum, t, 2);
    }
    ActualiserAnnonce(c, 360000);
    ASSERT_EQ(c.Arrivee.drapeau, 360000);
    EXPECT_EQ(TexteBattement(Relever(programme(), 1, nullptr), QStringLiteral("10:00:00")),
              QStringLiteral("$F,0,\"00:00:00\",\"10:00:00\",\"00:00:00\",\"Finish\"\r\n"));
}
