#include "BoiteMessage.h"
