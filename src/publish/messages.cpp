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
    const QJsonObject o{
        {QStringLiteral("total"), s.total},
        {QStringLiteral("link"), s.linkUp ? QStringLiteral("up") : QStringLiteral("down")},
        {QStringLiteral("last_record"),
         s.lastRecord.isValid() ? QJsonValue(isoTime(s.lastRecord)) : QJsonValue()},
        {QStringLiteral("version"), s.version}};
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

QList<Discovery> discovery(const MqttSettings &mqtt, const QString &location)
{
    const QString id = mqtt.counterId;
    const QString name = location.trimmed().isEmpty() ? id : location.trimmed();
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("talvik90_") + id}},
        {QStringLiteral("name"), QStringLiteral("TALVIK90 ") + name},
        {QStringLiteral("manufacturer"), QStringLiteral("Quendrix")},
        {QStringLiteral("model"), QStringLiteral("TALVIK90")}};
    const QString availability = mqtt.topic(QStringLiteral("availability"));
    auto entity = [&](const QString &suffix, const QString &entityName) {
        return QJsonObject{{QStringLiteral("name"), entityName},
                           {QStringLiteral("unique_id"), QStringLiteral("talvik90_") + id + suffix},
                           {QStringLiteral("object_id"), id + suffix},
                           {QStringLiteral("availability_topic"), availability},
                           {QStringLiteral("payload_available"), QStringLiteral("online")},
                           {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
                           {QStringLiteral("device"), device}};
    };

    QJsonObject total = entity(QStringLiteral("_total"), QStringLiteral("Total"));
    total.insert(QStringLiteral("state_topic"), mqtt.topic(QStringLiteral("state")));
    total.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.total }}"));
    total.insert(QStringLiteral("state_class"), QStringLiteral("total_increasing"));
    total.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    total.insert(QStringLiteral("icon"), QStringLiteral("mdi:account-multiple"));

    QJsonObject increment = entity(QStringLiteral("_increment"), QStringLiteral("Last period"));
    increment.insert(QStringLiteral("state_topic"), mqtt.topic(QStringLiteral("record")));
    increment.insert(QStringLiteral("value_template"),
                     QStringLiteral("{{ value_json.increment }}"));
    increment.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    increment.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    increment.insert(QStringLiteral("icon"), QStringLiteral("mdi:walk"));

    QJsonObject link = entity(QStringLiteral("_link"), QStringLiteral("Counter link"));
    link.insert(QStringLiteral("state_topic"), mqtt.topic(QStringLiteral("state")));
    link.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.link }}"));
    link.insert(QStringLiteral("payload_on"), QStringLiteral("up"));
    link.insert(QStringLiteral("payload_off"), QStringLiteral("down"));
    link.insert(QStringLiteral("device_class"), QStringLiteral("connectivity"));

    auto doc = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    return {{QStringLiteral("homeassistant/sensor/%1_total/config").arg(id), doc(total)},
            {QStringLiteral("homeassistant/sensor/%1_increment/config").arg(id), doc(increment)},
            {QStringLiteral("homeassistant/binary_sensor/%1_link/config").arg(id), doc(link)}};
}

} // namespace messages
