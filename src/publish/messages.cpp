/*
 * Builds compact JSON from plain values, with no state kept between calls. record(), state() and
 * event() take their field names from wire::field. discovery() describes three entities to Home
 * Assistant, whose templates pick their values out of what state() writes, so the two must change
 * together.
 */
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
    // QJsonObject sorts its keys, so the order written here does not show in the payload.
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
    // A last record that does not exist is written as null, so the field is there in each payload;
    // total and last increment are left out instead.
    QJsonObject o{{kLink, s.linkUp ? wire::kLinkUp : wire::kLinkDown},
                  {kLastRecord, s.lastRecord.isValid() ? QJsonValue(wire::formatTime(s.lastRecord))
                                                       : QJsonValue()},
                  {kVersion, s.version}};
    // Tests for presence, not value: a total of 0 is still written.
    if (s.total)
        o.insert(kTotal, *s.total);
    if (s.lastIncrement)
        o.insert(kLastIncrement, *s.lastIncrement);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString eventKindName(MonitorEvent kind)
{
    // There is no default label, so a compiler can warn when a new MonitorEvent has no case here.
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
    // Reached only by a value that none of the cases names.
    return QString();
}

QByteArray event(MonitorEvent kind, const QDateTime &time, const QString &text)
{
    using namespace wire::field;
    const QJsonObject o{
        {kTime, wire::formatTime(time)}, {kKind, eventKindName(kind)}, {kText, text}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QList<Discovery> discovery(const MqttSettings &mqtt, const QString &location,
                           const QString &version)
{
    const QString id = mqtt.counterId;
    const QString base = mqtt.uniqueBase();
    // A location that is empty or only blanks would leave the device without a telling name, so
    // the counter id stands in.
    const QString name = location.trimmed().isEmpty() ? id : location.trimmed();
    // The same object goes into each entity; by the shared identifier Home Assistant groups the
    // three under one device.
    const QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{base}},
                             {QStringLiteral("name"), QStringLiteral("TALVIK90 ") + name},
                             {QStringLiteral("manufacturer"), QStringLiteral("Quendrix")},
                             {QStringLiteral("model"), QStringLiteral("TALVIK90")},
                             {QStringLiteral("sw_version"), version}};
    const QString availability = mqtt.topic(wire::Leaf::Availability);
    auto entity = [&](const QString &domain, const QString &suffix, const QString &entityName) {
        // With a base of "Ab1" and the suffix "_total", the unique id is "Ab1_total" and the
        // default entity id "sensor.ab1_total": entity ids are lower case in Home Assistant, while
        // the unique id keeps its case.
        const QString uniqueId = base + suffix;
        return QJsonObject{
            {QStringLiteral("name"), entityName},
            {QStringLiteral("unique_id"), uniqueId},
            {QStringLiteral("default_entity_id"), domain + u'.' + uniqueId.toLower()},
            {QStringLiteral("availability_topic"), availability},
            {QStringLiteral("payload_available"), QString::fromLatin1(wire::kOnline)},
            {QStringLiteral("payload_not_available"), QString::fromLatin1(wire::kOffline)},
            {QStringLiteral("device"), device}};
    };
    const QString sensor = QStringLiteral("sensor");
    const QString binarySensor = QStringLiteral("binary_sensor");

    // Without a reading the state has no total: the template then keeps the
    // sensor's value as it was.
    QJsonObject total = entity(sensor, QStringLiteral("_total"), QStringLiteral("Total"));
    total.insert(QStringLiteral("state_topic"), mqtt.topic(wire::Leaf::State));
    // The templates spell the field names out, whereas state() takes them from wire::field: a
    // field renamed there must be renamed here too.
    total.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.total }}"));
    // With total_increasing Home Assistant takes a drop in the value as a counter that began
    // again, not as a negative amount.
    total.insert(QStringLiteral("state_class"), QStringLiteral("total_increasing"));
    total.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    total.insert(QStringLiteral("icon"), QStringLiteral("mdi:account-multiple"));

    // From the retained state: Home Assistant has it again after a restart.
    QJsonObject increment =
        entity(sensor, QStringLiteral("_increment"), QStringLiteral("Last period"));
    increment.insert(QStringLiteral("state_topic"), mqtt.topic(wire::Leaf::State));
    increment.insert(QStringLiteral("value_template"),
                     QStringLiteral("{{ value_json.last_increment }}"));
    // Each value stands for itself and may fall as well as rise, hence not total_increasing.
    increment.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    increment.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("persons"));
    increment.insert(QStringLiteral("icon"), QStringLiteral("mdi:walk"));

    QJsonObject link =
        entity(binarySensor, QStringLiteral("_link"), QStringLiteral("Counter link"));
    link.insert(QStringLiteral("state_topic"), mqtt.topic(wire::Leaf::State));
    link.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.link }}"));
    // Home Assistant compares the template's result with these two, so they are the very constants
    // state() writes for the link.
    link.insert(QStringLiteral("payload_on"), wire::kLinkUp);
    link.insert(QStringLiteral("payload_off"), wire::kLinkDown);
    link.insert(QStringLiteral("device_class"), QStringLiteral("connectivity"));

    auto doc = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    // With a base of "Ab1" this gives homeassistant/sensor/Ab1_total/config. Both arguments go in
    // by one arg() call, so a "%2" within the first would not be replaced.
    auto topic = [&](const QString &domain, const QString &suffix) {
        return QStringLiteral("homeassistant/%1/%2/config").arg(domain, base + suffix);
    };
    // Domain and suffix must be those given to entity() above, or topic and payload would no
    // longer name the same entity.
    return {{topic(sensor, QStringLiteral("_total")), doc(total)},
            {topic(sensor, QStringLiteral("_increment")), doc(increment)},
            {topic(binarySensor, QStringLiteral("_link")), doc(link)}};
}

// Gives topics only; an empty retained message on each makes the broker forget the old
// configuration and Home Assistant remove the entity. The suffixes are written out rather than
// shared with discovery(), and must stay as they are even if those change, since they name what a
// broker may still hold.
QStringList formerDiscoveryTopics(const MqttSettings &mqtt)
{
    const QString id = mqtt.counterId;
    return {QStringLiteral("homeassistant/sensor/%1_total/config").arg(id),
            QStringLiteral("homeassistant/sensor/%1_increment/config").arg(id),
            QStringLiteral("homeassistant/binary_sensor/%1_link/config").arg(id)};
}

} // namespace messages
