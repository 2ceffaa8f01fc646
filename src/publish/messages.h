#pragma once

#include "monitor/monitor_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct MqttSettings;

// The payloads published to the broker and served by the status endpoint:
// UTF-8 JSON with the wire contract's fields and times. Pure functions.
namespace messages
{

// One record, as its daily row says.
struct Record {
    QDateTime time; // with its UTC offset
    qint32 total = 0;
    qint32 increment = 0;
    QString letters;
};

// What the monitor shows now.
struct State {
    std::optional<qint32> total; // none: no "total" field (no reading yet)
    bool linkUp = true;
    QDateTime lastRecord; // invalid: none since the start
    QString version;
    std::optional<qint32> lastIncrement; // the last record's; none since the start
};

QByteArray record(const Record &r, const QString &location, int periodSeconds);
QByteArray state(const State &s);
QByteArray event(MonitorEvent kind, const QDateTime &time, const QString &text);
// The event's kind on the wire (wire/fields.h).
QString eventKindName(MonitorEvent kind);

// Home Assistant MQTT discovery: topic and retained payload of one entity.
struct Discovery {
    QString topic;
    QByteArray payload;
};
// The total, the last period's increment and the link state, one device per
// counter, with the availability topic. Each entity's unique id is also the
// object id of its topic.
QList<Discovery> discovery(const MqttSettings &mqtt, const QString &location,
                           const QString &version);
// Where earlier versions put the discovery of this counter (named by the
// counter id alone): emptied, so that Home Assistant keeps one device.
QStringList formerDiscoveryTopics(const MqttSettings &mqtt);

} // namespace messages
