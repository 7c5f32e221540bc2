#include "Nombres.h"
