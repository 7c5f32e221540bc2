#include "base/TexteHeure.h"
#include <gtest/gtest.h>

TEST(TexteHeure, lectureStricte) {
    struct Cas {
        const char16_t* texte;
        bool lu;
        int h, m, s, ms;
        bool precise;
    };
    const Cas cas[] = {
        {u"7:05", true, 7, 5, 0, 0, false},
        {u" 12:34:56 ", true, 12, 34, 56, 0, false},
        {u"23:59:59,999", true, 23, 59, 59, 999, true},
        {u"00:00:01.5", true, 0, 0, 1, 5, true},
        {u"24:00:00", false, 0, 0, 0, 0, false},
        {u"10:60", false, 0, 0, 0, 0, false},
        {u"00:00:000000", false, 0, 0, 0, 0, false}, // le texte "sans décalage" n'est pas une heure
        {u"-00:00:05", false, 0, 0, 0, 0, false},
        {u"", false, 0, 0, 0, 0, false},
    };
    for (const Cas& c : cas) {
        const auto h = LireTexteHeure(QStringView(c.texte));
        ASSERT_EQ(h.has_value(), c.lu) << QString::fromUtf16(c.texte).toStdString();
        if (!h) continue;
        EXPECT_EQ(h->h, c.h);
        EXPECT_EQ(h->m, c.m);
        EXPECT_EQ(h->s, c.s);
        EXPECT_EQ(h->ms, c.ms);
        EXPECT_EQ(h->precise, c.precise);
    }
}

TEST(TexteHeure, ecriture) {
    EXPECT_EQ(TexteHeurePrecise(1, 2, 3, 4), QStringLiteral("01:02:03,004"));
    EXPECT_EQ(TexteHeureDeMillisecondes(86400000 + 3723000), QStringLiteral("01:02:03"));
    EXPECT_EQ(TexteHeureDeMillisecondes(-1000), QStringLiteral("23:59:59"));
}
