#include "Classement.h"
