#include "schedule.h"

#include "core/clock.h"
#include "core/monitor.h"

#include <limits>

namespace schedule
{

qint32 SecondsOfDay(const QDateTime &t)
{
    const QTime time = t.time();
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

qint32 PeriodSeconds(qint32 period, qint32 unit)
{
    const qint64 factor = unit == 1 ? 60 : unit == 2 ? 3600 : 1;
    const qint64 seconds = qint64(period) * factor;
    return qint32(std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

} // namespace schedule

void Monitor::UpdatePeriodSeconds()
{
    FPeriodSeconds = schedule::PeriodSeconds(FPeriod, FPeriodUnit);
}

void Monitor::Timer2Timer()
{
    ShowCount();
    if (FCountAtZero && *FCountAtZero != FCount)
        FCountAtZero.reset();
    const QDateTime now = m_clock.now();
    const qint32 second = schedule::SecondsOfDay(now);
    if (FPeriodSeconds != 0) {
        // Right after a zeroing FCount is the old total against the base 0:
        // a slot waits for the counter's new total instead of counting the
        // old one twice.
        if (FHeldSlot && !FCountAtZero) {
            const QDateTime held = *FHeldSlot;
            FHeldSlot.reset();
            RecordMeasurement(held);
        }
        // The date counts too: a period of a day or more has midnight as its
        // only slot, and each midnight is a new one.
        if (second == FLastSlot && now.date() == FLastSlotDay)
            return;
        if (second % FPeriodSeconds != 0)
            return;
        FLastSlot = second;
        FLastSlotDay = now.date();
        if (FCountAtZero)
            FHeldSlot = now;
        else
            RecordMeasurement(now);
        return;
    }
    // Right after a zeroing FCount is the old total until a reading replaces it.
    if (FBaseCount == FCount || FCountAtZero)
        return;
    RecordMeasurement(now);
}
