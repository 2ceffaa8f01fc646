// Placeholder until the serial link lands.
#include "core/monitor.h"

void Monitor::Timer1Timer() {}
void Monitor::OpenConfiguredPort() {}
