#include "collect/opening_hours.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

int dayNumber(const QString &name)
{
    static const QStringList names{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return int(names.indexOf(name.toLower()));
}

std::optional<quint8> days(const QString &text)
{
    quint8 mask = 0;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        const int from = dayNumber(ends.first());
        const int to = ends.size() == 2 ? dayNumber(ends.last()) : from;
        if (ends.size() > 2 || from < 0 || to < from)
            return std::nullopt;
        for (int d = from; d <= to; ++d)
            mask |= quint8(1u << d);
    }
    return mask ? std::optional<quint8>(mask) : std::nullopt;
}

} // namespace

std::optional<OpeningHours> OpeningHours::parse(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(?:([A-Za-z,-]+)\s+)?(\d\d:\d\d)-(\d\d:\d\d)\s*$)"));
    OpeningHours hours;
    for (const QString &entry : text.split(u';', Qt::SkipEmptyParts)) {
        const auto m = form.match(entry);
        if (!m.hasMatch())
            return std::nullopt;
        Span span;
        if (!m.captured(1).isEmpty()) {
            const auto mask = days(m.captured(1));
            if (!mask)
                return std::nullopt;
            span.days = *mask;
        }
        span.from = QTime::fromString(m.captured(2), QStringLiteral("HH:mm"));
        span.to = QTime::fromString(m.captured(3), QStringLiteral("HH:mm"));
        if (!span.from.isValid() || !span.to.isValid() || span.to <= span.from)
            return std::nullopt;
        hours.m_spans.append(span);
    }
    if (hours.m_spans.isEmpty())
        return std::nullopt;
    return hours;
}

const OpeningHours::Span *OpeningHours::spanAt(const QDateTime &localTime) const
{
    const int day = localTime.date().dayOfWeek() - 1;
    const QTime t = localTime.time();
    for (const Span &span : m_spans) {
        if ((span.days & (1u << day)) && t >= span.from && t < span.to)
            return &span;
    }
    return nullptr;
}

bool OpeningHours::isOpen(const QDateTime &localTime) const
{
    return spanAt(localTime) != nullptr;
}

QDateTime OpeningHours::openedAt(const QDateTime &localTime) const
{
    const Span *span = spanAt(localTime);
    return span ? QDateTime(localTime.date(), span->from, localTime.timeSpec()) : localTime;
}
