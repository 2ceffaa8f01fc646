#pragma once

#include <QtGlobal>

#include <optional>

// The total that the retained `state` message may carry. Home Assistant
// counts a total that falls as a new meter cycle and the next one as growth
// on top of it, so a total is given only once the counter has answered since
// the start, and never below the last one given unless the monitor itself
// counts from a lower base (the counter was zeroed or reset) or the counter
// turned past 999999.
class StateTotal
{
public:
    // `count` and `base` as the monitor's totals hold them; nothing while
    // the counter has not answered.
    std::optional<qint32> next(bool hasReading, qint32 count, qint32 base);
    std::optional<qint32> last() const { return m_last; }

private:
    std::optional<qint32> m_last;
};
