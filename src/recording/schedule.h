#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace schedule
{

// hour x 3600 + minute x 60 + second: 0 to 86399.
qint32 SecondsOfDay(const QDateTime &t);

// The period in seconds for a value and a unit (1 minutes, 2 hours, anything
// else seconds). A period too long for 32 bits is held at the largest value.
qint32 PeriodSeconds(qint32 period, qint32 unit);

} // namespace schedule
