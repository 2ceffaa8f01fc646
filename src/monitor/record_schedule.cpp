/*
 * Decides at which moments a record is made, from the time handed in and the state of the total.
 * mayBeDue() compares plain epoch seconds; due() does the full check and leaves behind the second
 * it looked at, which lets mayBeDue() turn down further ticks in that second.
 */
#include "record_schedule.h"

qint32 secondsOfDay(const QDateTime &t)
{
    const QTime time = t.time();
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

namespace
{

// -1 ms gives -((1 + 999) / 1000) = -1; plain division would give 0, the same second as +1 ms.
qint64 epochSecond(qint64 msecs)
{
    // Rounded down, before 1970 too.
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

} // namespace

void RecordSchedule::reset()
{
    m_lastSecond = -1;
    m_lastDay = QDate();
    m_heldSlot.reset();
    m_checkedSecond.reset();
}

bool RecordSchedule::mayBeDue(qint64 msecsSinceEpoch, bool totalHeld, bool totalChanged) const
{
    if (m_period == 0)
        return totalChanged && !totalHeld;
    if (m_heldSlot && !totalHeld)
        return true;
    return m_checkedSecond != epochSecond(msecsSinceEpoch);
}

QList<QDateTime> RecordSchedule::due(const QDateTime &now, bool totalHeld, bool totalChanged,
                                     std::optional<qint64> msecsSinceEpoch)
{
    QList<QDateTime> times = due(now, totalHeld, totalChanged);
    if (msecsSinceEpoch)
        m_checkedSecond = epochSecond(*msecsSinceEpoch);
    return times;
}

void RecordSchedule::markRecorded(const QDateTime &t)
{
    m_lastSecond = secondsOfDay(t);
    m_lastDay = t.date();
}

QList<QDateTime> RecordSchedule::due(const QDateTime &now, bool totalHeld, bool totalChanged)
{
    if (m_period == 0) {
        if (!totalChanged || totalHeld)
            return {};
        return {now};
    }
    QList<QDateTime> times;
    if (m_heldSlot && !totalHeld) {
        times.append(*m_heldSlot);
        m_heldSlot.reset();
    }
    const qint32 second = secondsOfDay(now);
    if (second == m_lastSecond && now.date() == m_lastDay)
        return times;
    if (second % m_period != 0)
        return times;
    // Marked even when the total is held, or the next tick in this second would find the slot
    // again. With a period of 600, 08:10:00 is second 29400, a multiple.
    markRecorded(now);
    if (totalHeld)
        m_heldSlot = now;
    else
        times.append(now);
    return times;
}
