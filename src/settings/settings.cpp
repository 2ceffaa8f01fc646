/*
 * Turns a period and its unit into seconds, held within 32 bits.
 */
#include "settings.h"

#include <algorithm>
#include <limits>

qint32 periodSeconds(qint32 period, qint32 unit)
{
    const qint64 factor = unit == 1 ? 60 : unit == 2 ? 3600 : 1;
    // Multiplied in 64 bits: 600000 hours give 2160000000, which the clamp holds at 2147483647.
    const qint64 seconds = qint64(period) * factor;
    return qint32(std::clamp<qint64>(seconds, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

qint32 Settings::periodSeconds() const
{
    return ::periodSeconds(period, periodUnit);
}
