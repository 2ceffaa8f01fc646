#include "state_total.h"

namespace
{
// A drop larger than this is the counter turning past 999999.
constexpr qint32 kTurnDrop = 900000;
} // namespace

std::optional<qint32> StateTotal::next(bool hasReading, qint32 count, qint32 base)
{
    if (!hasReading)
        return m_last;
    const bool lower = m_last && count < *m_last;
    // A base at or below the count: the monitor counts this total as it is
    // (from a zeroing, a confirmed reset, or a record taken of it).
    const bool newCycle = base >= 0 && base <= count;
    if (lower && !newCycle && *m_last - count <= kTurnDrop)
        return m_last;
    m_last = count;
    return m_last;
}
