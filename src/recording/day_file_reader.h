#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class RegionalFormat;

// Reads a daily CSV file back as the monitor writes it (Windows-1250, CR LF):
// an optional location line, the header (in any language: the line just
// before the first row that parses), then rows "date,time,total,increment,
// letters" in the regional date and time formats. Streams the file in blocks
// with constant memory, never writes it, and reads only a regular file.
namespace dayfile
{

struct Row {
    QDate date;
    // hour x 3600 + minute x 60 + second, as written (local wall time).
    int secondOfDay = 0;
    // The row lies in the second pass of an hour that the clock went through
    // twice (the autumn change): its time is not later than a time already
    // seen earlier in the file.
    bool repeatedHour = false;
    // The same moment in seconds since the epoch, the repeated hour resolved.
    qint64 epochSecond = 0;
    qint32 total = 0;
    // Persons of the period that ends at the row's time.
    qint32 increment = 0;
    // "", "F", "C" or "FC" as written.
    QString letters;
    // The row's line in the file, from 1.
    qsizetype lineNumber = 0;

    bool noLink() const { return letters.contains(u'C'); }
    bool photocell() const { return letters.contains(u'F'); }
    // The local date-time with its UTC offset (Qt::OffsetFromUTC), the
    // repeated hour resolved to its second pass. Builds QDateTime objects: for
    // few rows, not for every row of a large file.
    QDateTime localTime() const;
};

struct Summary {
    // The first line when it stands before the header, else empty.
    QString location;
    // The header line, empty when the file holds no header.
    QString header;
    qsizetype rows = 0;
    // Lines that did not parse, a torn last line and lines longer than the
    // reader's block (each one line) included.
    qsizetype skippedLines = 0;
    // The file ended inside a line (a torn write): that line was skipped.
    bool tornLastLine = false;
    // The numbers (from 1) of the first skipped lines, at most kNamedSkips.
    QList<qsizetype> skippedLineNumbers;
    static constexpr qsizetype kNamedSkips = 20;
};

// Hands the rows to `onRow` in file order; onRow returns false to stop (the
// summary then counts the rows up to there). Nothing when the file is
// missing, no regular file or cannot be read; `missing` tells the first case.
std::optional<Summary> read(const QString &path, const RegionalFormat &format,
                            const std::function<bool(const Row &)> &onRow, bool *missing = nullptr);

} // namespace dayfile
