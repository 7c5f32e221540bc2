#include "Passage.h"
