#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// The user's short date format and long time format, used for every time
// stamp, CSV date and time field, and for reading the monthly file's dates back.
class RegionalFormat
{
public:
    RegionalFormat(const QString &shortDate, const QString &longTime,
                   const QLocale &locale = QLocale::c());

    // The formats of QLocale::system(); "yyyy-MM-dd" and "HH:mm:ss" under the
    // C or POSIX locale.
    static RegionalFormat fromSystem();
    // The same for a given locale: the formats the program writes under it.
    static RegionalFormat of(const QLocale &locale);

    QString shortDateFormat() const { return m_shortDate; }
    QString longTimeFormat() const { return m_longTime; }
    QLocale locale() const { return m_locale; }

    QString date(const QDate &d) const;
    QString time(const QTime &t) const;
    // Date, one blank, time: the stamp that heads most event log lines.
    QString stamp(const QDateTime &t) const;
    // An invalid QDate when the text is not a date in the short date format.
    QDate parseDate(const QString &text, const QDate &today) const;

private:
    QString m_shortDate;
    QString m_longTime;
    QLocale m_locale;
};
