#include "report.h"

#include "base/cp1250.h"
#include "base/regional_format.h"
#include "base/text_file.h"
#include "recording/day_file_reader.h"
#include "recording/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace report
{

namespace
{

// The bins of a span as epoch seconds: bin i is [starts[i], starts[i+1]).
std::vector<qint64> gridOf(Span span, const QDate &first, const QDate &last)
{
    std::vector<qint64> starts;
    const qint64 end = last.addDays(1).startOfDay().toSecsSinceEpoch();
    if (span == Span::Day || (span == Span::Range && first == last)) {
        // Whole hours in UTC are whole local hours wherever clocks change by
        // whole hours: a 23-hour day gets 23 bins, a 25-hour day 25.
        for (qint64 t = first.startOfDay().toSecsSinceEpoch(); t < end; t += 3600)
            starts.push_back(t);
    } else if (span == Span::Year) {
        for (QDate d = first; d <= last; d = d.addMonths(1))
            starts.push_back(d.startOfDay().toSecsSinceEpoch());
    } else {
        for (QDate d = first; d <= last; d = d.addDays(1))
            starts.push_back(d.startOfDay().toSecsSinceEpoch());
    }
    starts.push_back(end);
    return starts;
}

QString offsetText(int seconds)
{
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

// The local date and hour in which a period ending at the row's time lies:
// that of the second before it.
struct Cell {
    QDate date;
    int hour = 0;
};

class ClockChangeDays
{
public:
    bool has(const QDate &date)
    {
        auto it = m_days.constFind(date);
        if (it != m_days.constEnd())
            return *it;
        const qint64 length = date.startOfDay().secsTo(date.addDays(1).startOfDay());
        const bool change = length != 86400 || date.startOfDay().offsetFromUtc() !=
                                                   date.addDays(1).startOfDay().offsetFromUtc();
        m_days.insert(date, change);
        return change;
    }

private:
    QHash<QDate, bool> m_days;
};

Cell cellOf(const dayfile::Row &row, ClockChangeDays &changes)
{
    if (changes.has(row.date) || (row.secondOfDay == 0 && changes.has(row.date.addDays(-1)))) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(row.epochSecond - 1);
        return Cell{t.date(), t.time().hour()};
    }
    if (row.secondOfDay == 0)
        return Cell{row.date.addDays(-1), 23};
    return Cell{row.date, (row.secondOfDay - 1) / 3600};
}

// The formats a daily file may have been written in: the reader's own, then
// those of every locale the monitor runs under (a service under C.UTF-8, a
// Polish desktop, files copied from a British or an American computer).
const QList<RegionalFormat> &writerFormats()
{
    static const QList<RegionalFormat> formats = {
        RegionalFormat::of(QLocale::c()),
        RegionalFormat::of(QLocale(QLocale::Polish, QLocale::Poland)),
        RegionalFormat::of(QLocale(QLocale::English, QLocale::UnitedKingdom)),
        RegionalFormat::of(QLocale(QLocale::English, QLocale::UnitedStates)),
    };
    return formats;
}

// How many of the file's first rows, read in `format`, fall on `day` (or are
// its closing midnight row); `rows` is how many rows read at all.
int rowsOnDay(const QString &path, const QDate &day, const RegionalFormat &format, int *rows)
{
    constexpr int kProbeRows = 32;
    int onDay = 0;
    *rows = 0;
    dayfile::read(path, format, [&](const dayfile::Row &row) {
        ++*rows;
        if (row.date == day || (row.date == day.addDays(1) && row.secondOfDay == 0))
            ++onDay;
        return *rows < kProbeRows;
    });
    return onDay;
}

// The format to read the daily file of `day` in. The file's own name gives its
// day, which settles what a date column cannot (01/02); the reader's own
// format is kept while it reads the file's first rows as that day.
RegionalFormat formatOfFile(const QString &path, const QDate &day, const RegionalFormat &own)
{
    int rows = 0;
    const int ownOnDay = rowsOnDay(path, day, own, &rows);
    if (rows > 0 && ownOnDay == rows)
        return own;
    const RegionalFormat *best = &own;
    int bestOnDay = ownOnDay;
    for (const RegionalFormat &candidate : writerFormats()) {
        int candidateRows = 0;
        const int onDay = rowsOnDay(path, day, candidate, &candidateRows);
        if (onDay > bestOnDay) {
            best = &candidate;
            bestOnDay = onDay;
        }
    }
    return *best;
}

// A row that cannot belong to its file: dated after the file's day (other than
// the midnight row that closes it) or more than a day before it (a record
// written late after midnight is dated the day before). It would end the
// reading past the span or stretch a period over the whole span: it is left
// out and counted as a line that did not read.
bool strayRow(const dayfile::Row &row, const QDate &fileDay)
{
    if (row.date == fileDay || row.date == fileDay.addDays(-1))
        return false;
    return !(row.date == fileDay.addDays(1) && row.secondOfDay == 0);
}
// The times at which the monitor started, from the event logs of the days
// read: the plain log of a day and its A to Z logs of further starts. A start
// line is "date time - Start" (or the language file's word); only the time
// is read, the day is the file's own, so the writer's date format does not
// matter.
class MonitorStarts
{
public:
    MonitorStarts(const QString &folder, const QString &location, const QStringList &words)
        : m_words(words)
    {
        // One listing of the folder instead of 27 look-ups a day.
        const QString prefix = filenames::prefix(location);
        static const QRegularExpression name(QStringLiteral("^(\\d{8})[A-Z]?\\.txt$"));
        const QDir dir(folder);
        const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
        for (const QString &file : files) {
            if (!file.startsWith(prefix))
                continue;
            const QRegularExpressionMatch m = name.match(file.mid(prefix.size()));
            if (!m.hasMatch())
                continue;
            const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
            if (day.isValid())
                m_files[day].append(dir.filePath(file));
        }
    }

    // Whether any event log of the day exists: the monitor ran that day.
    bool hasLog(const QDate &day) const { return m_files.contains(day); }

    // Reads the starts of the day's logs; once per day, in the order of days.
    void readDay(const QDate &day)
    {
        const auto files = m_files.constFind(day);
        if (files == m_files.constEnd())
            return;
        static const QRegularExpression time(
            QStringLiteral("(\\d{1,2}):(\\d{2}):(\\d{2})(?:\\s*([AaPp])\\.?\\s*[Mm]\\.?)?"));
        for (const QString &path : *files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            while (!file.atEnd()) {
                const QString line = cp1250::decode(file.readLine(4096)).trimmed();
                const qsizetype dash = line.indexOf(QStringLiteral(" - "));
                if (dash < 0 || !m_words.contains(line.mid(dash + 3).trimmed()))
                    continue;
                const QRegularExpressionMatch m = time.match(QStringView(line).left(dash));
                if (!m.hasMatch())
                    continue;
                int hour = m.captured(1).toInt();
                const QString half = m.captured(4).toUpper();
                if (half == u"P" && hour < 12)
                    hour += 12;
                else if (half == u"A" && hour == 12)
                    hour = 0;
                const QTime at(hour, m.captured(2).toInt(), m.captured(3).toInt());
                if (at.isValid())
                    m_starts.push_back(QDateTime(day, at).toSecsSinceEpoch());
            }
        }
        std::sort(m_starts.begin(), m_starts.end());
    }

    // The latest start in (after, upTo], if any.
    std::optional<qint64> latestIn(qint64 after, qint64 upTo) const
    {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), upTo);
        if (it == m_starts.begin() || *(it - 1) <= after)
            return std::nullopt;
        return *(it - 1);
    }

private:
    QStringList m_words;
    QHash<QDate, QStringList> m_files;
    std::vector<qint64> m_starts;
};

// Where the period of a row began. After a stop the first record counts from
// the monitor's start (its event log), or, without a log, one period of the
// files' own rhythm (or the configured period) back: never from the last
// record before the stop, the evening before.
struct PeriodRule {
    const MonitorStarts &starts;
    int configuredSeconds = 0;

    qint64 begin(qint64 since, qint64 t, std::optional<qint64> previousLength) const
    {
        if (const std::optional<qint64> start = starts.latestIn(since, t))
            return *start;
        // No longer than the rhythm: no stop (every row of a large file
        // comes here, so no date arithmetic before this).
        const qint64 rhythm = std::max<qint64>(previousLength.value_or(0), configuredSeconds);
        if (rhythm <= 0 || t - since <= rhythm + rhythm / 2)
            return since;
        // A log of a day after the last record (or of its own day) without a
        // start in between: the monitor ran on, the long period is whole. The
        // log of the last record's day tells nothing about the night after.
        const QDate sinceDay = QDateTime::fromSecsSinceEpoch(since).date();
        const QDate day = QDateTime::fromSecsSinceEpoch(t).date();
        for (QDate d = sinceDay < day ? sinceDay.addDays(1) : day; d <= day; d = d.addDays(1))
            if (starts.hasLog(d))
                return since;
        return t - rhythm;
    }
};

// The persons of one span, read from the daily files.
struct Filled {
    QList<Bin> bins;
    QList<QList<qint64>> hourByWeekday;
    QList<qint64> byHour;        // 24
    QList<qint64> longestInHour; // 24: the longest period (seconds) ending in the hour
    QList<qint64> byDay;         // one per day of the span
    QList<bool> dayHasRow;       // one per day of the span
    qsizetype rows = 0;
    qsizetype skippedLines = 0;
    QStringList skippedLineNames;
    QStringList unreadableFiles;
};

Filled fill(Span span, const QDate &first, const QDate &last, const ReportRequest &request,
            const QString &location, const RegionalFormat &format, const QDateTime &until)
{
    const std::vector<qint64> starts = gridOf(span, first, last);
    const qsizetype binCount = qsizetype(starts.size()) - 1;
    const qint64 spanStart = starts.front();
    // Rows after the cut are not counted: the spans compare like for like.
    const qint64 spanEnd =
        until.isValid() ? std::min(starts.back(), until.toSecsSinceEpoch()) : starts.back();
    const int days = int(first.daysTo(last)) + 1;

    Filled out;
    out.hourByWeekday = QList<QList<qint64>>(7, QList<qint64>(24, 0));
    out.byHour = QList<qint64>(24, 0);
    out.longestInHour = QList<qint64>(24, 0);
    out.byDay = QList<qint64>(days, 0);
    out.dayHasRow = QList<bool>(days, false);
    std::vector<qint64> periodStart(static_cast<size_t>(binCount));
    for (qsizetype i = 0; i < binCount; ++i) {
        Bin bin;
        bin.start = QDateTime::fromSecsSinceEpoch(starts[size_t(i)]);
        bin.end = QDateTime::fromSecsSinceEpoch(starts[size_t(i) + 1]);
        switch (span) {
        case Span::Range:
            if (first != last) {
                bin.label = format.date(bin.start.date());
                break;
            }
            [[fallthrough]];
        case Span::Day:
            bin.label = format.locale().toString(bin.start.time(), u"HH:mm");
            break;
        case Span::Year:
            bin.label = bin.start.date().toString(QStringLiteral("yyyy-MM"));
            break;
        default:
            bin.label = format.date(bin.start.date());
            break;
        }
        bin.later = until.isValid() && starts[size_t(i)] >= until.toSecsSinceEpoch();
        periodStart[size_t(i)] = starts[size_t(i)];
        out.bins.append(bin);
    }

    MonitorStarts monitorStarts(request.folder, location, request.startWords);
    const PeriodRule rule{monitorStarts, request.recordPeriodSeconds};
    ClockChangeDays changes;
    std::optional<qint64> previous;
    std::optional<qint64> previousLength; // the gap before the previous row
    bool pastEnd = false;
    QDate fileDay;
    QList<qsizetype> strayLines; // of the file being read
    const auto onRow = [&](const dayfile::Row &row) {
        if (strayRow(row, fileDay)) {
            strayLines.append(row.lineNumber);
            return true;
        }
        const qint64 t = row.epochSecond;
        const std::optional<qint64> since = previous;
        const std::optional<qint64> gap =
            since && *since < t ? std::optional<qint64>(t - *since) : std::nullopt;
        previous = t;
        const std::optional<qint64> lengthBefore = previousLength;
        previousLength = gap;
        if (t <= spanStart)
            return true;
        if (t > spanEnd) {
            pastEnd = true;
            return false;
        }
        const auto after = std::upper_bound(starts.begin(), starts.end(), t - 1);
        const size_t index = size_t(after - starts.begin()) - 1;
        Bin &bin = out.bins[qsizetype(index)];
        bin.persons += row.increment;
        ++bin.rows;
        // The period's start: unknown for the first row after a missing day.
        const qint64 begin = gap ? rule.begin(*since, t, lengthBefore) : starts[index];
        // A period longer than the bin stays whole in it, marked; the bins
        // it spans entirely hold nothing of their own. A shorter one that
        // began in the bin before (a quarter past 08:50) is no longer period.
        constexpr qint64 kLate = 60; // a record a little late is on time
        if (begin < starts[index] && t - begin > starts[index + 1] - starts[index] + kLate) {
            bin.wider = true;
            periodStart[index] = std::min(periodStart[index], begin);
            for (size_t j = index; j-- > 0 && starts[j] >= begin;)
                out.bins[qsizetype(j)].covered = true;
        }
        if (row.noLink()) {
            bin.incomplete = true;
            // The part of each bin the period covers had no connection.
            for (size_t j = index + 1; j-- > 0 && starts[j + 1] > begin;) {
                const qint64 from = std::max(begin, starts[j]);
                const qint64 to = std::min(t, starts[j + 1]);
                if (to > from)
                    out.bins[qsizetype(j)].noLinkSeconds += to - from;
                if (j == 0)
                    break;
            }
        }
        if (row.photocell())
            bin.photocell = true;

        const Cell cell = cellOf(row, changes);
        out.hourByWeekday[cell.date.dayOfWeek() - 1][cell.hour] += row.increment;
        out.byHour[cell.hour] += row.increment;
        if (gap)
            out.longestInHour[cell.hour] = std::max(out.longestInHour[cell.hour], t - begin);
        const qint64 day = first.daysTo(cell.date);
        if (day >= 0 && day < days) {
            out.byDay[day] += row.increment;
            out.dayHasRow[day] = true;
        }
        ++out.rows;
        return true;
    };

    // The day before gives the period of the first row; the day after holds
    // the row that closes the last period (its midnight record).
    bool previousDayRead = false;
    for (QDate d = first.addDays(-1); d <= last.addDays(1) && !pastEnd; d = d.addDays(1)) {
        if (!previousDayRead) {
            previous.reset();
            previousLength.reset();
        }
        monitorStarts.readDay(d);
        const QString path = filenames::make(request.folder, location, d).day;
        fileDay = d;
        strayLines.clear();
        bool missing = false;
        const RegionalFormat fileFormat =
            QFileInfo(path).isFile() ? formatOfFile(path, d, format) : format;
        const std::optional<dayfile::Summary> summary =
            dayfile::read(path, fileFormat, onRow, &missing);
        previousDayRead = summary.has_value();
        if (summary && d >= first && d <= last) {
            out.skippedLines += summary->skippedLines + strayLines.size();
            QList<qsizetype> lines = summary->skippedLineNumbers + strayLines;
            std::sort(lines.begin(), lines.end());
            for (const qsizetype line : std::as_const(lines))
                if (out.skippedLineNames.size() < dayfile::Summary::kNamedSkips)
                    out.skippedLineNames.append(
                        QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(line));
        }
        if (!summary && !missing && d >= first && d <= last)
            out.unreadableFiles.append(path);
    }

    for (qsizetype i = 0; i < binCount; ++i) {
        Bin &bin = out.bins[i];
        bin.periodStart = QDateTime::fromSecsSinceEpoch(periodStart[size_t(i)]);
        if (bin.rows > 0)
            bin.covered = false;
    }
    // Two bins of the same wall hour (the autumn change) are told apart by
    // their offset.
    if (span == Span::Day || (span == Span::Range && first == last)) {
        QHash<QString, int> seen;
        for (const Bin &bin : std::as_const(out.bins))
            ++seen[bin.label];
        for (Bin &bin : out.bins)
            if (seen.value(bin.label) > 1)
                bin.label += u' ' + offsetText(bin.start.offsetFromUtc());
    }
    return out;
}

// Adds another location's span to `into` (the same bins): persons add up,
// marks join, a bin is as uncertain as its least connected location.
void add(Filled &into, const Filled &from)
{
    for (qsizetype i = 0; i < into.bins.size() && i < from.bins.size(); ++i) {
        Bin &a = into.bins[i];
        const Bin &b = from.bins[i];
        a.persons += b.persons;
        a.rows += b.rows;
        a.wider = a.wider || b.wider;
        a.periodStart = std::min(a.periodStart, b.periodStart);
        a.covered = (a.covered || b.covered) && a.rows == 0;
        a.incomplete = a.incomplete || b.incomplete;
        a.noLinkSeconds = std::max(a.noLinkSeconds, b.noLinkSeconds);
        a.photocell = a.photocell || b.photocell;
    }
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            into.hourByWeekday[d][h] += from.hourByWeekday[d][h];
    for (int h = 0; h < 24; ++h) {
        into.byHour[h] += from.byHour[h];
        into.longestInHour[h] = std::max(into.longestInHour[h], from.longestInHour[h]);
    }
    for (qsizetype d = 0; d < into.byDay.size(); ++d) {
        into.byDay[d] += from.byDay[d];
        into.dayHasRow[d] = into.dayHasRow[d] || from.dayHasRow[d];
    }
    into.rows += from.rows;
    into.skippedLines += from.skippedLines;
    into.skippedLineNames += from.skippedLineNames;
    into.unreadableFiles += from.unreadableFiles;
}

// The span of one location, or of every location of the folder added up.
// `totals` gets each location's own total, `locationBins` (when given) its
// persons of each bin.
Filled fillAll(Span span, const QDate &first, const QDate &last, const ReportRequest &request,
               const QStringList &locations, const RegionalFormat &format, const QDateTime &until,
               QList<qint64> *totals, QList<QList<qint64>> *locationBins = nullptr)
{
    if (locations.isEmpty())
        return fill(span, first, last, request, request.location, format, until);
    const auto totalOf = [](const Filled &f) {
        qint64 sum = 0;
        for (const Bin &bin : f.bins)
            sum += bin.persons;
        return sum;
    };
    const auto keep = [&](const Filled &f) {
        totals->append(totalOf(f));
        if (!locationBins)
            return;
        QList<qint64> persons;
        for (const Bin &bin : f.bins)
            persons.append(bin.persons);
        locationBins->append(persons);
    };
    Filled out = fill(span, first, last, request, locations.front(), format, until);
    keep(out);
    for (qsizetype i = 1; i < locations.size(); ++i) {
        const Filled one = fill(span, first, last, request, locations[i], format, until);
        keep(one);
        add(out, one);
    }
    return out;
}

// Which bin of the earlier span matches which of this one.
QString alignKey(Span span, const Bin &bin, int *pass)
{
    switch (span) {
    case Span::Range: // by place: the caller numbers the bins
    case Span::Day:
        return QString::number(bin.start.time().hour()) + u'/' + QString::number((*pass)++);
    case Span::Week:
        return QString::number(bin.start.date().dayOfWeek());
    case Span::Month:
        return QString::number(bin.start.date().day());
    case Span::Year:
        return QString::number(bin.start.date().month());
    }
    return {};
}

QList<Bin> aligned(Span span, const QList<Bin> &bins, const QList<Bin> &earlierOwn,
                   const QDate &first, const QDate &earlierFirst)
{
    QHash<QString, int> passes;
    QHash<QString, qsizetype> index;
    // A range's bins match by place: the first day with the first day.
    const auto passKey = [span](const Bin &bin) {
        return span == Span::Range ? QString() : QString::number(bin.start.time().hour());
    };
    for (qsizetype i = 0; i < earlierOwn.size(); ++i) {
        int &pass = passes[passKey(earlierOwn[i])];
        index.insert(alignKey(span, earlierOwn[i], &pass), i);
    }
    passes.clear();
    QList<Bin> out;
    const qint64 shift = earlierFirst.daysTo(first);
    for (const Bin &bin : bins) {
        int &pass = passes[passKey(bin)];
        const auto found = index.constFind(alignKey(span, bin, &pass));
        if (found != index.constEnd()) {
            out.append(earlierOwn[*found]);
        } else {
            Bin none;
            none.later = bin.later;
            none.start = bin.start.addDays(-shift);
            none.end = bin.end.addDays(-shift);
            none.periodStart = none.start;
            none.label = bin.label;
            out.append(none);
        }
    }
    return out;
}

} // namespace

QDate spanFirst(Span span, const QDate &date)
{
    switch (span) {
    case Span::Day:
        return date;
    case Span::Week:
        return date.addDays(1 - date.dayOfWeek());
    case Span::Month:
        return QDate(date.year(), date.month(), 1);
    case Span::Year:
        return QDate(date.year(), 1, 1);
    case Span::Range:
        return date;
    }
    return date;
}

QDate spanLast(Span span, const QDate &date)
{
    switch (span) {
    case Span::Day:
        return date;
    case Span::Week:
        return spanFirst(span, date).addDays(6);
    case Span::Month:
        return QDate(date.year(), date.month(), date.daysInMonth());
    case Span::Year:
        return QDate(date.year(), 12, 31);
    case Span::Range:
        return date;
    }
    return date;
}

QDate earlierSpanDate(Span span, const QDate &date)
{
    switch (span) {
    case Span::Day:
    case Span::Week:
        return date.addDays(-7);
    case Span::Month:
        return date.addMonths(-1);
    case Span::Year:
        return date.addYears(-1);
    case Span::Range:
        return date.addDays(-1);
    }
    return date;
}

namespace
{

// The point of the earlier span that matches `until` in this one: the same
// time of the day the same number of days after the span's first day; the
// whole earlier span when it is shorter (31 March against February).
QDateTime earlierCut(const QDateTime &until, const QDate &first, const QDate &earlierFirst,
                     const QDate &earlierLast)
{
    const QDate day = earlierFirst.addDays(first.daysTo(until.date()));
    if (day > earlierLast)
        return earlierLast.addDays(1).startOfDay();
    return QDateTime(day, until.time());
}

} // namespace

Report makeReport(const ReportRequest &request, const RegionalFormat &format)
{
    Report r;
    r.span = request.span;
    r.first = spanFirst(request.span, request.date);
    r.last = spanLast(request.span, request.date);
    r.location = filenames::trimmedLocation(request.location);
    r.folder = request.folder;
    if (request.span == Span::Range) {
        // As many days just before.
        r.last = std::max(request.to, r.first);
        r.earlierLast = r.first.addDays(-1);
        r.earlierFirst = r.earlierLast.addDays(-r.first.daysTo(r.last));
    } else {
        const QDate earlierDate = earlierSpanDate(request.span, request.date);
        r.earlierFirst = spanFirst(request.span, earlierDate);
        r.earlierLast = spanLast(request.span, earlierDate);
    }
    // A span not over yet is cut at the clock's time, the earlier one at the
    // same point.
    if (request.now.isValid() && request.now < r.last.addDays(1).startOfDay()) {
        r.until = request.now;
        r.earlierUntil = earlierCut(request.now, r.first, r.earlierFirst, r.earlierLast);
    }

    if (request.allLocations) {
        r.location.clear();
        r.locations = locationsIn(request.folder);
    }
    // Each location's own total beside the sum.
    Filled now = fillAll(r.span, r.first, r.last, request, r.locations, format, r.until,
                         &r.locationTotals, &r.locationBins);
    const Filled before = fillAll(r.span, r.earlierFirst, r.earlierLast, request, r.locations,
                                  format, r.earlierUntil, &r.locationEarlierTotals);

    r.bins = now.bins;
    r.earlier = aligned(r.span, now.bins, before.bins, r.first, r.earlierFirst);
    r.hourByWeekday = now.hourByWeekday;
    r.rows = now.rows;
    r.skippedLines = now.skippedLines;
    r.skippedLineNames = now.skippedLineNames;
    r.unreadableFiles = now.unreadableFiles;

    qint64 most = 0;
    for (qsizetype i = 0; i < r.bins.size(); ++i) {
        const Bin &bin = r.bins[i];
        r.total += bin.persons;
        r.hasWider = r.hasWider || bin.wider;
        r.hasIncomplete = r.hasIncomplete || bin.incomplete;
        r.hasPhotocell = r.hasPhotocell || bin.photocell;
        if (bin.persons > most) {
            most = bin.persons;
            r.busiestBin = int(i);
        }
    }
    for (const Bin &bin : before.bins)
        r.earlierTotal += bin.persons;
    if (r.earlierTotal != 0)
        r.changePercent = double(r.total - r.earlierTotal) * 100.0 / double(r.earlierTotal);

    // The average over complete days only: today's first minutes are no day.
    const qint64 today = r.running() ? r.first.daysTo(r.until.date()) : -1;
    qint64 completeTotal = 0;
    for (qsizetype d = 0; d < now.byDay.size(); ++d) {
        if (d == today) {
            r.todayPersons = now.byDay[d];
            break;
        }
        if (now.dayHasRow[d]) {
            ++r.daysWithRecords;
            completeTotal += now.byDay[d];
        }
    }
    if (r.daysWithRecords > 0)
        r.dailyAverage = double(completeTotal) / r.daysWithRecords;
    for (int h = 0; h < 24; ++h) {
        if (now.byHour[h] > r.busiestHourPersons) {
            r.busiestHourPersons = now.byHour[h];
            r.busiestHour = h;
        }
    }
    // Periods longer than an hour ended in it: their whole length is named.
    if (r.busiestHour) {
        const qint64 longest = now.longestInHour[*r.busiestHour];
        r.busiestHourLength = std::clamp(int((longest + 3600 - 61) / 3600), 1, *r.busiestHour + 1);
    }
    for (qsizetype d = 0; d < now.byDay.size(); ++d) {
        if (now.byDay[d] > r.busiestDayPersons) {
            r.busiestDayPersons = now.byDay[d];
            r.busiestDay = r.first.addDays(d);
        }
    }
    return r;
}

QStringList locationsIn(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^(?:(.*)_)?(\\d{8})\\.csv$"));
    QSet<QString> found;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch() && QDate::fromString(m.captured(2), QStringLiteral("yyyyMMdd")).isValid())
            found.insert(m.captured(1));
    }
    QStringList out(found.cbegin(), found.cend());
    out.sort();
    return out;
}

QString spanName(Span span)
{
    switch (span) {
    case Span::Day:
        return QStringLiteral("day");
    case Span::Week:
        return QStringLiteral("week");
    case Span::Month:
        return QStringLiteral("month");
    case Span::Year:
        return QStringLiteral("year");
    case Span::Range:
        return QStringLiteral("range");
    }
    return {};
}

std::optional<Span> spanFromName(const QString &name)
{
    for (const Span s : {Span::Day, Span::Week, Span::Month, Span::Year, Span::Range})
        if (spanName(s) == name)
            return s;
    return std::nullopt;
}

} // namespace report
