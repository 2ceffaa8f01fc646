#include "clock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>

#include <time.h>
#include <unistd.h>

qint64 SystemClock::msSinceProgramStart() const
{
    // The kernel's start time of the process (field 22 of /proc/self/stat,
    // clock ticks since boot), against the boot-time clock: the same moment
    // whichever piece of the program asks, and whenever the Qt application
    // was made.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses: count after the last ')'.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    constexpr int kStartTimeAfterName = 22 - 3;
    if (fields.size() <= kStartTimeAfterName)
        return 0;
    bool ok = false;
    const qulonglong startTicks = fields[kStartTimeAfterName].toULongLong(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    const qint64 startMs = qint64(startTicks) * 1000 / ticksPerSecond;
    return std::max<qint64>(0, nowMs - startMs);
}
