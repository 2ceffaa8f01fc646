#pragma once

#include "base/regional_format.h"
#include "publish/messages.h"

#include <QList>
#include <QStringList>

// Reading records back from the daily files for a replay.
namespace replay
{

struct Batch {
    QList<messages::Record> records; // in file order
    bool complete = false;           // no further row in the range
};

// The rows of the daily files (in date order) later than `afterEpoch` and
// not later than `upToEpoch` (seconds since the epoch), at most `max` of
// them. Missing files are skipped. Safe on a worker thread.
Batch readAfter(const QStringList &dayFiles, qint64 afterEpoch, qint64 upToEpoch, int max,
                const RegionalFormat &format);

// A daily file read once for a catch-up: its rows after the first `skip`
// ones (those taken by an earlier read of the same catch-up), in file order,
// times as written, however they run (a clock set back gives earlier times
// further down). `rows` counts every row of the file. Missing file: no rows.
// Safe on a worker thread.
struct FileRows {
    QList<messages::Record> records;
    qsizetype rows = 0;
};
FileRows readFile(const QString &dayFile, qsizetype skip, const RegionalFormat &format);

// The daily files of the location in `folder` from the local date of
// `from` to that of `to` (a day before `from` too: a record at midnight goes
// into the new day's file, whose date then differs from the clock's by a
// moment). At most `maxDays` names.
QStringList dayFiles(const QString &folder, const QString &location, const QDateTime &from,
                     const QDateTime &to, int maxDays = 400);

} // namespace replay
