#include "Course.h"
