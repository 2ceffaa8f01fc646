#pragma once

#include <QDeadlineTimer>

#include <chrono>

// The wait before trying again after failures in a row: the first wait,
// doubled after each further failure up to a ceiling, measured on the
// monotonic clock (a change of the wall clock neither hastens nor stalls it).
class BackOff
{
public:
    using Duration = std::chrono::milliseconds;
    BackOff(Duration first, Duration ceiling) : m_first(first), m_ceiling(ceiling) {}

    // One more failure: the wait before the next try, which is due then.
    Duration failed();
    // A success: the next failure waits the first wait again.
    void reset();

    int failures() const { return m_failures; }
    // When the next try is due (at once without a failure).
    QDeadlineTimer due() const { return m_due; }
    // The wait after `failures` failures in a row (none: no wait).
    Duration wait(int failures) const;

private:
    Duration m_first;
    Duration m_ceiling;
    int m_failures = 0;
    QDeadlineTimer m_due{0};
};
