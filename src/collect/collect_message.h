#pragma once

#include "wire/topics.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// What the monitors publish, read from a topic and a UTF-8 JSON payload.
// Nothing here trusts the message: every field is checked, and the topic
// (wire::parseTopic) only yields a counter id of the wire's rule.
namespace collect
{

struct Record {
    QString counter;
    QDateTime time; // with its UTC offset
    qint64 total = 0;
    qint64 increment = 0;
    QString errors;
    QString location;
    int periodS = 0; // 0 when the message does not say
};

struct State {
    QString counter;
    std::optional<bool> linkUp;
    QByteArray json; // the payload as it came, for the counters table
};

struct Availability {
    QString counter;
    bool online = false;
};

// Kinds are kept in one spelling: lower case, words joined by '_'
// ("link lost" and "link-lost" become "link_lost").
struct Event {
    QString counter;
    QDateTime time;
    QString kind;
    QString text;
};

struct Invalid {
    QString reason;
};

using Message = std::variant<Record, State, Availability, Event, Invalid>;

// One message; Invalid with the reason when it cannot be used.
Message parseMessage(const wire::Topic &topic, const QByteArray &payload);

} // namespace collect
