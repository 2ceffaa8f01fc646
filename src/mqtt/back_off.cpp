/*
 * Turns the number of failures in a row into a wait and the deadline it ends at.
 */
#include "mqtt/back_off.h"

#include <algorithm>

BackOff::Duration BackOff::wait(int failures) const
{
    if (failures <= 0)
        return Duration(0);
    Duration wait = m_first;
    // From 1 s with a 10 s ceiling: 1, 2, 4, 8, 10 s. Stopping there keeps the doubling from
    // overflowing.
    for (int i = 1; i < failures && wait < m_ceiling; ++i)
        wait *= 2;
    return std::min(wait, m_ceiling);
}

BackOff::Duration BackOff::failed()
{
    ++m_failures;
    const Duration w = wait(m_failures);
    m_due = QDeadlineTimer(w);
    return w;
}

void BackOff::reset()
{
    m_failures = 0;
    m_due = QDeadlineTimer(0);
}
