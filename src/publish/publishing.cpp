#include "publishing.h"

#include "base/app_info.h"
#include "monitor/monitor.h"
#include "mqtt/mqtt_client.h"
#include "publish/delivery_cursor.h"
#include "publish/record_delivery.h"
#include "publish/status_server.h"
#include "wire/fields.h"

#include <QHostAddress>

namespace
{
constexpr int kMaxWaitingEvents = 100;
} // namespace

Publishing::Publishing(Monitor &monitor, const RegionalFormat &format,
                       std::function<void(const QString &)> warn, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_warn(std::move(warn)),
      m_settings(loadPublishSettings(monitor.settingsPath(), monitor.settings().location)),
      m_location(monitor.settings().location)
{
    connect(&m_monitor, &Monitor::recordWritten, this, [this](const OutputFiles::Row &row) {
        recordWritten(messages::Record{row.time, row.total, row.increment, row.letters});
    });
    connect(&m_monitor, &Monitor::eventLogged, this, &Publishing::eventLogged);
    connect(&m_monitor, &Monitor::linkChanged, this, &Publishing::publishState);
    if (m_settings.mqtt.enabled()) {
        if (m_settings.mqttProblem.isEmpty())
            startMqtt(format);
        else
            refuseToPublish(m_settings.mqttProblem);
    }
    if (m_settings.http.enabled())
        startHttp();
}

Publishing::~Publishing() = default;

void Publishing::startMqtt(const RegionalFormat &format)
{
    const MqttSettings &m = m_settings.mqtt;
    QString error;
    const std::optional<mqtt::Credentials> credentials =
        mqtt::readCredentials(m.user, m.passwordFile, m.caFile, &error);
    if (!credentials) {
        refuseToPublish(error);
        return;
    }
    mqtt::Client::Options options;
    options.host = m.host;
    options.port = m.port;
    options.clientId = QStringLiteral("talvik90-") + m.counterId;
    options.credentials = *credentials;
    options.keepAliveSeconds = m.keepAliveSeconds;
    options.willTopic = m.topic(wire::Leaf::Availability);
    options.willPayload = wire::kOffline;
    m_client = std::make_unique<mqtt::Client>(options);
    // Before the delivery's own: availability, discovery and state go first.
    connect(m_client.get(), &mqtt::Client::stateChanged, this, [this](mqtt::Client::State state) {
        if (state == mqtt::Client::State::Connected)
            connected();
    });
    connect(m_client.get(), &mqtt::Client::errorOccurred, this,
            [this](mqtt::Client::Error error, const QString &reason) {
                reportProblem(reason, error == mqtt::Client::Error::Refused ||
                                          error == mqtt::Client::Error::TlsError ||
                                          error == mqtt::Client::Error::SetupError);
            });

    const Settings &s = m_monitor.settings();
    RecordDelivery::Config config;
    config.topic = m.topic(wire::Leaf::Record);
    config.location = m_location;
    config.folder = s.folder;
    config.periodSeconds = s.periodSeconds();
    config.cursorPath = deliverycursor::path(s.folder, m_location);
    m_delivery = std::make_unique<RecordDelivery>(
        *m_client, config, format, QDateTime::currentDateTime(),
        [this](const QString &text) { m_warn(QStringLiteral("MQTT: ") + text); });
    m_client->start();
}

void Publishing::startHttp()
{
    const HttpSettings &h = m_settings.http;
    QHostAddress address;
    if (h.listen.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(h.listen)) {
        m_warn(QStringLiteral("HTTP: [Http] Listen \"%1\" is no address: no status endpoint")
                   .arg(h.listen));
        return;
    }
    m_http = std::make_unique<StatusServer>([this] { return snapshot(); });
    QString error;
    if (!m_http->listen(address, quint16(h.port), &error)) {
        m_warn(QStringLiteral("HTTP: cannot listen on %1 port %2: %3: no status endpoint")
                   .arg(h.listen)
                   .arg(h.port)
                   .arg(error));
        m_http.reset();
    }
}

StatusSnapshot Publishing::snapshot() const
{
    StatusSnapshot s;
    s.state = messages::State{m_monitor.totals().count(), m_monitor.linkUp(), m_lastRecord,
                              kApplicationVersion};
    s.personsSinceStart = m_personsSinceStart;
    s.counter = m_settings.mqtt.counterId;
    return s;
}

void Publishing::connected()
{
    if (m_refusalReported || m_unreachableReported)
        m_warn(QStringLiteral("MQTT: connected to %1 port %2")
                   .arg(m_settings.mqtt.host)
                   .arg(m_settings.mqtt.port));
    m_refusalReported = false;
    m_unreachableReported = false;
    const MqttSettings &m = m_settings.mqtt;
    m_client->publish(m.topic(wire::Leaf::Availability), wire::kOnline, 1, true);
    for (const messages::Discovery &d : messages::discovery(m, m_location))
        m_client->publish(d.topic, d.payload, 1, true);
    publishState();
    for (const QByteArray &event : std::as_const(m_waitingEvents))
        m_client->publish(m.topic(wire::Leaf::Event), event, 1, false);
    m_waitingEvents.clear();
}

void Publishing::recordWritten(const messages::Record &record)
{
    m_lastRecord = record.time;
    m_personsSinceStart += record.increment;
    if (!m_client)
        return;
    m_delivery->recordWritten(record);
    publishState();
}

void Publishing::eventLogged(MonitorEvent kind, const QDateTime &time, const QString &text)
{
    if (!m_client)
        return;
    const QByteArray payload = messages::event(kind, time, text);
    if (m_client->isConnected() &&
        m_client->publish(m_settings.mqtt.topic(wire::Leaf::Event), payload, 1, false) != 0)
        return;
    // Kept for the next connection; the oldest give way.
    m_waitingEvents.append(payload);
    if (m_waitingEvents.size() > kMaxWaitingEvents)
        m_waitingEvents.removeFirst();
}

void Publishing::publishState()
{
    if (!m_client || !m_client->isConnected())
        return;
    m_client->publish(m_settings.mqtt.topic(wire::Leaf::State), messages::state(snapshot().state),
                      1, true);
}

void Publishing::reportProblem(const QString &reason, bool refusal)
{
    const QString where =
        QStringLiteral("%1 port %2").arg(m_settings.mqtt.host).arg(m_settings.mqtt.port);
    if (refusal) {
        // Once, until the broker has accepted the program again.
        if (m_refusalReported)
            return;
        m_refusalReported = true;
        m_unreachableReported = true;
        m_monitor.logLine(QStringLiteral("MQTT ") + where + QStringLiteral(": ") + reason);
        m_warn(
            QStringLiteral("MQTT: the broker at %1 refused the connection: %2").arg(where, reason));
        return;
    }
    if (m_unreachableReported)
        return;
    m_unreachableReported = true;
    m_warn(QStringLiteral("MQTT: no connection to %1 (%2); trying again, records wait in the "
                          "daily files")
               .arg(where, reason));
}

void Publishing::refuseToPublish(const QString &reason)
{
    // Said where a person looks: the event log and standard error.
    m_monitor.logLine(QStringLiteral("MQTT: ") + reason);
    m_warn(QStringLiteral("MQTT: ") + reason + QStringLiteral(": nothing is published"));
}

void Publishing::finish(QDeadlineTimer deadline)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_client) {
        if (m_client->isConnected()) {
            const int id = m_client->publish(m_settings.mqtt.topic(wire::Leaf::Availability),
                                             wire::kOffline, 1, true);
            bool acknowledged = id == 0;
            const QMetaObject::Connection c =
                connect(m_client.get(), &mqtt::Client::acknowledged, this,
                        [&](int mid) { acknowledged = acknowledged || mid == id; });
            mqtt::Client::waitFor([&] { return acknowledged || !m_client->isConnected(); },
                                  deadline);
            disconnect(c);
        }
        m_client->stop(deadline);
        m_delivery->saveCursor();
    }
    m_http.reset();
}
