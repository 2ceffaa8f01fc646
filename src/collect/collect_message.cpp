#include "collect/collect_message.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

namespace collect
{

namespace
{

const QRegularExpression &safeId()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return re;
}

// An integral JSON number; doubles with a fraction and strings are refused.
std::optional<qint64> integer(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != double(qint64(d)) || d > 9.0e15 || d < -9.0e15)
        return std::nullopt;
    return qint64(d);
}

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
    const auto time = parseOffsetTime(o->value(QStringLiteral("time")).toString());
    if (!time)
        return Invalid{QStringLiteral("time missing or without a UTC offset")};
    r.time = *time;
    const auto total = integer(*o, QStringLiteral("total"));
    const auto increment = integer(*o, QStringLiteral("increment"));
    if (!total || *total < 0)
        return Invalid{QStringLiteral("total missing or not a whole number")};
    if (!increment)
        return Invalid{QStringLiteral("increment missing or not a whole number")};
    r.total = *total;
    r.increment = *increment;
    const QJsonValue errors = o->value(QStringLiteral("errors"));
    if (!errors.isUndefined() && !errors.isString())
        return Invalid{QStringLiteral("errors is not text")};
    r.errors = errors.toString();
    r.location = o->value(QStringLiteral("location")).toString();
    // PostgreSQL text cannot hold NUL: such a record could never be stored.
    if (r.errors.contains(QChar(0)) || r.location.contains(QChar(0)))
        return Invalid{QStringLiteral("text with a NUL character")};
    r.periodS = int(integer(*o, QStringLiteral("period_s")).value_or(0));
    if (r.periodS < 0)
        r.periodS = 0;
    return r;
}

std::optional<bool> linkUp(const QJsonObject &o)
{
    for (const QString &key : {QStringLiteral("link"), QStringLiteral("link_state")}) {
        const QJsonValue v = o.value(key);
        if (v.isBool())
            return v.toBool();
        if (v.isString()) {
            const QString s = v.toString().toLower();
            if (s == QLatin1String("up"))
                return true;
            if (s == QLatin1String("down"))
                return false;
        }
    }
    const QJsonValue v = o.value(QStringLiteral("link_up"));
    if (v.isBool())
        return v.toBool();
    return std::nullopt;
}

} // namespace

bool isSafeCounterId(const QString &id)
{
    return safeId().match(id).hasMatch();
}

std::optional<Topic> parseTopic(const QString &prefix, const QString &topic)
{
    if (!topic.startsWith(prefix + u'/'))
        return std::nullopt;
    const QStringList parts = topic.mid(prefix.size() + 1).split(u'/');
    if (parts.size() != 2 || !isSafeCounterId(parts[0]))
        return std::nullopt;
    static const QList<std::pair<QString, MessageKind>> kinds{
        {QStringLiteral("record"), MessageKind::Record},
        {QStringLiteral("state"), MessageKind::State},
        {QStringLiteral("availability"), MessageKind::Availability},
        {QStringLiteral("event"), MessageKind::Event},
    };
    for (const auto &[name, kind] : kinds) {
        if (parts[1] == name)
            return Topic{parts[0], kind};
    }
    return std::nullopt;
}

std::optional<QDateTime> parseOffsetTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString normalisedKind(const QString &kind)
{
    QString k = kind.trimmed().toLower();
    k.replace(QRegularExpression(QStringLiteral("[\\s-]+")), QStringLiteral("_"));
    return k;
}

Message parseMessage(const Topic &topic, const QByteArray &payload)
{
    switch (topic.kind) {
    case MessageKind::Record:
        return record(topic.counter, payload);
    case MessageKind::Availability: {
        const QByteArray p = payload.trimmed();
        if (p == "online")
            return Availability{topic.counter, true};
        if (p == "offline")
            return Availability{topic.counter, false};
        return Invalid{QStringLiteral("availability is neither online nor offline")};
    }
    case MessageKind::State: {
        QString reason;
        const auto o = object(payload, &reason);
        if (!o)
            return Invalid{reason};
        const QByteArray json = QJsonDocument(*o).toJson(QJsonDocument::Compact);
        if (json.contains("\\u0000"))
            return Invalid{QStringLiteral("text with a NUL character")};
        return State{topic.counter, linkUp(*o), json};
    }
    case MessageKind::Event: {
        QString reason;
        const auto o = object(payload, &reason);
        if (!o)
            return Invalid{reason};
        const auto time = parseOffsetTime(o->value(QStringLiteral("time")).toString());
        if (!time)
            return Invalid{QStringLiteral("time missing or without a UTC offset")};
        const QString kind = normalisedKind(o->value(QStringLiteral("kind")).toString());
        if (kind.isEmpty())
            return Invalid{QStringLiteral("kind missing")};
        QString text = o->value(QStringLiteral("text")).toString();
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
