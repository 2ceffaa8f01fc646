#pragma once

#include "collect/collect_message.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the collector takes from outside, and no more: every message and
// field has a bound, so that one message cannot take its memory, hold up the
// records of others, or store what no monitor writes.
namespace collect::bounds
{

// A whole message (the broker's message_size_limit should be no larger).
constexpr qsizetype kPayloadBytes = 64 * 1024;
constexpr qsizetype kLocationChars = 200;
constexpr qsizetype kErrorsChars = 8;
constexpr qsizetype kEventKindChars = 64;
// UTF-8 bytes: the text is part of a key, and keys have a size limit.
constexpr qsizetype kEventTextBytes = 1000;
constexpr qsizetype kStateBytes = 8 * 1024;
// A monitor's total and increment are 32-bit numbers.
constexpr qint64 kTotalMax = 2147483647;
constexpr qint64 kIncrementMin = -2147483648LL;
constexpr qint64 kIncrementMax = 2147483647;
constexpr int kPeriodMaxS = 86400;
// Times: from 2000 to two days past the collector's clock, with an offset
// that some place on earth has.
constexpr int kFirstYear = 2000;
constexpr qint64 kAheadMaxS = 2 * 86400;
constexpr int kOffsetMaxS = 14 * 3600;

// Why `message` breaks a bound, or nothing when it keeps them all.
std::optional<QString> breach(const Message &message, const QDateTime &now);

} // namespace collect::bounds
