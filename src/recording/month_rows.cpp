/*
 * Reads and rebuilds the rows of a month's CSV text purely in memory; loading and saving the lines
 * is the caller's part. withRecord() takes each row apart with split(), looks for today's by its
 * parsed date and puts the grown or new row together with row(). The running month total is kept
 * nowhere but in the rows themselves, so a new row picks it up from the last well-formed one.
 */
#include "month_rows.h"

#include "base/regional_format.h"
#include "recording/error_letters.h"

namespace monthrows
{

namespace
{

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// A field that is no 32-bit integer counts as 0.
qint32 toInt(const QString &field)
{
    bool ok = false;
    const qint32 value = field.toInt(&ok);
    return ok ? value : 0;
}

// Totals taken from a file may be anything: wrap rather than overflow.
qint32 plus(qint32 a, qint32 b)
{
    return qint32(quint32(a) + quint32(b));
}

// Nothing is quoted here, so the date and the letters must hold no comma or blank for split() to
// find the same five fields again.
QString row(const QString &date, qint32 reading, qint32 today, qint32 month, const QString &letters)
{
    return date + u',' + QString::number(reading) + u',' + QString::number(today) + u',' +
           QString::number(month) + u',' + letters;
}

} // namespace

QStringList split(const QString &line)
{
    QStringList fields;
    const qsizetype nul = line.indexOf(QChar(0));
    const qsizetype end = nul < 0 ? line.size() : nul;
    qsizetype i = 0;
    while (i < end && isBlank(line.at(i)))
        ++i;
    while (i < end) {
        QString field;
        if (line.at(i) == u'"') {
            ++i;
            while (i < end) {
                if (line.at(i) == u'"') {
                    if (i + 1 < end && line.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
        } else {
            const qsizetype begin = i;
            while (i < end && line.at(i).unicode() > 32 && line.at(i) != u',')
                ++i;
            field = line.mid(begin, i - begin);
        }
        fields.append(field);
        while (i < end && isBlank(line.at(i)))
            ++i;
        if (i < end && line.at(i) == u',') {
            // Empty letters leave a row such as "d,500,20,70," ending in a comma: the fifth field
            // is added here, because the loop ends before it could.
            if (i + 1 == end)
                fields.append(QString());
            ++i;
            while (i < end && isBlank(line.at(i)))
                ++i;
        }
    }
    return fields;
}

QStringList withRecord(QStringList lines, qsizetype firstRow, const QDate &today,
                       const RegionalFormat &format, const Record &record)
{
    qint32 carry = 0;
    for (qsizetype i = firstRow; i < lines.size(); ++i) {
        const QStringList fields = split(lines.at(i));
        if (fields.size() != 4 && fields.size() != 5)
            continue;
        const QDate date = format.parseDate(fields.at(0), today);
        const qint32 dayTotal = toInt(fields.at(2));
        // Set by rows of other days too: after a last row with month 70, an increment of 5 appends
        // a row with today 5 and month 75. With no row at all the month starts from 0.
        carry = toInt(fields.at(3));
        const QString oldLetters = fields.size() == 5 ? fields.at(4) : QString();
        if (date == today) {
            lines[i] =
                row(record.date, record.reading, plus(dayTotal, record.increment),
                    plus(carry, record.increment), letters::merged(record.letters, oldLetters));
            return lines;
        }
    }
    lines.append(row(record.date, record.reading, record.increment, plus(carry, record.increment),
                     record.letters));
    return lines;
}

} // namespace monthrows
