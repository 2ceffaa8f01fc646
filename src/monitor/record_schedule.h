#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QtGlobal>

#include <optional>

// hour x 3600 + minute x 60 + second: 0 to 86399.
qint32 secondsOfDay(const QDateTime &t);

// When records fall due. With a period, at whole multiples of it counted
// from local midnight, each slot once; with the period 0, whenever the total
// changed. Knows no file, timer or clock: the record tick hands it the time.
class RecordSchedule
{
public:
    void setPeriodSeconds(qint32 seconds)
    {
        m_period = seconds;
        m_checkedSecond.reset();
    }
    qint32 periodSeconds() const { return m_period; }

    // No slot recorded yet, none held.
    void reset();
    // A record was made at `t` outside the schedule (a zeroing): its slot
    // counts as recorded.
    void markRecorded(const QDateTime &t);

    // The times to record at the record tick at `now`, in order. While the
    // total is held after a zeroing, a slot that falls due waits and comes
    // with its own time once the hold is over; `totalChanged` is whether the
    // total differs from the last record's.
    QList<QDateTime> due(const QDateTime &now, bool totalHeld, bool totalChanged);

    // The record tick's cheap first look, before it asks for the local time
    // (a time-zone conversion, ten times a second): false when a tick at
    // `msecsSinceEpoch` can find nothing due, because due() has looked at
    // that second already and nothing it depends on changed since. A held
    // slot and the on-change mode are always looked at.
    bool mayBeDue(qint64 msecsSinceEpoch, bool totalHeld, bool totalChanged) const;
    // due() for a tick whose `now` was read after `msecsSinceEpoch`; the
    // second is taken as looked at. Nothing when the clock went back between
    // the two readings: then the second is looked at again.
    QList<QDateTime> due(const QDateTime &now, bool totalHeld, bool totalChanged,
                         std::optional<qint64> msecsSinceEpoch);

    bool holdsSlot() const { return m_heldSlot.has_value(); }

private:
    qint32 m_period = 0;
    qint32 m_lastSecond = -1;
    // The date counts too: a period of a day or more has midnight as its
    // only slot, and each midnight is a new one.
    QDate m_lastDay;
    std::optional<QDateTime> m_heldSlot;
    // The second since the epoch that due() last looked at. The local second
    // and date follow from it (an offset change comes with a new second), so
    // a further look in the same second gives nothing new.
    std::optional<qint64> m_checkedSecond;
};
