#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Times on the wire: ISO 8601 to the second with the UTC offset as "+hh:mm"
// or "-hh:mm" ("2026-12-16T10:15:00+01:00"), so the hour the clock repeats
// in autumn stays apart.
namespace wire
{

// Local time with its offset; "+00:00" too, never "Z".
QString formatTime(const QDateTime &time);
// What formatTime writes; also "Z" and fractions of a second, which other
// publishers write. nullopt without an offset or for an impossible date.
std::optional<QDateTime> parseTime(const QString &text);

} // namespace wire
