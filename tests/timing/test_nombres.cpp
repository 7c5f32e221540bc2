#include "base/Erreur.h"
#include "timing/Nombres.h"
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Region {
    explicit Region(QLocale::Language l) { QLocale::setDefault(QLocale(l)); }
    ~Region() { QLocale::setDefault(QLocale::c()); }
};
} // namespace

TEST(LectureSouple, Table) {
    const std::pair<const char*, double> cas[] = {
        {"12", 12}, {" 1 2 ", 12}, {"-3.5", -3.5}, {"+7", 7},     {"1,5", 1}, {"1.5.2", 1.5},
        {"abc", 0}, {"", 0},       {"05", 5},      {"12:30", 12}, {"0;", 0},  {"  .25", 0.25},
    };
    for (auto [texte, attendu] : cas)
        EXPECT_DOUBLE_EQ(LectureSouple(QString::fromUtf8(texte)), attendu) << texte;
}

// Une seule conversion : le double le plus proche du texte, exactement (à 1 ULP près, "0,95"
// devenait 0,9500000000000001).
TEST(LectureSouple, LeDoubleLePlusProche) {
    const std::pair<const char*, double> cas[] = {
        {"0.95", 0.95}, {"0.1", 0.1},         {"123.456", 123.456},
        {"-0.3", -0.3}, {" 2 . 675x", 2.675}, {"1000000000000000000000000000000000000000", 1e39},
    };
    for (auto [texte, attendu] : cas)
        EXPECT_EQ(LectureSouple(QString::fromUtf8(texte)), attendu) << texte;
    EXPECT_EQ(LectureSouple(QString(400, u'9')), HUGE_VAL);
    EXPECT_EQ(LectureSouple("-" + QString(400, u'9')), -HUGE_VAL);
    EXPECT_EQ(LectureSouple("0." + QString(400, u'0') + "1"), 0);
}

TEST(LectureDecimale, VirguleOuPoint) {
    EXPECT_DOUBLE_EQ(LectureDecimale("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(LectureDecimale("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(LectureDecimale(""), 0);
    EXPECT_EQ(LectureDecimale("0,95"), 0.95);
}

TEST(LectureStricte, SelonLaRegion) {
    {
        Region fr(QLocale::French);
        EXPECT_DOUBLE_EQ(LectureStricte("1,5"), 1.5);
        EXPECT_DOUBLE_EQ(LectureStricte(" 10 "), 10);
        EXPECT_THROW(LectureStricte("1.5"), ErreurConversion);
    }
    {
        Region en(QLocale::English);
        EXPECT_DOUBLE_EQ(LectureStricte("1.5"), 1.5);
        EXPECT_THROW(LectureStricte("1,5x"), ErreurConversion);
    }
    for (const char* faux : {"", "abc", "12a", "Nombre de tours circuit1"})
        EXPECT_THROW(LectureStricte(faux), ErreurConversion) << faux;
}

TEST(NombreEnTexte, FormatRegional) {
    {
        Region fr(QLocale::French);
        EXPECT_EQ(NombreEnTexte(4.4), "4,4");
        EXPECT_EQ(NombreEnTexte(0.1 + 0.2), "0,3");
        EXPECT_EQ(NombreEnTexte(1234567), "1234567");
        EXPECT_EQ(NombreEnTexte(-0.0), "0");
    }
    Region en(QLocale::English);
    EXPECT_EQ(NombreEnTexte(4.4), "4.4");
    EXPECT_EQ(NombreEnTexte(12345.678), "12345.678");
    EXPECT_EQ(NombreEnTexte(30), "30");
}

TEST(ArrondiBancaire, AuPlusProchePair) {
    EXPECT_DOUBLE_EQ(ArrondiBancaire(2.5, 0), 2);
    EXPECT_DOUBLE_EQ(ArrondiBancaire(3.5, 0), 4);
    EXPECT_DOUBLE_EQ(ArrondiBancaire(1.30909, 2), 1.31);
}
