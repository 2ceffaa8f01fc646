/*
 * Tells at each call of due() which record times have come, with slots counted from midnight. The
 * last slot's second and day keep it from firing twice, and a slot met while the total is held
 * waits in m_heldSlot.
 */
#include "record_schedule.h"

qint32 secondsOfDay(const QDateTime &t)
{
    const QTime time = t.time();
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

void RecordSchedule::reset()
{
    m_lastSecond = -1;
    m_lastDay = QDate();
    m_heldSlot.reset();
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
    // With a period of 900, second 36900 (10:15:00) is a slot; one whose second passes without a
    // call is skipped.
    if (second % m_period != 0)
        return times;
    markRecorded(now);
    if (totalHeld)
        m_heldSlot = now;
    else
        times.append(now);
    return times;
}
