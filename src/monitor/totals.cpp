#include "totals.h"

#include "recording/error_letters.h"

qint32 incrementBetween(qint32 base, qint32 count)
{
    if (base < 0)
        return count;
    // Both values are six-digit totals or -1, so the difference cannot overflow.
    const qint32 d = count - base;
    if (d < -900000)
        return d + 1000000;
    return d;
}

qint32 Totals::increment() const
{
    return incrementBetween(m_base, m_count);
}

bool Totals::hasReading() const
{
    // A record made before the counter ever answered moves the base from -1
    // to the count 0, so the last reading tells as well.
    return m_base != -1 && m_lastReading != -1;
}

void Totals::start()
{
    m_count = 0;
    m_base = -1;
    m_lastReading = -1;
    m_letters.clear();
    m_heldTotal.reset();
}

void Totals::takeReading(qint32 reading)
{
    if (!hasReading()) {
        m_base = reading;
        m_lastReading = reading;
    }
    m_count = reading;
    m_heldTotal.reset();
}

void Totals::takeConfirmedJump(qint32 reading, bool baseToZero)
{
    m_count = reading;
    m_heldTotal.reset();
    if (baseToZero)
        m_base = 0;
}

void Totals::takeZeroingReading(qint32 reading)
{
    // Neither the filter nor the hold: the person asked for this reading.
    if (!hasReading()) {
        m_base = reading;
        m_lastReading = reading;
    }
    m_count = reading;
}

void Totals::zeroed()
{
    m_base = 0;
    m_heldTotal = m_count;
}

void Totals::recorded()
{
    m_base = m_count;
    m_letters.clear();
}

void Totals::notePhotocellBlocked()
{
    m_letters = letters::withPhotocell(m_letters);
}

void Totals::noteNoAnswer()
{
    m_letters = letters::withNoLink(m_letters);
}
