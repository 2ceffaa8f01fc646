#include "core/monitor.h"

void Monitor::RecordMeasurement(const QDateTime &now)
{
    // A record after midnight belongs to the new day's files.
    CheckDayChange();
    const qint32 increment = GetIncrement();
    AddLogLine(Stamp(now) + QStringLiteral(" - ") + QString::number(FCount) +
               QStringLiteral(" - ") + QString::number(increment));
    FlushLog();
    WriteSummaryFiles(now);
    // Also after a file error: the increment of a lost row is not carried on.
    FBaseCount = FCount;
    FErrorFlags.clear();
}
