#include "day_file_reader.h"

#include "base/cp1250.h"
#include "base/regional_format.h"
#include "base/regular_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QList>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{

// The regional time format taken apart once, so that a row's time is read
// from its bytes without QLocale or QDateTime.
class TimeParser
{
public:
    explicit TimeParser(const RegionalFormat &format)
        : m_format(format.longTimeFormat()), m_locale(format.locale())
    {
        m_fast = compile(m_format);
        m_am = cp1250::encode(m_locale.amText()).toLower();
        m_pm = cp1250::encode(m_locale.pmText()).toLower();
    }

    // Seconds of the day, or -1.
    int parse(QByteArrayView text) const
    {
        if (!m_fast) {
            const QTime t = m_locale.toTime(cp1250::decode(text.toByteArray()), m_format);
            return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
        }
        qsizetype at = 0;
        int hour = -1, minute = 0, second = 0;
        int half = -1; // 0 am, 1 pm, -1 a 24-hour clock
        bool twelve = false;
        for (const Token &token : m_tokens) {
            switch (token.kind) {
            case Kind::Literal:
                if (!text.sliced(at).startsWith(token.literal))
                    return -1;
                at += token.literal.size();
                break;
            case Kind::AmPm: {
                const QByteArrayView rest = text.sliced(at);
                if (matchesNoCase(rest, m_am)) {
                    half = 0;
                    at += m_am.size();
                } else if (matchesNoCase(rest, m_pm)) {
                    half = 1;
                    at += m_pm.size();
                } else {
                    return -1;
                }
                break;
            }
            default: {
                int value = 0;
                int digits = 0;
                while (at < text.size() && digits < token.maxDigits && text[at] >= '0' &&
                       text[at] <= '9') {
                    value = value * 10 + (text[at] - '0');
                    ++at;
                    ++digits;
                }
                if (digits < token.minDigits)
                    return -1;
                if (token.kind == Kind::Hour24)
                    hour = value;
                else if (token.kind == Kind::Hour12) {
                    hour = value;
                    twelve = true;
                } else if (token.kind == Kind::Minute)
                    minute = value;
                else if (token.kind == Kind::Second)
                    second = value;
            }
            }
        }
        if (at != text.size() || hour < 0 || minute > 59 || second > 59)
            return -1;
        if (twelve) {
            if (hour < 1 || hour > 12 || half < 0)
                return -1;
            hour = hour % 12 + (half == 1 ? 12 : 0);
        } else if (half >= 0) {
            // A 24-hour hour with an am/pm mark, as Qt's "H AP" reads it.
            if (hour > 12)
                return -1;
            hour = hour % 12 + (half == 1 ? 12 : 0);
        }
        if (hour > 23)
            return -1;
        return hour * 3600 + minute * 60 + second;
    }

private:
    enum class Kind { Literal, Hour24, Hour12, Minute, Second, Millis, AmPm };
    struct Token {
        Kind kind;
        int minDigits = 0;
        int maxDigits = 0;
        QByteArray literal;
    };

    static bool matchesNoCase(QByteArrayView text, const QByteArray &lowerWord)
    {
        if (lowerWord.isEmpty() || text.size() < lowerWord.size())
            return false;
        return text.first(lowerWord.size()).toByteArray().toLower() == lowerWord;
    }

    void addLiteral(const QString &text)
    {
        if (!m_tokens.isEmpty() && m_tokens.last().kind == Kind::Literal)
            m_tokens.last().literal += cp1250::encode(text);
        else
            m_tokens.append(Token{Kind::Literal, 0, 0, cp1250::encode(text)});
    }

    // False for a format with parts that only QLocale reads.
    bool compile(const QString &f)
    {
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar c = f.at(i);
            qsizetype run = 1;
            while (i + run < f.size() && f.at(i + run) == c)
                ++run;
            if (c == u'\'') {
                // 'text' is literal; '' is a quote.
                if (run >= 2 && run % 2 == 0) {
                    addLiteral(QString(run / 2, u'\''));
                    i += run;
                    continue;
                }
                const qsizetype close = f.indexOf(u'\'', i + 1);
                if (close < 0)
                    return false;
                addLiteral(f.mid(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            const int n = int(run);
            if (c == u'H' && n <= 2)
                m_tokens.append(Token{Kind::Hour24, n, 2, {}});
            else if (c == u'h' && n <= 2)
                m_tokens.append(Token{Kind::Hour12, n, 2, {}});
            else if (c == u'm' && n <= 2)
                m_tokens.append(Token{Kind::Minute, n, 2, {}});
            else if (c == u's' && n <= 2)
                m_tokens.append(Token{Kind::Second, n, 2, {}});
            else if (c == u'z' && (n == 1 || n == 3))
                m_tokens.append(Token{Kind::Millis, n, 3, {}});
            else if ((c == u'A' || c == u'a') && n == 1) {
                // "AP" and "ap" as well as "A" and "a".
                if (i + 1 < f.size() && (f.at(i + 1) == u'P' || f.at(i + 1) == u'p'))
                    ++i;
                m_tokens.append(Token{Kind::AmPm, 0, 0, {}});
            } else if (c.isLetter())
                return false;
            else
                addLiteral(QString(run, c));
            i += run;
        }
        // One hour, at most one minute and second: a format Qt would also read.
        int hours = 0;
        for (const Token &t : std::as_const(m_tokens))
            hours += t.kind == Kind::Hour24 || t.kind == Kind::Hour12;
        return hours == 1;
    }

    QString m_format;
    QLocale m_locale;
    QList<Token> m_tokens;
    bool m_fast = false;
    QByteArray m_am;
    QByteArray m_pm;
};

// The UTC offsets of a day: one for most days, two on the day of a clock
// change, when `change` is the epoch second at which the second begins.
struct DayOffsets {
    QDate date;
    qint64 localMidnight = 0; // the date's midnight read as UTC
    int before = 0;
    int after = 0;
    qint64 change = 0;

    static DayOffsets of(const QDate &date)
    {
        DayOffsets d;
        d.date = date;
        d.localMidnight = date.startOfDay(Qt::UTC).toSecsSinceEpoch();
        const qint64 from = d.localMidnight - 14 * 3600;
        const qint64 to = d.localMidnight + 38 * 3600;
        d.before = offsetAt(from);
        d.after = offsetAt(to);
        d.change = to;
        if (d.before != d.after) {
            qint64 lo = from; // offset `before`
            qint64 hi = to;   // offset `after`
            while (hi - lo > 1) {
                const qint64 mid = lo + (hi - lo) / 2;
                (offsetAt(mid) == d.before ? lo : hi) = mid;
            }
            d.change = hi;
        }
        return d;
    }

    static int offsetAt(qint64 epochSecond)
    {
        return QDateTime::fromSecsSinceEpoch(epochSecond).offsetFromUtc();
    }

    qint64 epoch(int secondOfDay, bool repeated) const
    {
        const qint64 local = localMidnight + secondOfDay;
        if (before == after)
            return local - before;
        const qint64 first = local - before;
        const qint64 second = local - after;
        const bool firstValid = first < change;
        const bool secondValid = second >= change;
        if (firstValid && secondValid)
            return repeated ? std::max(first, second) : std::min(first, second);
        if (secondValid)
            return second;
        return first; // a wall time the clock skipped: read with the earlier offset
    }
};

bool parseInt(QByteArrayView text, qint32 *out)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        ++i;
    if (i == text.size() || text.size() - i > 10)
        return false;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return false;
    *out = qint32(value);
    return true;
}

// Reads the rows of one file; the header and location rules live here.
class Reader
{
public:
    Reader(const RegionalFormat &format, const std::function<bool(const dayfile::Row &)> &onRow)
        : m_format(format), m_time(format), m_onRow(onRow)
    {
    }

    // False once onRow asked to stop.
    bool line(QByteArrayView text)
    {
        ++m_lineNumber;
        if (text.endsWith('\r'))
            text.chop(1);
        if (!parse(text)) {
            if (m_summary.rows == 0) {
                m_before.append(text.toByteArray());
                m_beforeNumbers.append(m_lineNumber);
                // Only the first line and the latest one can still be the
                // location and the header.
                if (m_before.size() > 2) {
                    m_before.removeAt(1);
                    const qsizetype dropped = m_beforeNumbers.takeAt(1);
                    if (m_droppedNumbers.size() < dayfile::Summary::kNamedSkips)
                        m_droppedNumbers.append(dropped);
                    ++m_beforeDropped;
                }
            } else {
                skipped(m_lineNumber);
            }
            return true;
        }
        if (m_summary.rows == 0)
            settleStart();
        ++m_summary.rows;
        m_row.lineNumber = m_lineNumber;
        return m_onRow(m_row);
    }

    // The file ended inside a line; `counted` when that line was already
    // counted as skipped (an overlong one).
    void tornLine(bool counted = false)
    {
        m_summary.tornLastLine = true;
        if (!counted)
            skipped(m_lineNumber + 1);
    }

    dayfile::Summary finish()
    {
        if (m_summary.rows == 0)
            settleStart();
        return m_summary;
    }

private:
    // The line before the first row is the header, a first line before it
    // the location; anything between them did not parse.
    void settleStart()
    {
        if (m_before.isEmpty())
            return;
        m_summary.header = cp1250::decode(m_before.last());
        if (m_before.size() == 2)
            m_summary.location = cp1250::decode(m_before.first());
        // Lines dropped before the header were skipped before any later one.
        m_summary.skippedLines += m_beforeDropped;
        QList<qsizetype> numbers = m_droppedNumbers + m_summary.skippedLineNumbers;
        m_summary.skippedLineNumbers =
            numbers.first(std::min(numbers.size(), dayfile::Summary::kNamedSkips));
        m_before.clear();
        m_beforeNumbers.clear();
        m_droppedNumbers.clear();
    }

    void skipped(qsizetype number)
    {
        ++m_summary.skippedLines;
        if (m_summary.skippedLineNumbers.size() < dayfile::Summary::kNamedSkips)
            m_summary.skippedLineNumbers.append(number);
    }

    bool parse(QByteArrayView text)
    {
        QByteArrayView field[5];
        qsizetype from = 0;
        for (int i = 0; i < 5; ++i) {
            const qsizetype comma = i < 4 ? text.indexOf(',', from) : text.size();
            if (comma < 0)
                return false;
            field[i] = text.sliced(from, comma - from);
            from = comma + 1;
        }
        if (field[4].contains(','))
            return false;
        const QByteArrayView letters = field[4];
        if (!(letters.isEmpty() || letters == "F" || letters == "C" || letters == "FC"))
            return false;
        qint32 total = 0, increment = 0;
        if (!parseInt(field[2], &total) || !parseInt(field[3], &increment))
            return false;
        const int second = m_time.parse(field[1]);
        if (second < 0)
            return false;
        // An empty date would equal the empty text of no date seen yet.
        if (field[0].isEmpty())
            return false;
        if (field[0] != QByteArrayView(m_dateText)) {
            const QDate date =
                m_format.parseDate(cp1250::decode(field[0].toByteArray()), QDate::currentDate());
            // No year before the era (QDate takes "-2024").
            if (!date.isValid() || date.year() < 1)
                return false;
            m_dateText = field[0].toByteArray();
            if (date != m_day.date)
                m_day = DayOffsets::of(date);
        }
        if (!m_latest.contains(m_day.date))
            m_latest.insert(m_day.date, -1);
        int &latest = m_latest[m_day.date];
        m_row.date = m_day.date;
        m_row.secondOfDay = second;
        m_row.repeatedHour = second <= latest;
        latest = std::max(latest, second);
        m_row.epochSecond = m_day.epoch(second, m_row.repeatedHour);
        m_row.total = total;
        m_row.increment = increment;
        if (letters.isEmpty())
            m_row.letters.clear();
        else
            m_row.letters = QString::fromLatin1(letters);
        return true;
    }

    const RegionalFormat &m_format;
    TimeParser m_time;
    const std::function<bool(const dayfile::Row &)> &m_onRow;
    dayfile::Summary m_summary;
    QList<QByteArray> m_before;
    QList<qsizetype> m_beforeNumbers;
    QList<qsizetype> m_droppedNumbers;
    qsizetype m_beforeDropped = 0;
    qsizetype m_lineNumber = 0;
    QByteArray m_dateText;
    DayOffsets m_day;
    // The latest time seen of each date, for the repeated hour.
    QHash<QDate, int> m_latest;
    dayfile::Row m_row;
};

} // namespace

namespace dayfile
{

QDateTime Row::localTime() const
{
    const int offset = QDateTime::fromSecsSinceEpoch(epochSecond).offsetFromUtc();
    return QDateTime::fromSecsSinceEpoch(epochSecond, Qt::OffsetFromUTC, offset);
}

std::optional<Summary> read(const QString &path, const RegionalFormat &format,
                            const std::function<bool(const Row &)> &onRow, bool *missing)
{
    // A FIFO or a device in the file's place never blocks.
    const int fd = openRegularFile(path, nullptr, missing);
    if (fd < 0)
        return std::nullopt;
    Reader reader(format, onRow);
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qsizetype kept = 0; // bytes of an unfinished line at the buffer's start
    bool stopped = false;
    // Inside a line longer than a block: no row, counted once, and the rest of
    // it up to its line end is passed over (never read as a line of its own).
    bool overlong = false;
    for (;;) {
        if (kept == buffer.size()) {
            kept = 0;
            overlong = true;
            reader.line("-"); // counted as a line that does not parse
        }
        const ssize_t n = ::read(fd, buffer.data() + kept, size_t(buffer.size() - kept));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        const char *data = buffer.constData();
        const qsizetype end = kept + n;
        qsizetype start = 0;
        if (overlong) {
            const void *nl = std::memchr(data, '\n', size_t(end));
            if (!nl) {
                kept = 0;
                continue;
            }
            overlong = false;
            start = static_cast<const char *>(nl) - data + 1;
        }
        for (;;) {
            const void *nl = std::memchr(data + start, '\n', size_t(end - start));
            if (!nl)
                break;
            const qsizetype at = static_cast<const char *>(nl) - data;
            if (!reader.line(QByteArrayView(data + start, at - start))) {
                stopped = true;
                break;
            }
            start = at + 1;
        }
        if (stopped)
            break;
        kept = end - start;
        std::memmove(buffer.data(), data + start, size_t(kept));
    }
    ::close(fd);
    if (!stopped && (kept > 0 || overlong))
        reader.tornLine(overlong);
    return reader.finish();
}

} // namespace dayfile
