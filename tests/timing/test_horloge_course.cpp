// L'horloge d'une course : intervalles de marche sur l'horloge du décodeur, temps de course d'un
// passage, texte enregistré, et placement de l'heure du jour du décodeur sur son horloge.
#include "timing/HorlogeCourse.h"
#include <gtest/gtest.h>

namespace {

TEST(PlacerHeureDecodeur, LeJourLePlusProcheDeLEstimation) {
    struct Cas {
        int64_t heure, estimee, attendu;
    } cas[] = {
        {5000, 0, 5000},                                 // juste après la remise à zéro
        {5000, 3000, 5000},                              // estimation un peu en retard
        {JourMs - 10000, JourMs + 1000, JourMs - 10000}, // 23:59:50 reçu après minuit
        {30000, JourMs + 31000, JourMs + 30000},         // minuit passé : 24:00:30
        {3600000, 3 * JourMs, 3 * JourMs + 3600000},     // troisième nuit
        {JourMs - 1000, 3600000, JourMs - 1000},         // la veille de la remise : tel quel
    };
    for (const Cas& k : cas)
        EXPECT_EQ(PlacerHeureDecodeur(k.heure, k.estimee), k.attendu)
            << k.heure << " estimée " << k.estimee;
}

TEST(HorlogeCourse, TempsDeCourseSurLesIntervallesDeMarche) {
    HorlogeCourse h;
    EXPECT_FALSE(h.tempsDeCourse({1, 0}));
    h.partir({1000, 60000});     // partie à 1:00 d'une horloge qui tournait pour une autre course
    h.fermer({1000, 180000});    // suspendue à 3:00
    h.reprendre({1000, 600000}); // reprise à 10:00
    struct Cas {
        InstantDecodeur passage;
        std::optional<int64_t> attendu;
    } cas[] = {
        {{1000, 59999}, std::nullopt},  // avant le départ
        {{1000, 60000}, 0},             // au départ
        {{1000, 180000}, 120000},       // à la suspension
        {{1000, 180001}, std::nullopt}, // pendant la suspension
        {{1000, 600000}, 120000},       // à la reprise
        {{1000, 660500}, 180500},
        {{1500, 660000}, 180500}, // autre époque : comptée par l'heure du poste
    };
    for (const Cas& k : cas)
        EXPECT_EQ(h.tempsDeCourse(k.passage), k.attendu) << k.passage.epoque << ":" << k.passage.ms;
    EXPECT_TRUE(h.enMarche());
    EXPECT_EQ(h.ecoule({1000, 700000}), 220000);
    EXPECT_EQ(h.texteDecalage(), "-00:08:00,000"); // 2:00 faites, reprise à 10:00 du décodeur
    h.fermer({1000, 700000});
    EXPECT_EQ(h.texteDecalage(), "00:03:40,000");
    EXPECT_EQ(h.ecoule({1000, 900000}), 220000);
    // Une fin ne précède jamais son début ; fermer une horloge fermée ne change rien.
    HorlogeCourse g = h;
    g.fermer({1000, 999999});
    EXPECT_EQ(g, h);
}

TEST(HorlogeCourse, RemiseAZeroDuDecodeurSousLaCourse) {
    HorlogeCourse h;
    h.partir({1000, 0});
    // Le décodeur éteint et rallumé à 40:00 de course, remis à zéro : nouvelle époque.
    h.changerEpoque({1000, 2400000}, {5000000, 0});
    EXPECT_EQ(h.tempsDeCourse({5000000, 60000}), 2460000);
    EXPECT_EQ(h.tempsDeCourse({1000, 2399000}), 2399000); // arrivé tard de l'ancienne horloge
    EXPECT_EQ(h.intervalles().size(), 2u);
}

TEST(HorlogeCourse, TexteEnregistreRelu) {
    HorlogeCourse h;
    EXPECT_EQ(h.texte(), "");
    EXPECT_EQ(HorlogeCourse::lire(""), HorlogeCourse{});
    h.partir({1765699200123, 0});
    h.fermer({1765699200123, 53864});
    h.reprendre({1765699200123, 190000});
    EXPECT_EQ(h.texte(), "1765699200123:0-53864;1765699200123:190000-");
    EXPECT_EQ(HorlogeCourse::lire(h.texte()), h);
    for (const char* faux : {"x", "12:5", "1:10-5", "1:0-;1:5-", "1:0-5;", "1:a-5", ":0-5"})
        EXPECT_FALSE(HorlogeCourse::lire(faux)) << faux;
}

} // namespace
