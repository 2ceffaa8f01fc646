/*
 * Turns times into text and back, checking the form before Qt judges the date.
 */
#include "wire/wire_time.h"

#include <QRegularExpression>

#include <cstdlib>

namespace wire
{

QString formatTime(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    // Split without the sign: for "-03:30" the 210 minutes give 3 and 30.
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$)"));
    // Text without an offset stops here; Qt would take it as local time.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace wire
