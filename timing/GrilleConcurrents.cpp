#include "GrilleConcurrents.h"
