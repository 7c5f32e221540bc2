#include "link/Reception.h"
#include "base/Erreur.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "timing/Course.h"
#include "timing/Nombres.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr int PremiereLigne = 2;
constexpr int DerniereLigne = 191;
constexpr qsizetype LongueurEnregistrement = 38;

// Chaque course reçoit l'heure du décodeur telle quelle : le décalage d'une course ne doit pas
// s'ajouter à celui d'une autre. Toutes les lignes de toutes les courses en marche sont offertes,
// pour qu'un transpondeur inscrit dans plusieurs courses soit enregistré dans chacune.
void OffrirEnregistrement(Programme& prog, const QString& code, const QString& temps,
                          QString& minimum) {
    std::array<bool, 5> aOffrir{false, true, true, true, true};
    for (int ligne = PremiereLigne; ligne <= DerniereLigne; ++ligne) {
        bool encore = false;
        for (int n = 1; n <= 4; ++n) {
            if (!aOffrir[n]) continue;
            Course& course = prog.course(n);
            QString tempsPassage = temps;
            const QString reponse = EnregistrerPassage(course, code, minimum, tempsPassage, ligne);
            SuiviGrille(course);
            // Course arrêtée, ou plus aucune ligne après celle-ci : rien d'autre à y enregistrer.
            if (reponse.isEmpty() || ligne + 1 >= course.MSFlexGrid.Rows())
                aOffrir[n] = false;
            else
                encore = true;
        }
        if (!encore) break;
    }
}

} // namespace

void Attendre(int32_t millisecondes) {
    // Horloge monotone : l'attente ne dépend ni de minuit ni d'un réglage de l'heure.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondes);
    while (std::chrono::steady_clock::now() < fin) {
    }
}

void SuiviGrille(Course& course) {
    const double reste = LectureSouple(course.L_Toursfait.Caption);
    const double aFaire = LectureSouple(course.L_NbrTours.Caption);
    if (!(reste > 0 && aFaire - reste > 1)) return;
    const double colonne = std::nearbyint(2 * (aFaire - reste) + 3);
    if (!(colonne <= std::numeric_limits<int32_t>::max()))
        throw Erreur(QStringLiteral("Dépassement de capacité"));
    course.MSFlexGrid.setLeftCol(static_cast<int32_t>(colonne));
}

void TraiterReception(QString& tampon, PortSerie& MSComm, Programme& courses) {
    QString minimum;
    for (;;) {
        const qsizetype debut = tampon.indexOf(u'<');
        if (debut < 0) {
            // Rien que du bruit : il ne servira jamais.
            tampon.clear();
            break;
        }
        // Un "<" avant la fin : ce début a perdu sa suite (octets perdus sur la ligne) ; gardé,
        // il avalerait l'enregistrement entier qui commence là.
        const qsizetype suivant = tampon.indexOf(u'<', debut + 1);
        if (suivant >= 0 && suivant < debut + LongueurEnregistrement) {
            tampon.remove(0, suivant);
            continue;
        }
        // Un 39e caractère doit suivre ; sinon l'enregistrement attend la suite de la réception.
        if (tampon.size() < debut + LongueurEnregistrement + 1) {
            tampon.remove(0, debut);
            break;
        }
        const QString enregistrement = tampon.mid(debut, LongueurEnregistrement);
        tampon.remove(0, debut + LongueurEnregistrement);
        QString code = enregistrement.mid(5, 6);
        code.replace(QStringLiteral("0;"), QStringLiteral("11"));
        OffrirEnregistrement(courses, code, enregistrement.mid(12, 12), minimum);
    }
    if (MSComm.PortOpen()) MSComm.Output(Acquittement);
}

void MSComm_OnComm(Liaison& l) {
    PortSerie& MSComm = l.MSComm;
    if (MSComm.CommEvent() != EvenementCom::Reception) return;
    if (!MSComm.PortOpen()) return;
    Attendre(50);
    // À la suite de ce qui attendait : un enregistrement coupé entre deux réceptions est recollé.
    l.TamponReception += MSComm.Input();
    const bool configuration = l.versTexteBrut();
    if (configuration) MSComm.Output(Acquittement);
    if (l.TamponReception.isEmpty()) return;
    if (configuration) {
        const QString lot = l.TamponReception;
        l.TamponReception.clear();
        l.setText_Message(lot + u'\r' + l.Text_Message());
    } else {
        TraiterReception(l.TamponReception, MSComm, l.courses());
    }
}
