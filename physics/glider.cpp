// The glider record and its construction.
#include "physics/glider.h"

Glider* glider = nullptr;
