#include "base/Message.h"
#include "tests/common/Repondeur.h"
#include <gtest/gtest.h>

namespace {
const QString info =
    QStringLiteral("La feuille n'est pas assez grande pour supporter les boutons "
                   "en taille standard \r\n Ils seront redimentionnés à l'affichage");
}

TEST(AfficherMessage, TexteLibreEtReponse) {
    Repondeur r;
    r.repondre(2);
    QString codes;
    int boutons = 1;
    QString texte = "Etes-vous sur de vouloir sortir ?";
    EXPECT_EQ(AfficherMessage(codes, "Sortie du sytème", boutons, texte), 2);
    EXPECT_EQ(AfficherMessage(codes, "Sortie du sytème", boutons, texte), 1);
    ASSERT_EQ(r.messages().size(), 2);
    EXPECT_EQ(r.messages()[0].titre, "Sortie du sytème");
    EXPECT_EQ(r.messages()[0].texte, "Etes-vous sur de vouloir sortir ?");
    EXPECT_EQ(r.messages()[0].boutons, 1);
}

TEST(AfficherMessage, MessagesCodes) {
    struct Cas {
        QString codes, texte, attendu;
    };
    const QString deux = "\r\n\r\n";
    const Cas cas[] = {
        {"InfBouton", "", deux + info},
        {"Xyz", "", deux + "Le message Xyz n'est pas répertorié"},
        {"InfBouton¥Xyz", "", deux + info + deux + "Le message Xyz n'est pas répertorié"},
        {"InfBouton", "Suite", deux + info + deux + "Suite"},
        {"   ", "Seul", "Seul"},
    };
    for (const Cas& c : cas) {
        Repondeur r;
        QString codes = c.codes, texte = c.texte;
        int boutons = 64;
        AfficherMessage(codes, "Titre", boutons, texte);
        ASSERT_EQ(r.messages().size(), 1);
        EXPECT_EQ(r.messages()[0].texte, c.attendu) << c.codes.toStdString();
        EXPECT_TRUE(codes.trimmed().isEmpty());
    }
}
