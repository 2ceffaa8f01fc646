#pragma once

#include <QByteArray>
#include <QString>

// The payloads' words, named once for the publisher and the collector.
// Payloads are UTF-8 JSON objects, except availability ("online" or
// "offline", retained).
namespace wire
{

namespace field
{
// record: time, total, increment, errors, location, period_s
// state: total (none before the counter answered), link ("up" or "down"),
//        last_record (null before the first), version, last_increment (after a record)
// event: time, kind, text
// alarm: kind, raised, text
inline const QString kTime = QStringLiteral("time");
inline const QString kTotal = QStringLiteral("total");
inline const QString kIncrement = QStringLiteral("increment");
inline const QString kErrors = QStringLiteral("errors");
inline const QString kLocation = QStringLiteral("location");
inline const QString kPeriodSeconds = QStringLiteral("period_s");
inline const QString kLink = QStringLiteral("link");
inline const QString kLastRecord = QStringLiteral("last_record");
inline const QString kVersion = QStringLiteral("version");
inline const QString kLastIncrement = QStringLiteral("last_increment");
inline const QString kKind = QStringLiteral("kind");
inline const QString kText = QStringLiteral("text");
inline const QString kRaised = QStringLiteral("raised");
} // namespace field

inline const QString kLinkUp = QStringLiteral("up");
inline const QString kLinkDown = QStringLiteral("down");
inline const QByteArray kOnline = QByteArrayLiteral("online");
inline const QByteArray kOffline = QByteArrayLiteral("offline");

// The kinds of the event messages: lower case, words joined by "_".
namespace eventkind
{
inline const QString kLinkLost = QStringLiteral("link_lost");
inline const QString kLinkRestored = QStringLiteral("link_restored");
inline const QString kPhotocellBlocked = QStringLiteral("photocell_blocked");
inline const QString kZeroing = QStringLiteral("zeroing");
inline const QString kFileError = QStringLiteral("file_error");
} // namespace eventkind

// An event kind in its one spelling: "Link lost" and "link-lost" become "link_lost".
QString normalisedEventKind(const QString &kind);

} // namespace wire
