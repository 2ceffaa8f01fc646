#pragma once

#include <QDate>
#include <QString>
#include <functional>

// Names of the three output files of a day.
namespace filenames
{

// Leading and trailing blanks and control characters removed.
QString trimmedLocation(const QString &location);

// The trimmed location and "_", or nothing for an empty location. A "/" is
// left out, so that the location never moves a file out of its folder.
QString prefix(const QString &location);

struct DayFiles {
    QString log;   // folder/prefixYYYYMMDD.txt, before the letter rule
    QString day;   // folder/prefixYYYYMMDD.csv
    QString month; // folder/prefixYYYYMM.csv
};

DayFiles make(const QString &folder, const QString &location, const QDate &date);

// The names after the prefix of the lock of a folder's files and of the
// publishing cursor: "<folder>/<prefix>talvik90.lock", "<folder>/<prefix>mqtt-cursor".
QString lockName();
QString cursorName();

// What a file name is among the monitor's own files of a folder (of any
// location): a daily file, a monthly file, an event log, the lock or the
// cursor; None for any other name.
enum class OwnFile { None, Day, Month, EventLog, Lock, Cursor };
OwnFile ownFileKind(const QString &fileName);

// The event log name of a further start on the same day: the plain name when
// no such file exists, else the first of the A to Z names without a file, or
// the Z name when all exist.
QString withLetter(const QString &logName, const std::function<bool(const QString &)> &exists);

} // namespace filenames
