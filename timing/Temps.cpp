#include "Temps.h"
