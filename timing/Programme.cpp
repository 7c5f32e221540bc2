#include "Programme.h"
