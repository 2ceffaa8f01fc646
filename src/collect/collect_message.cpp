/*
 * Turns one broker message into a typed value or an Invalid that carries the reason.
 * parseMessage() picks the rules by the topic's leaf and takes the counter id from the topic,
 * never from the payload. Records, states and events pass through object() first, while
 * availability is a bare word. No state is kept between messages, so each is judged by itself.
 */
#include "collect/collect_message.h"

#include "wire/fields.h"
#include "wire/wire_time.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace collect
{

namespace
{

// An integral JSON number; doubles with a fraction and strings are refused.
std::optional<qint64> integer(const QJsonObject &o, const QString &key)
{
    // A missing key gives an undefined value, which is no double either, so absent and wrongly
    // typed fields both end as nullopt.
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Whole numbers up to 9.0e15 lie below 2^53, where a double holds each one exactly. 12.0
    // passes, 12.5 does not.
    if (d != double(qint64(d)) || d > 9.0e15 || d < -9.0e15)
        return std::nullopt;
    return qint64(d);
}

// Sets *reason only on failure. A valid array such as [1] parses but is refused, since fields are
// looked up by name.
std::optional<QJsonObject> object(const QByteArray &payload, QString *reason)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = QStringLiteral("not JSON: ") + error.errorString();
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *reason = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

Message record(const QString &counter, const QByteArray &payload)
{
    QString reason;
    const auto o = object(payload, &reason);
    if (!o)
        return Invalid{reason};
    Record r;
    r.counter = counter;
    const auto time = wire::parseTime(o->value(wire::field::kTime).toString());
    if (!time)
        return Invalid{QStringLiteral("time missing or without a UTC offset")};
    r.time = *time;
    const auto total = integer(*o, wire::field::kTotal);
    const auto increment = integer(*o, wire::field::kIncrement);
    // A total must not be negative, while the increment below may be: only its being a whole
    // number is checked.
    if (!total || *total < 0)
        return Invalid{QStringLiteral("total missing or not a whole number")};
    if (!increment)
        return Invalid{QStringLiteral("increment missing or not a whole number")};
    r.total = *total;
    r.increment = *increment;
    // Absent errors are accepted and become empty text; a null or a number is refused, because a
    // lost error flag would look like a clean record.
    const QJsonValue errors = o->value(wire::field::kErrors);
    if (!errors.isUndefined() && !errors.isString())
        return Invalid{QStringLiteral("errors is not text")};
    r.errors = errors.toString();
    r.location = o->value(wire::field::kLocation).toString();
    // PostgreSQL text cannot hold NUL: such a record could never be stored.
    if (r.errors.contains(QChar(0)) || r.location.contains(QChar(0)))
        return Invalid{QStringLiteral("text with a NUL character")};
    // An absent, fractional or negative period becomes 0, meaning "not said", and does not cost
    // the record.
    r.periodS = int(integer(*o, wire::field::kPeriodSeconds).value_or(0));
    if (r.periodS < 0)
        r.periodS = 0;
    return r;
}

// The first usable spelling wins. A value of another type or an unknown word falls through to the
// next key, and nullopt means the link state is unknown, which must not be read as down.
std::optional<bool> linkUp(const QJsonObject &o)
{
    // "link" as the monitor writes it; the other spellings from other publishers.
    for (const QString &key : {wire::field::kLink, QStringLiteral("link_state")}) {
        const QJsonValue v = o.value(key);
        if (v.isBool())
            return v.toBool();
        if (v.isString()) {
            const QString s = v.toString().toLower();
            if (s == wire::kLinkUp)
                return true;
            if (s == wire::kLinkDown)
                return false;
        }
    }
    const QJsonValue v = o.value(QStringLiteral("link_up"));
    if (v.isBool())
        return v.toBool();
    return std::nullopt;
}

} // namespace

Message parseMessage(const wire::Topic &topic, const QByteArray &payload)
{
    switch (topic.leaf) {
    case wire::Leaf::Record:
        return record(topic.counter, payload);
    case wire::Leaf::Availability: {
        // Surrounding white space is tolerated, but the case of the word has to match.
        const QByteArray p = payload.trimmed();
        if (p == wire::kOnline)
            return Availability{topic.counter, true};
        if (p == wire::kOffline)
            return Availability{topic.counter, false};
        return Invalid{QStringLiteral("availability is neither online nor offline")};
    }
    case wire::Leaf::State: {
        QString reason;
        const auto o = object(payload, &reason);
        if (!o)
            return Invalid{reason};
        // Stores the parsed object written out again in compact form, not the bytes received.
        const QByteArray json = QJsonDocument(*o).toJson(QJsonDocument::Compact);
        if (json.contains("\\u0000"))
            return Invalid{QStringLiteral("text with a NUL character")};
        return State{topic.counter, linkUp(*o), json};
    }
    case wire::Leaf::Event: {
        QString reason;
        const auto o = object(payload, &reason);
        if (!o)
            return Invalid{reason};
        const auto time = wire::parseTime(o->value(wire::field::kTime).toString());
        if (!time)
            return Invalid{QStringLiteral("time missing or without a UTC offset")};
        // Normalised before the checks, so the emptiness test and later comparisons see the one
        // spelling.
        const QString kind = wire::normalisedEventKind(o->value(wire::field::kKind).toString());
        if (kind.isEmpty())
            return Invalid{QStringLiteral("kind missing")};
        QString text = o->value(wire::field::kText).toString();
        // "line" is used when "text" is absent, empty or not a string. Both may be missing: an
        // event without text is still accepted.
        if (text.isEmpty())
            text = o->value(QStringLiteral("line")).toString();
        if (kind.contains(QChar(0)) || text.contains(QChar(0)))
            return Invalid{QStringLiteral("text with a NUL character")};
        return Event{topic.counter, *time, kind, text};
    }
    }
    return Invalid{QStringLiteral("unknown kind")};
}

} // namespace collect
