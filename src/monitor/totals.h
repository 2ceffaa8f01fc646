#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The counter's totals as the monitor knows them, and the error letters of the
// record period under way. Only the poll tick, the zeroing and a record change
// them, each through the operation named after it.
class Totals
{
public:
    qint32 count() const { return m_count; }
    // The total of the last record; -1 before the first reading.
    qint32 base() const { return m_base; }
    // The total the last poll ended with; -1 before the first reading.
    qint32 lastReading() const { return m_lastReading; }
    // "", "F", "C" or "FC": what went wrong since the last record.
    QString errorLetters() const { return m_letters; }

    // Persons since the last record, across the counter's turn past 999999.
    qint32 increment() const;
    // Whether the counter has ever been read since the start.
    bool hasReading() const;
    // Right after a zeroing the count is still the old total while the base is
    // already 0: recording it again would count those persons twice.
    bool holdsOldTotal() const { return m_heldTotal.has_value(); }

    // A new start: no reading yet, count 0.
    void start();
    // A reading the poll tick believes. While there is no reading yet it also
    // becomes the base and the last reading.
    void takeReading(qint32 reading);
    // A jump that the confirming poll answered alike. A confirmed drop makes
    // the next record count from 0.
    void takeConfirmedJump(qint32 reading, bool baseToZero);
    // The poll tick used a reply: what it ended with is the last reading.
    void pollEnded() { m_lastReading = m_count; }
    // The reading that a zeroing asked for: taken whatever it is.
    void takeZeroingReading(qint32 reading);
    // The counter was told to zero: the next record counts from 0, and the
    // count stays the old total until the poll tick reads the new one.
    void zeroed();
    // A record was written: its total is the base of the next, its letters
    // are done with.
    void recorded();

    void notePhotocellBlocked();
    void noteNoAnswer();

private:
    qint32 m_count = 0;
    qint32 m_base = -1;
    qint32 m_lastReading = -1;
    QString m_letters;
    std::optional<qint32> m_heldTotal;
};

// Persons between two six-digit totals: a drop of more than 900000 is the
// counter passing 999999 and beginning again at 0. No base (-1) counts the
// whole total.
qint32 incrementBetween(qint32 base, qint32 count);
