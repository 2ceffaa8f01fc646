/*
 * Keeps one time as the single line of a text file and reads it back, giving nothing when that
 * line is absent or unparsable.
 */
#include "delivery_cursor.h"

#include "base/text_file.h"
#include "recording/file_names.h"
#include "wire/wire_time.h"

namespace deliverycursor
{

QString path(const QString &folder, const QString &location)
{
    return textfile::withDelimiter(folder) + filenames::prefix(location) + filenames::cursorName();
}

std::optional<QDateTime> read(const QString &path, bool *missing)
{
    const std::optional<QStringList> lines = textfile::readLines(path, 4096, missing);
    if (!lines || lines->isEmpty())
        return std::nullopt;
    // Qt::ISODate honours a written offset: 12:00:00+02:00 is the instant 10:00:00 UTC.
    const QDateTime t = QDateTime::fromString(lines->first().trimmed(), Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

bool write(const QString &path, const QDateTime &time)
{
    return textfile::replaceLines(path, {wire::formatTime(time)});
}

} // namespace deliverycursor
