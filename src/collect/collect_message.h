#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// What the monitors publish, read from a topic and a UTF-8 JSON payload.
// Nothing here trusts the message: every field is checked, and a counter id
// must be safe as a topic level and a key before it goes anywhere.
namespace collect
{

enum class MessageKind { Record, State, Availability, Event };

struct Topic {
    QString counter;
    MessageKind kind;
};

// "<prefix>/<counter>/<kind>"; nullopt for any other topic or an unsafe id.
std::optional<Topic> parseTopic(const QString &prefix, const QString &topic);
// Letters, digits, '_', '-' and '.', 1 to 64 characters.
bool isSafeCounterId(const QString &id);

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
Message parseMessage(const Topic &topic, const QByteArray &payload);

// ISO 8601 with seconds and a UTC offset ("Z" or "+01:00"); nullopt without one.
std::optional<QDateTime> parseOffsetTime(const QString &text);
QString normalisedKind(const QString &kind);

} // namespace collect
