#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The topic layout both sides use:
//   <prefix>/<counter>/record | state | availability | event
//   <prefix>/<counter>/alarm/<kind>            (the collector's alarms)
// A counter id is 1 to 64 of A-Z, a-z, 0-9, "_" and "-": one topic level
// without wildcards, a database key, and a Home Assistant object id (which
// takes no "."). A prefix is one or more levels of the same characters
// joined by "/": no empty level, no wildcard, no leading or trailing "/".
namespace wire
{

inline constexpr int kMaxCounterIdLength = 64;

// Empty when `id` is a counter id, else why not (one line for a person).
QString counterIdProblem(const QString &id);
bool isCounterId(const QString &id);

// The id a location gives: accents dropped ("ł" becomes "l"), every run of
// other characters than the allowed ones made one "_", "_" at either end
// removed, cut to 64 characters; "counter" when nothing is left. Always a
// counter id.
QString counterIdFromLocation(const QString &location);

// Empty when `prefix` is a topic prefix, else why not.
QString prefixProblem(const QString &prefix);

enum class Leaf { Record, State, Availability, Event };
QString leafName(Leaf leaf);

QString topic(const QString &prefix, const QString &counter, Leaf leaf);
QString alarmTopic(const QString &prefix, const QString &counter, const QString &alarmKind);
// "<prefix>/+/<leaf>": every counter's messages of one kind.
QString filter(const QString &prefix, Leaf leaf);

struct Topic {
    QString counter;
    Leaf leaf;
};
// A topic under `prefix` with a counter id and a known leaf; nullopt else.
std::optional<Topic> parseTopic(const QString &prefix, const QString &topic);

} // namespace wire
