#include "Parametres.h"
