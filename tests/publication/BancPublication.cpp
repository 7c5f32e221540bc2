#include "tests/publication/BancPublication.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "timing/Programme.h"

void BancPublication::SetUp() {
    BancLiaison::SetUp();
    reglages.port = 0;
    reglages.connexionsMax = 100;
    reglages.delaiRequeteMs = 1000;
    reglages.periodeMs = 100;
}

void BancPublication::TearDown() {
    m_publication.reset();
    BancLiaison::TearDown();
}

void BancPublication::PreparerCourseA(int inscrits) {
    QStringList codes;
    for (int i = 0; i < inscrits; ++i)
        codes << QStringLiteral("%1").arg(101 + i, 6, 10, QChar(u'0'));
    PreparerCourse(1, codes);
    Programme& p = programme();
    p.CheminClasseur[1] = dossier() + QStringLiteral("/Course A.xls");
    p.NomCourse[1] = QStringLiteral("Course A");
    GrilleConcurrents& g = p.course(1).MSFlexGrid;
    QString format = QStringLiteral("Place|||Dossards|Nom du coureur|Tours fait|Temps|");
    for (int k = 1; k <= 11; ++k)
        format += QStringLiteral("-Place-|Tour %1|").arg(k);
    g.setFormatString(format);
    for (int i = 0; i < inscrits; ++i) {
        g.setTextMatrix(i + 2, 0, QString::number(i + 1));
        g.setTextMatrix(i + 2, 3, QString::number(i + 1));
        g.setTextMatrix(i + 2, 4, QStringLiteral("Coureur %1").arg(i + 1));
    }
    m_publication = std::make_unique<Publication>(p, reglages);
    ASSERT_EQ(m_publication->demarrer(), QString());
}

QByteArray BancPublication::Passage(int i, int tour) {
    // Un tour de 30 s plus un dixième par concurrent : pas deux fois le même temps.
    const QByteArray code = QByteArray::number(101 + i).rightJustified(6, '0');
    return Rec(code, 60000 + int64_t(tour) * 30000 + i * 100).toLatin1();
}
