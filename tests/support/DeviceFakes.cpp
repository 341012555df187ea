// The fakes are header-only; this unit keeps the header compiled on its own.
#include "tests/support/DeviceFakes.h"
