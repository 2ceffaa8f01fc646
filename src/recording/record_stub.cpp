// Placeholder until the record tick and the summary files land.
#include "core/monitor.h"

void Monitor::Timer2Timer()
{
    ShowCount();
}

void Monitor::RecordMeasurement(const QDateTime &) {}
void Monitor::WriteSummaryFiles(const QDateTime &) {}
