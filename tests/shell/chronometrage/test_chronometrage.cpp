#include "shell/chronometrage/Frm_Chronometrage.h"
#include <gtest/gtest.h>

TEST(Chronometrage, fenetreNommee) {
    Frm_Chronometrage f;
    EXPECT_EQ(f.objectName(), QStringLiteral("Frm_Chronometrage"));
}
