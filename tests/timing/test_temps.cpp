#include "base/Erreur.h"
#include "timing/Temps.h"
#include <QLocale>
#include <gtest/gtest.h>

TEST(TempsArithmetique, Table) {
    struct Cas {
        const char *a, *b, *ecart, *soustraction, *somme;
    };
    const Cas cas[] = {
        {"23:59:50,000", "00:00:10,000", "00:00:20,000", "23:59:40,000", "00:00:00,000"},
        {"10:02:03,456", "10:02:03,456", "00:00:00,000", "00:00:00,000", "20:04:06,912"},
        {"23:59:59,999", "00:00:00,001", "00:00:00,002", "23:59:59,998", "00:00:00,000"},
        {"00:00:00", "00:01:18,500", "00:01:18,500", "23:58:41,500", "00:01:18,500"},
        {"00:00'31\"957", "00:01:00,000", "00:00:28,043", "23:59:31,957", "00:01:31,957"},
        {"garbage", "00:00:01,000", "00:00:01,000", "23:59:59,000", "00:00:01,000"},
    };
    for (const Cas& c : cas) {
        QString a = c.a, b = c.b;
        EXPECT_EQ(EcartTemps(a, b), c.ecart) << c.a << " " << c.b;
        a = c.a, b = c.b;
        EXPECT_EQ(SoustraireTemps(a, b), c.soustraction) << c.a << " " << c.b;
        a = c.a, b = c.b;
        EXPECT_EQ(AjouterTemps(a, b), c.somme) << c.a << " " << c.b;
    }
}

TEST(TempsArithmetique, NormalisationSurPlace) {
    QString neuf = "00:00:05,", court = "00:00:00", precis = "01:02:03,004";
    EcartTemps(court, precis);
    EXPECT_EQ(court, "00:00:00000");
    EXPECT_EQ(precis, "01:02:03,004");
    QString autre = "00:00:00,000";
    AjouterTemps(neuf, autre);
    EXPECT_EQ(neuf, "00:00:05,,000"); // 9 caractères : ",000" ajouté, sans coupe
    QString neufCar = "00:00:05 ";
    QString z = "00:00:00,000";
    EXPECT_EQ(AjouterTemps(neufCar, z), "00:00:05,000");
    EXPECT_EQ(neufCar, "00:00:05 ,000");
}

TEST(ProchaineEcheance, Table) {
    EXPECT_EQ(ProchaineEcheance("10:00:45", "05", "30"), "10:06:15");
    EXPECT_EQ(ProchaineEcheance("23:58:00", "05", "00"), "24:03:00");
    EXPECT_EQ(ProchaineEcheance("10:59:59", "00", "30"), "11:00:29");
    EXPECT_THROW(ProchaineEcheance("10:00:00", "5a", "00"), ErreurConversion);
    // Un délai qui ne tient pas dans un entier est refusé, pas converti.
    EXPECT_THROW(ProchaineEcheance("10:00:00", "05", "99999999999"), Erreur);
    EXPECT_THROW(ProchaineEcheance("10:00:00", "-99999999999", "00"), Erreur);
}

TEST(TempsMinimumTour, Table) {
    EXPECT_EQ(TempsMinimumTour("1,2", 55), "00:01:18");
    EXPECT_EQ(TempsMinimumTour("1.2", 55), "00:01:18");
    EXPECT_EQ(TempsMinimumTour("0,8", 55), "00:00:52");
    EXPECT_EQ(TempsMinimumTour("1,996", 60), "00:01:60"); // la fraction arrondie fait une minute
    EXPECT_EQ(TempsMinimumTour("100", 55), "01:49:05");
    EXPECT_EQ(TempsMinimumTour("1,2", 0), "00:00:00"); // sans vitesse, pas de minimum
}

TEST(CalculVitesse, Table) {
    QLocale::setDefault(QLocale(QLocale::French));
    EXPECT_EQ(CalculVitesse("12,5", "00:25:00,000"), "30");
    EXPECT_EQ(CalculVitesse("1.2", "00:01:20,000"), "54");
    EXPECT_EQ(CalculVitesse("1", "00:00:07,000"), "514,286");
    // 17,8125 tout juste : arrondi au pair, si la longueur est lue sans erreur.
    EXPECT_EQ(CalculVitesse("0,95", "00:03:12,000"), "17,812");
    EXPECT_EQ(CalculVitesse("5", "00:00:00,500"), "");
    EXPECT_EQ(CalculVitesse("5", ""), "");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(CalculVitesse("1", "00:00:07,000"), "514.286");
}
