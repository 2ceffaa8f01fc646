#include "messages.h"

#include "publish/publish_settings.h"
#include "wire/fields.h"
#include "wire/wire_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace messages
{

QByteArray record(const Record &r, const QString &location, int periodSeconds)
{
    using namespace wire::field;
    const QJsonObject o{{kTime, wire::formatTime(r.time)},
                        {kTotal, r.total},
                        {kIncrement, r.increment},
                        {kErrors, r.letters},
                        {kLocation, location},
                        {kPeriodSeconds, periodSeconds}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray state(const State &s)
{
    using namespace wire::field;
    const QJsonObject o{{kTotal, s.total},
                        {kLink, s.linkUp ? wire::kLinkUp : wire::kLinkDown},
                        {kLastRecord, s.lastRecord.isValid()
                                          ? QJsonValue(wire::formatTime(s.lastRecord))
                                          : QJsonValue()},
                        {kVersion, s.version}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString eventKindName(MonitorEvent kind)
{
    switch (kind) {
    case MonitorEvent::LinkLost:
        return wire::eventkind::kLinkLost;
    case MonitorEvent::LinkRestored:
        return wire::eventkind::kLinkRestored;
    case MonitorEvent::PhotocellBlocked:
        return wire::eventkind::kPhotocellBlocked;
    case MonitorEvent::Zeroing:
        return wire::eventkind::kZeroing;
    case MonitorEvent::FileError:
        return wire::eventkind::kFileError;
    }
    return QString();
}

QByteArray event(MonitorEvent kind, const QDateTime &time, const QString &text)
{
    using namespace wire::field;
    const QJsonObject o{
        {kTime, wire::formatTime(time)}, {kKind, eventKindName(kind)}, {kText, text}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QList<Discovery> discovery(const MqttSettings &mqtt, const QString &location)
{
    const QString id = mqtt.counterId;
    const QString name = location.trimmed().isEmpty() ? id : location.trimmed();
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("talvik90_") + id}},
        {QStringLiteral("name"), QStringLiteral("TALVIK90 ") + name},
        {QStringLiteral("manufacturer"), QStringLiteral("Quendrix")},
        {QStringLiteral("model"), QStringLiteral("TALVIK90")}};
    const QString availability = mqtt.topic(wire::Leaf::Availability);
    auto entity = [&](const QString &suffix, const QString &entityName) {
        return QJsonObject{
            {QStringLiteral("name"), entityName},
            {QStringLiteral("unique_id"), QStringLiteral("talvik90_") + id + suffix},
            {QStringLiteral("object_id"), id + suffix},
            {QStringLiteral("availability_topic"), availability},
            {QStringLiteral("payload_available"), QString::fromLatin1(wire::kOnline)},
            {QStringLiteral("payload_not_available"), QString::fromLatin1(wire::kOffline)},
            {QStringLiteral("device"), device}};
    };

    QJsonObject total = entity(QStringLiteral("_total"), QStringLiteral("Total"));
    total.insert(QStringLiteral("state_topic"), mqtt.topic(wire::Leaf::State));
    total.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.total }}"));
    total.insert(QStringLiteral("state_class"), QStringLiteral("total_increasing"));
    total.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    total.insert(QStringLiteral("icon"), QStringLiteral("mdi:account-multiple"));

    QJsonObject increment = entity(QStringLiteral("_increment"), QStringLiteral("Last period"));
    increment.insert(QStringLiteral("state_topic"), mqtt.topic(wire::Leaf::Record));
    increment.insert(QStringLiteral("value_template"),
                     QStringLiteral("{{ value_json.increment }}"));
    increment.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    increment.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    increment.insert(QStringLiteral("icon"), QStringLiteral("mdi:walk"));

    QJsonObject link = entity(QStringLiteral("_link"), QStringLiteral("Counter link"));
    link.insert(QStringLiteral("state_topic"), mqtt.topic(wire::Leaf::State));
    link.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.link }}"));
    link.insert(QStringLiteral("payload_on"), wire::kLinkUp);
    link.insert(QStringLiteral("payload_off"), wire::kLinkDown);
    link.insert(QStringLiteral("device_class"), QStringLiteral("connectivity"));

    auto doc = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    return {{QStringLiteral("homeassistant/sensor/%1_total/config").arg(id), doc(total)},
            {QStringLiteral("homeassistant/sensor/%1_increment/config").arg(id), doc(increment)},
            {QStringLiteral("homeassistant/binary_sensor/%1_link/config").arg(id), doc(link)}};
}

} // namespace messages
