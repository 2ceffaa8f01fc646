#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class RegionalFormat;

// The traffic report: the persons of a day, week, month or year, counted from
// the daily CSV files of one location, in hourly (day), daily (week, month) or
// monthly (year) bins.
namespace report
{

// Range: any run of days (`date` to `to` of the request), by day, or by hour
// when it is one day; compared with as many days just before it.
enum class Span { Day, Week, Month, Year, Range };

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
    // How much of the bin those periods cover, in seconds: the part of the
    // bin that is uncertain, not the whole bin.
    qint64 noLinkSeconds = 0;
    // The bin begins at or after the report's cut (a span still running):
    // its time has not come, which is no zero traffic.
    bool later = false;
    // A period counted here had the photocell obstructed ("F").
    bool photocell = false;
};

struct Report {
    Span span = Span::Day;
    // The span's first and last day (a week runs Monday to Sunday).
    QDate first;
    QDate last;
    // The location whose files were read (trimmed; empty for files without
    // a location in their name, and for all locations).
    QString location;
    // The folder they were read from, as asked.
    QString folder;
    // All locations of the folder added up: their names ("" for files
    // without one), and each one's total and earlier total, in that order.
    // Empty for one location.
    QStringList locations;
    QList<qint64> locationTotals;
    QList<qint64> locationEarlierTotals;
    // Each location's persons of each bin, aligned with `bins`.
    QList<QList<qint64>> locationBins;
    bool allLocations() const { return !locations.isEmpty(); }

    QList<Bin> bins;
    // The same span a week earlier (day, week) or a month earlier (month),
    // aligned with `bins`: earlier[i] holds the earlier bin of the same hour
    // of the day (and pass, on a day with a clock change), the same weekday,
    // or the same day of the month; an earlier bin without a match in `bins`
    // counts only in earlierTotal.
    QList<Bin> earlier;
    QDate earlierFirst;
    QDate earlierLast;

    // A span still running is compared like for like: both spans are
    // counted up to `until` (the clock's time) and `earlierUntil` (the same
    // point of the earlier span: the same time of day, weekday or day of the
    // month). Invalid for a span that is over.
    QDateTime until;
    QDateTime earlierUntil;
    bool running() const { return until.isValid(); }
    // Bins of an hour (a day, or a range of one day), else of a day or month.
    bool hourly() const { return span == Span::Day || (span == Span::Range && first == last); }

    qint64 total = 0;
    qint64 earlierTotal = 0;
    // Complete days of the span (today not among them) with at least one
    // record, and the average over them.
    int daysWithRecords = 0;
    double dailyAverage = 0;
    // Today's persons so far, when the span holds today; apart from the
    // average.
    std::optional<qint64> todayPersons;
    // (total - earlierTotal) / earlierTotal x 100; none when earlierTotal is 0.
    std::optional<double> changePercent;

    // Index into `bins` of the bin with the most persons; none without persons.
    std::optional<int> busiestBin;
    // The hour of the day (0 to 23) with the most persons over the span, its
    // persons; none without persons. When periods longer than an hour ended
    // in it, the persons are of those periods: busiestHourLength whole
    // hours ending at busiestHour + 1 (1 for an hour).
    std::optional<int> busiestHour;
    qint64 busiestHourPersons = 0;
    int busiestHourLength = 1;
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
    ReportRequest() = default;
    ReportRequest(const QString &folder, const QString &location, Span span, const QDate &date)
        : folder(folder), location(location), span(span), date(date)
    {
    }

    QString folder;
    QString location;
    Span span = Span::Day;
    // Any day of the span; a range's first day.
    QDate date;
    // A range's last day.
    QDate to;
    // The clock's time: a span that holds it is cut there and compared like
    // for like. Invalid: every span counted whole.
    QDateTime now;
    // Every location of the folder added up instead of `location`.
    bool allLocations = false;
    // The configured record period: how far back the first record after a
    // stop reaches when no event log tells the monitor's start and the files'
    // own rhythm is unknown. 0: unknown.
    int recordPeriodSeconds = 0;
    // The words of the event log's start line (the language file's, and the
    // default "Start").
    QStringList startWords{QStringLiteral("Start")};
};

// The first and last day of the span that holds `date`.
// A range is its one day here: its days come from the request.
QDate spanFirst(Span span, const QDate &date);
QDate spanLast(Span span, const QDate &date);
// A day of the span compared with the one that holds `date`: a week earlier
// (day, week), a month earlier, a year earlier.
QDate earlierSpanDate(Span span, const QDate &date);

Report makeReport(const ReportRequest &request, const RegionalFormat &format);

// The locations that have daily files in the folder ("" for files without a
// location), sorted.
QStringList locationsIn(const QString &folder);

// "day", "week", "month", "year", "range" and back.
QString spanName(Span span);
std::optional<Span> spanFromName(const QString &name);

} // namespace report
