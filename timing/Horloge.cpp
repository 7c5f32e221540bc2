#include "Horloge.h"
