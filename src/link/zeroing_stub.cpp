// Placeholder until zeroing lands.
#include "core/monitor.h"

void Monitor::ZeroCounter() {}
