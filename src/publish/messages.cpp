#include "messages.h"

#include "publish/publish_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace messages
{

QString isoTime(const QDateTime &t)
{
    // Always "+hh:mm", "+00:00" too (Qt would write "Z" for it).
    const int offset = t.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray record(const Record &r, const QString &location, int periodSeconds)
{
    const QJsonObject o{
        {QStringLiteral("time"), isoTime(r.time)},  {QStringLiteral("total"), r.total},
        {QStringLiteral("increment"), r.increment}, {QStringLiteral("errors"), r.letters},
        {QStringLiteral("location"), location},     {QStringLiteral("period_s"), periodSeconds}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray state(const State &s)
{
    QJsonObject o{
        {QStringLiteral("link"), s.linkUp ? QStringLiteral("up") : QStringLiteral("down")},
        {QStringLiteral("last_record"),
         s.lastRecord.isValid() ? QJsonValue(isoTime(s.lastRecord)) : QJsonValue()},
        {QStringLiteral("version"), s.version}};
    if (s.total)
        o.insert(QStringLiteral("total"), *s.total);
    if (s.lastIncrement)
        o.insert(QStringLiteral("last_increment"), *s.lastIncrement);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString eventKindName(MonitorEvent kind)
{
    switch (kind) {
    case MonitorEvent::LinkLost:
        return QStringLiteral("link_lost");
    case MonitorEvent::LinkRestored:
        return QStringLiteral("link_restored");
    case MonitorEvent::PhotocellBlocked:
        return QStringLiteral("photocell_blocked");
    case MonitorEvent::Zeroing:
        return QStringLiteral("zeroing");
    case MonitorEvent::FileError:
        return QStringLiteral("file_error");
    }
    return QString();
}

QByteArray event(MonitorEvent kind, const QDateTime &time, const QString &text)
{
    const QJsonObject o{{QStringLiteral("time"), isoTime(time)},
                        {QStringLiteral("kind"), eventKindName(kind)},
                        {QStringLiteral("text"), text}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QList<Discovery> discovery(const MqttSettings &mqtt, const QString &location,
                           const QString &version)
{
    const QString id = mqtt.counterId;
    const QString base = mqtt.uniqueBase();
    const QString name = location.trimmed().isEmpty() ? id : location.trimmed();
    const QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{base}},
                             {QStringLiteral("name"), QStringLiteral("TALVIK90 ") + name},
                             {QStringLiteral("manufacturer"), QStringLiteral("Quendrix")},
                             {QStringLiteral("model"), QStringLiteral("TALVIK90")},
                             {QStringLiteral("sw_version"), version}};
    const QString availability = mqtt.topic(QStringLiteral("availability"));
    auto entity = [&](const QString &domain, const QString &suffix, const QString &entityName) {
        const QString uniqueId = base + suffix;
        return QJsonObject{
            {QStringLiteral("name"), entityName},
            {QStringLiteral("unique_id"), uniqueId},
            {QStringLiteral("default_entity_id"), domain + u'.' + uniqueId.toLower()},
            {QStringLiteral("availability_topic"), availability},
            {QStringLiteral("payload_available"), QStringLiteral("online")},
            {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
            {QStringLiteral("device"), device}};
    };
    const QString sensor = QStringLiteral("sensor");
    const QString binarySensor = QStringLiteral("binary_sensor");

    // Without a reading the state has no total: the template then keeps the
    // sensor's value as it was.
    QJsonObject total = entity(sensor, QStringLiteral("_total"), QStringLiteral("Total"));
    total.insert(QStringLiteral("state_topic"), mqtt.topic(QStringLiteral("state")));
    total.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.total }}"));
    total.insert(QStringLiteral("state_class"), QStringLiteral("total_increasing"));
    total.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    total.insert(QStringLiteral("icon"), QStringLiteral("mdi:account-multiple"));

    // From the retained state: Home Assistant has it again after a restart.
    QJsonObject increment =
        entity(sensor, QStringLiteral("_increment"), QStringLiteral("Last period"));
    increment.insert(QStringLiteral("state_topic"), mqtt.topic(QStringLiteral("state")));
    increment.insert(QStringLiteral("value_template"),
                     QStringLiteral("{{ value_json.last_increment }}"));
    increment.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    increment.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    increment.insert(QStringLiteral("icon"), QStringLiteral("mdi:walk"));

    QJsonObject link =
        entity(binarySensor, QStringLiteral("_link"), QStringLiteral("Counter link"));
    link.insert(QStringLiteral("state_topic"), mqtt.topic(QStringLiteral("state")));
    link.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.link }}"));
    link.insert(QStringLiteral("payload_on"), QStringLiteral("up"));
    link.insert(QStringLiteral("payload_off"), QStringLiteral("down"));
    link.insert(QStringLiteral("device_class"), QStringLiteral("connectivity"));

    auto doc = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    auto topic = [&](const QString &domain, const QString &suffix) {
        return QStringLiteral("homeassistant/%1/%2/config").arg(domain, base + suffix);
    };
    return {{topic(sensor, QStringLiteral("_total")), doc(total)},
            {topic(sensor, QStringLiteral("_increment")), doc(increment)},
            {topic(binarySensor, QStringLiteral("_link")), doc(link)}};
}

QStringList formerDiscoveryTopics(const MqttSettings &mqtt)
{
    const QString id = mqtt.counterId;
    return {QStringLiteral("homeassistant/sensor/%1_total/config").arg(id),
            QStringLiteral("homeassistant/sensor/%1_increment/config").arg(id),
            QStringLiteral("homeassistant/binary_sensor/%1_link/config").arg(id)};
}

} // namespace messages
