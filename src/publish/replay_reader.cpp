/*
 * Turns rows of the daily files back into records. readAfter() selects by time and stops at a
 * count, while readFile() selects by position in one file and ignores time. dayFiles() supplies
 * names in date order without checking that the files exist.
 */
#include "replay_reader.h"

#include "recording/day_file_reader.h"
#include "recording/file_names.h"

namespace replay
{

Batch readAfter(const QStringList &dayFiles, qint64 afterEpoch, qint64 upToEpoch, int max,
                const RegionalFormat &format)
{
    Batch batch;
    // The row is appended before the count is tested, so without this check a max of 0 would still
    // yield one record.
    if (max <= 0)
        return batch;
    bool full = false;
    for (const QString &file : dayFiles) {
        dayfile::read(file, format, [&](const dayfile::Row &row) {
            if (row.epochSecond <= afterEpoch || row.epochSecond > upToEpoch)
                return true;
            batch.records.append(
                messages::Record{row.localTime(), row.total, row.increment, row.letters});
            full = batch.records.size() >= max;
            return !full;
        });
        if (full)
            return batch;
    }
    batch.complete = true;
    return batch;
}

FileRows readFile(const QString &dayFile, qsizetype skip, const RegionalFormat &format)
{
    FileRows out;
    dayfile::read(dayFile, format, [&](const dayfile::Row &row) {
        // With skip 2 the first two rows are only counted and the third is the first kept.
        if (out.rows++ >= skip)
            out.records.append(
                messages::Record{row.localTime(), row.total, row.increment, row.letters});
        return true;
    });
    return out;
}

QStringList dayFiles(const QString &folder, const QString &location, const QDateTime &from,
                     const QDateTime &to, int maxDays)
{
    QStringList files;
    const QDate last = to.toLocalTime().date();
    QDate d = from.toLocalTime().date().addDays(-1);
    if (d.daysTo(last) > maxDays)
        d = last.addDays(-maxDays);
    for (; d <= last; d = d.addDays(1))
        files.append(filenames::make(folder, location, d).day);
    return files;
}

} // namespace replay
