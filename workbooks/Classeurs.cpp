#include "Classeurs.h"
