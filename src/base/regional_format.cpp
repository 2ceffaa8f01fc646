/*
 * Holds a date format, a time format and the locale that writes and reads them. of() takes the
 * formats from a locale, stamp() joins date() and time(), and parseDate() reads back what date()
 * wrote, restoring the century that a short year loses.
 */
#include "regional_format.h"

namespace
{

// Qt's long time formats carry a time-zone part ("t"); a time stamp has none.
QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // Quotes are copied too, as Qt needs them around literal text; a 't' between them is a
        // letter and stays.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out.append(c);
    }
    // "HH:mm:ss t" has become "HH:mm:ss "; this drops the blank left behind.
    return out.simplified();
}

} // namespace

RegionalFormat::RegionalFormat(const QString &shortDate, const QString &longTime,
                               const QLocale &locale)
    : m_shortDate(shortDate), m_longTime(longTime), m_locale(locale)
{
}

RegionalFormat RegionalFormat::fromSystem()
{
    return of(QLocale::system());
}

RegionalFormat RegionalFormat::of(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return RegionalFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    return RegionalFormat(system.dateFormat(QLocale::ShortFormat),
                          withoutTimeZone(system.timeFormat(QLocale::LongFormat)), system);
}

QString RegionalFormat::date(const QDate &d) const
{
    return m_locale.toString(d, m_shortDate);
}

QString RegionalFormat::time(const QTime &t) const
{
    return m_locale.toString(t, m_longTime);
}

QString RegionalFormat::stamp(const QDateTime &t) const
{
    return date(t.date()) + u' ' + time(t.time());
}

QDate RegionalFormat::parseDate(const QString &text, const QDate &today) const
{
    QDate d = m_locale.toDate(text, m_shortDate);
    if (!d.isValid())
        return d;
    // A two-digit year reads as 19xx; take the century nearest to today.
    if (!m_shortDate.contains(QLatin1String("yyyy")) && m_shortDate.contains(QLatin1String("yy"))) {
        // With today in 2026 the limit is 1976: "26" reads as 1926 and becomes 2026, while "80"
        // stays 1980.
        while (d.year() < today.year() - 50)
            d = d.addYears(100);
    }
    return d;
}
