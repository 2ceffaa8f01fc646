#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The time (with its UTC offset) of the last record the broker acknowledged,
// in a small file beside the daily files. Written atomically (temporary file,
// sync, rename, folder synced), so a crash leaves the old or the new time.
namespace deliverycursor
{

// "<folder>/<prefix>mqtt-cursor", the prefix being the daily files' own.
QString path(const QString &folder, const QString &location);

// Nothing when the file is missing or holds no time.
std::optional<QDateTime> read(const QString &path, bool *missing = nullptr);
bool write(const QString &path, const QDateTime &time);

} // namespace deliverycursor
