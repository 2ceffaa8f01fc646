#include "report.h"

#include "base/regional_format.h"
#include "base/text_file.h"
#include "recording/day_file_reader.h"
#include "recording/file_names.h"

#include <QDir>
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
    if (span == Span::Day) {
        // Whole hours in UTC are whole local hours wherever clocks change by
        // whole hours: a 23-hour day gets 23 bins, a 25-hour day 25.
        for (qint64 t = first.startOfDay().toSecsSinceEpoch(); t < end; t += 3600)
            starts.push_back(t);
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

// The persons of one span, read from the daily files.
struct Filled {
    QList<Bin> bins;
    QList<QList<qint64>> hourByWeekday;
    QList<qint64> byHour;  // 24
    QList<qint64> byDay;   // one per day of the span
    QList<bool> dayHasRow; // one per day of the span
    qsizetype rows = 0;
    qsizetype skippedLines = 0;
    QStringList skippedLineNames;
    QStringList unreadableFiles;
};

Filled fill(Span span, const QDate &first, const QDate &last, const QString &folder,
            const QString &location, const RegionalFormat &format)
{
    const std::vector<qint64> starts = gridOf(span, first, last);
    const qsizetype binCount = qsizetype(starts.size()) - 1;
    const qint64 spanStart = starts.front();
    const qint64 spanEnd = starts.back();
    const int days = int(first.daysTo(last)) + 1;

    Filled out;
    out.hourByWeekday = QList<QList<qint64>>(7, QList<qint64>(24, 0));
    out.byHour = QList<qint64>(24, 0);
    out.byDay = QList<qint64>(days, 0);
    out.dayHasRow = QList<bool>(days, false);
    std::vector<qint64> periodStart(static_cast<size_t>(binCount));
    for (qsizetype i = 0; i < binCount; ++i) {
        Bin bin;
        bin.start = QDateTime::fromSecsSinceEpoch(starts[size_t(i)]);
        bin.end = QDateTime::fromSecsSinceEpoch(starts[size_t(i) + 1]);
        bin.label = span == Span::Day ? format.locale().toString(bin.start.time(), u"HH:mm")
                                      : format.date(bin.start.date());
        periodStart[size_t(i)] = starts[size_t(i)];
        out.bins.append(bin);
    }

    ClockChangeDays changes;
    std::optional<qint64> previous;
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
        previous = t;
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
        // A period that began before the bin stays whole in it; the bins it
        // spans entirely hold nothing of their own.
        if (since && *since < t && *since < starts[index]) {
            bin.wider = true;
            periodStart[index] = std::min(periodStart[index], *since);
            for (size_t j = index; j-- > 0 && starts[j] >= *since;)
                out.bins[qsizetype(j)].covered = true;
        }
        if (row.noLink())
            bin.incomplete = true;
        if (row.photocell())
            bin.photocell = true;

        const Cell cell = cellOf(row, changes);
        out.hourByWeekday[cell.date.dayOfWeek() - 1][cell.hour] += row.increment;
        out.byHour[cell.hour] += row.increment;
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
        if (!previousDayRead)
            previous.reset();
        const QString path = filenames::make(folder, location, d).day;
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
    if (span == Span::Day) {
        QHash<QString, int> seen;
        for (const Bin &bin : std::as_const(out.bins))
            ++seen[bin.label];
        for (Bin &bin : out.bins)
            if (seen.value(bin.label) > 1)
                bin.label += u' ' + offsetText(bin.start.offsetFromUtc());
    }
    return out;
}

// Which bin of the earlier span matches which of this one.
QString alignKey(Span span, const Bin &bin, int *pass)
{
    switch (span) {
    case Span::Day:
        return QString::number(bin.start.time().hour()) + u'/' + QString::number((*pass)++);
    case Span::Week:
        return QString::number(bin.start.date().dayOfWeek());
    case Span::Month:
        return QString::number(bin.start.date().day());
    }
    return {};
}

QList<Bin> aligned(Span span, const QList<Bin> &bins, const QList<Bin> &earlierOwn,
                   const QDate &first, const QDate &earlierFirst)
{
    QHash<QString, int> passes;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < earlierOwn.size(); ++i) {
        int &pass = passes[QString::number(earlierOwn[i].start.time().hour())];
        index.insert(alignKey(span, earlierOwn[i], &pass), i);
    }
    passes.clear();
    QList<Bin> out;
    const qint64 shift = earlierFirst.daysTo(first);
    for (const Bin &bin : bins) {
        int &pass = passes[QString::number(bin.start.time().hour())];
        const auto found = index.constFind(alignKey(span, bin, &pass));
        if (found != index.constEnd()) {
            out.append(earlierOwn[*found]);
        } else {
            Bin none;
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
    }
    return date;
}

Report makeReport(const ReportRequest &request, const RegionalFormat &format)
{
    Report r;
    r.span = request.span;
    r.first = spanFirst(request.span, request.date);
    r.last = spanLast(request.span, request.date);
    r.location = filenames::trimmedLocation(request.location);
    r.folder = request.folder;
    const QDate earlierDate =
        request.span == Span::Month ? request.date.addMonths(-1) : request.date.addDays(-7);
    r.earlierFirst = spanFirst(request.span, earlierDate);
    r.earlierLast = spanLast(request.span, earlierDate);

    Filled now = fill(r.span, r.first, r.last, request.folder, request.location, format);
    const Filled before =
        fill(r.span, r.earlierFirst, r.earlierLast, request.folder, request.location, format);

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

    r.daysWithRecords = int(std::count(now.dayHasRow.cbegin(), now.dayHasRow.cend(), true));
    if (r.daysWithRecords > 0)
        r.dailyAverage = double(r.total) / r.daysWithRecords;
    for (int h = 0; h < 24; ++h) {
        if (now.byHour[h] > r.busiestHourPersons) {
            r.busiestHourPersons = now.byHour[h];
            r.busiestHour = h;
        }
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
    }
    return {};
}

std::optional<Span> spanFromName(const QString &name)
{
    for (const Span s : {Span::Day, Span::Week, Span::Month})
        if (spanName(s) == name)
            return s;
    return std::nullopt;
}

} // namespace report
