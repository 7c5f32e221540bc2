#pragma once
// Chien de garde : un appel sans réponse au-delà du délai fait tuer soffice ; l'appel bloqué lève
// alors DisposedException et l'opération échoue au lieu de figer le programme.
#include <cstdint>

namespace lo {

struct Instance;

// Délai de réponse courant (millisecondes ; réglable pour les tests).
int DelaiReponseMs();
void DefinirDelaiReponseMs(int ms);

// Garde armée pendant sa vie : au-delà du délai, l'instance est marquée figée et tuée.
class Garde {
public:
    Garde(Instance& inst, int delaiMs);
    ~Garde();
    Garde(const Garde&) = delete;
    Garde& operator=(const Garde&) = delete;

private:
    uint64_t m_id;
};

} // namespace lo
