#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class RegionalFormat;

// The traffic report: the persons of a day, week or month, counted from the
// daily CSV files of one location, in hourly (day) or daily (week, month) bins.
namespace report
{

enum class Span { Day, Week, Month };

// One bin of the chart and the table: [start, end) in local time.
struct Bin {
    QDateTime start;
    QDateTime end;
    // "HH:mm" for an hour (with the UTC offset appended, e.g. "02:00 +02:00",
    // on a day with a clock change), the date in the regional short format
    // for a day.
    QString label;
    // The persons of the periods that end inside the bin.
    qint64 persons = 0;
    // Rows whose period ends inside the bin.
    qint32 rows = 0;
    // A period counted here began before the bin (records slower than the bin,
    // or a gap in the records): its persons are all here, none spread.
    bool wider = false;
    // The start of the earliest period counted here: `start`, or earlier when
    // wider. Unknown periods (the very first row) count from `start`.
    QDateTime periodStart;
    // The whole bin lies inside a wider period counted in a later bin: it has
    // no persons of its own and is no zero traffic.
    bool covered = false;
    // A period counted here had no connection to the counter ("C"): persons
    // may be missing from it or have moved to a later period.
    bool incomplete = false;
    // A period counted here had the photocell obstructed ("F").
    bool photocell = false;
};

struct Report {
    Span span = Span::Day;
    // The span's first and last day (a week runs Monday to Sunday).
    QDate first;
    QDate last;
    // The location whose files were read (trimmed; empty for files without
    // a location in their name).
    QString location;
    // The folder they were read from, as asked.
    QString folder;

    QList<Bin> bins;
    // The same span a week earlier (day, week) or a month earlier (month),
    // aligned with `bins`: earlier[i] holds the earlier bin of the same hour
    // of the day (and pass, on a day with a clock change), the same weekday,
    // or the same day of the month; an earlier bin without a match in `bins`
    // counts only in earlierTotal.
    QList<Bin> earlier;
    QDate earlierFirst;
    QDate earlierLast;

    qint64 total = 0;
    qint64 earlierTotal = 0;
    // Days of the span with at least one record, and the total over them.
    int daysWithRecords = 0;
    double dailyAverage = 0;
    // (total - earlierTotal) / earlierTotal x 100; none when earlierTotal is 0.
    std::optional<double> changePercent;

    // Index into `bins` of the bin with the most persons; none without persons.
    std::optional<int> busiestBin;
    // The hour of the day (0 to 23) with the most persons over the span, its
    // persons; none without persons.
    std::optional<int> busiestHour;
    qint64 busiestHourPersons = 0;
    // The day with the most persons and its persons; invalid without persons.
    QDate busiestDay;
    qint64 busiestDayPersons = 0;

    // Persons by weekday (0 = Monday ... 6 = Sunday) and hour of the day
    // (0 to 23), by where each period ends.
    QList<QList<qint64>> hourByWeekday;

    bool hasWider = false;
    bool hasIncomplete = false;
    bool hasPhotocell = false;
    // Rows read, and lines of the span's files that did not parse (torn lines
    // included).
    qsizetype rows = 0;
    qsizetype skippedLines = 0;
    // The first of those lines as "file name:line number".
    QStringList skippedLineNames;
    // Daily files of the span's days that exist but could not be read.
    QStringList unreadableFiles;
};

struct ReportRequest {
    QString folder;
    QString location;
    Span span = Span::Day;
    // Any day of the span.
    QDate date;
};

// The first and last day of the span that holds `date`.
QDate spanFirst(Span span, const QDate &date);
QDate spanLast(Span span, const QDate &date);

Report makeReport(const ReportRequest &request, const RegionalFormat &format);

// The locations that have daily files in the folder ("" for files without a
// location), sorted.
QStringList locationsIn(const QString &folder);

// "day", "week", "month" and back.
QString spanName(Span span);
std::optional<Span> spanFromName(const QString &name);

} // namespace report
