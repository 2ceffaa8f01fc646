#include "collect/message_bounds.h"

namespace collect::bounds
{

namespace
{

std::optional<QString> timeBreach(const QDateTime &t, const QDateTime &now)
{
    if (std::abs(t.offsetFromUtc()) > kOffsetMaxS)
        return QStringLiteral("UTC offset beyond 14 hours");
    if (t.date().year() < kFirstYear || t.secsTo(now) < -kAheadMaxS)
        return QStringLiteral("time before %1 or more than two days ahead").arg(kFirstYear);
    return std::nullopt;
}

std::optional<QString> longer(const QString &field, qsizetype size, qsizetype max)
{
    if (size <= max)
        return std::nullopt;
    return QStringLiteral("%1 longer than %2").arg(field).arg(max);
}

} // namespace

std::optional<QString> breach(const Message &message, const QDateTime &now)
{
    if (const auto *r = std::get_if<Record>(&message)) {
        if (auto b = timeBreach(r->time, now))
            return b;
        if (r->total > kTotalMax)
            return QStringLiteral("total beyond %1").arg(kTotalMax);
        if (r->increment < kIncrementMin || r->increment > kIncrementMax)
            return QStringLiteral("increment beyond a 32-bit number");
        if (r->periodS > kPeriodMaxS)
            return QStringLiteral("period longer than a day");
        if (auto b = longer(QStringLiteral("location"), r->location.size(), kLocationChars))
            return b;
        return longer(QStringLiteral("errors"), r->errors.size(), kErrorsChars);
    }
    if (const auto *e = std::get_if<Event>(&message)) {
        if (auto b = timeBreach(e->time, now))
            return b;
        if (auto b = longer(QStringLiteral("event kind"), e->kind.size(), kEventKindChars))
            return b;
        return longer(QStringLiteral("event text (UTF-8 bytes)"), e->text.toUtf8().size(),
                      kEventTextBytes);
    }
    if (const auto *s = std::get_if<State>(&message))
        return longer(QStringLiteral("state (bytes)"), s->json.size(), kStateBytes);
    return std::nullopt;
}

} // namespace collect::bounds
