/*
 * Publishes the monitor's records, events and state to an MQTT broker and offers its status over
 * HTTP. The monitor's signals drive the outgoing messages; the client's signals drive the status,
 * the log lines and the greeting sent on each connection. start() builds the client, the delivery
 * and the HTTP server from the settings file, and stop() takes them down again; reload() is the
 * one after the other. m_said remembers what was last told, so repeated failures do not fill the
 * log.
 */
#include "publishing.h"

#include "base/app_info.h"
#include "monitor/monitor.h"
#include "mqtt/mqtt_client.h"
#include "publish/delivery_cursor.h"
#include "publish/publish_keys.h"
#include "publish/publish_texts.h"
#include "publish/record_delivery.h"
#include "publish/status_server.h"
#include "settings/profile_file.h"
#include "wire/fields.h"

#include <QHostAddress>

#include <algorithm>

namespace
{
// When a 101st event has to wait, the oldest is dropped.
constexpr int kMaxWaitingEvents = 100;
} // namespace

// The monitor's signals are connected once and stay so over a reload; the handlers check m_client
// themselves. The texts are installed before start(), which can already write log lines.
Publishing::Publishing(Monitor &monitor, const RegionalFormat &format,
                       std::function<void(const QString &)> warn, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_format(format), m_warn(std::move(warn))
{
    connect(&m_monitor, &Monitor::recordWritten, this, [this](const OutputFiles::Row &row) {
        recordWritten(messages::Record{row.time, row.total, row.increment, row.letters});
    });
    connect(&m_monitor, &Monitor::eventLogged, this, &Publishing::eventLogged);
    connect(&m_monitor, &Monitor::linkChanged, this, &Publishing::publishState);
    installPublishTexts();
    start();
}

Publishing::~Publishing() = default;

// Expects no client, delivery or server to be left, which stop() sees to. The location is copied
// and stays the same until the next start, so topics, discovery and the cursor file agree even if
// the monitor's setting changes meanwhile.
void Publishing::start()
{
    m_location = m_monitor.settings().location;
    m_settings = loadPublishSettings(m_monitor.settingsPath(), m_location);
    m_said = Said::Nothing;
    m_finished = false;
    if (m_settings.mqtt.enabled()) {
        if (m_settings.mqttProblem.isEmpty())
            startMqtt();
        else
            refuseToPublish(m_settings.mqttProblem);
    } else
        setStatus(PublishStatus::State::Off);
    if (m_settings.http.enabled())
        startHttp();
    else if (!m_settings.httpProblem.isEmpty())
        m_warn(QStringLiteral("HTTP: ") + m_settings.httpProblem +
               QStringLiteral(": no status endpoint"));
}

// m_client is made only after the credentials were read. On failure it stays null, which the other
// methods take as publishing being off.
void Publishing::startMqtt()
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
    options.clientId = m.clientId();
    options.credentials = *credentials;
    // MQTT 5: the broker says why it closes a connection (a takeover).
    options.protocol = mqtt::Client::Protocol::V5;
    options.detectTakeover = true;
    options.keepAliveSeconds = m.keepAliveSeconds;
    options.willTopic = m.topic(wire::Leaf::Availability);
    options.willPayload = wire::kOffline;
    m_client = std::make_unique<mqtt::Client>(options);
    // Before the delivery's own: availability, discovery and state go first.
    connect(m_client.get(), &mqtt::Client::stateChanged, this, [this](mqtt::Client::State state) {
        if (state == mqtt::Client::State::Connected)
            connected();
    });
    // A refusal, a TLS failure and a setup error are treated alike, as something a person has to
    // put right; other errors count as a connection that may come back by itself.
    connect(m_client.get(), &mqtt::Client::errorOccurred, this,
            [this](mqtt::Client::Error error, const QString &reason) {
                if (error == mqtt::Client::Error::TakenOver) {
                    reportTakeover();
                    return;
                }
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
    // The delivery is given a reference to the client, so it must be destroyed before the client,
    // as stop() does.
    m_delivery = std::make_unique<RecordDelivery>(
        *m_client, config, m_format, QDateTime::currentDateTime(),
        [this](const QString &text) { m_warn(QStringLiteral("MQTT: ") + text); });
    setStatus(PublishStatus::State::Connecting);
    // Started last: the handlers are connected, the delivery exists and the status is already
    // Connecting, so nothing reported from here on is missed or overwritten.
    m_client->start();
}

void Publishing::startHttp()
{
    const HttpSettings &h = m_settings.http;
    QHostAddress address;
    // setAddress() reads only numeric addresses and looks up no names, so "localhost" needs a case
    // of its own.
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
        // Without the reset, httpPort() would ask a server that is not listening; with it, the
        // answer is 0.
        m_http.reset();
        return;
    }
    // The endpoint asks for no login: beyond this computer anyone who
    // reaches the port reads it.
    if (!address.isLoopback())
        m_warn(QStringLiteral("HTTP: WARNING: the status endpoint listens on %1 port %2, beyond "
                              "this computer, and asks for no login: anyone who reaches that "
                              "port reads the counter's status; set [Http] Listen=127.0.0.1 "
                              "unless this is meant")
                   .arg(h.listen)
                   .arg(h.port));
}

QString Publishing::settingsPath() const
{
    return m_monitor.settingsPath();
}

QString Publishing::location() const
{
    return m_monitor.settings().location;
}

quint16 Publishing::httpPort() const
{
    return m_http ? m_http->port() : 0;
}

// Both the HTTP endpoint and publishState() take their figures from here, so the two agree. The
// persons since start are not cleared by a reload.
StatusSnapshot Publishing::snapshot()
{
    const Totals &totals = m_monitor.totals();
    StatusSnapshot s;
    s.state =
        messages::State{m_total.next(totals.hasReading(), totals.count(), totals.base()),
                        m_monitor.linkUp(), m_lastRecord, kApplicationVersion, m_lastIncrement};
    s.personsSinceStart = m_personsSinceStart;
    s.counter = m_settings.mqtt.counterId;
    return s;
}

QString Publishing::where() const
{
    return QStringLiteral("%1:%2").arg(m_settings.mqtt.host).arg(m_settings.mqtt.port);
}

// Emits only on a change. The detail is part of the comparison, so a new reason in the same state
// is passed on as well.
void Publishing::setStatus(PublishStatus::State state, const QString &detail)
{
    const PublishStatus status{state, detail};
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

// Called once a connection is up, not at start, so settings that never reached a broker fix no id.
// A failed write only warns, and publishing goes on under the id in use.
void Publishing::keepCounterId()
{
    // Publishing has begun under this id: it stays this counter's id, also
    // when the location is renamed (Home Assistant and the central store
    // would otherwise see a new counter).
    const QString path = m_monitor.settingsPath();
    if (profile::readString(path, publishkeys::kMqttSection, publishkeys::kCounter, QString())
            .isEmpty()) {
        try {
            profile::writeString(path, publishkeys::kMqttSection, publishkeys::kCounter,
                                 m_settings.mqtt.counterId);
        } catch (const profile::WriteError &e) {
            m_warn(QStringLiteral("MQTT: ") + e.text() +
                   QStringLiteral(": the counter id is not kept; a new location will change it"));
        }
    }
}

// Runs on every connection, because the broker may have lost retained messages or sent the last
// will meanwhile. The order is former topics cleared, availability, discovery, state, then the
// waiting events.
void Publishing::connected()
{
    if (m_said != Said::Up) {
        m_monitor.logLine(
            tr("MQTT: połączono z %1 jako %2").arg(where(), m_settings.mqtt.counterId));
        // The first connection is only logged; the warning channel hears of a connection only
        // after trouble was told there.
        if (m_said != Said::Nothing)
            m_warn(QStringLiteral("MQTT: connected to %1").arg(where()));
        m_said = Said::Up;
    }
    setStatus(PublishStatus::State::Connected, where());
    keepCounterId();
    const MqttSettings &m = m_settings.mqtt;
    // What earlier versions announced under other topics goes first.
    const QList<messages::Discovery> configs =
        messages::discovery(m, m_location, kApplicationVersion);
    for (const QString &former : messages::formerDiscoveryTopics(m)) {
        const bool current =
            std::any_of(configs.cbegin(), configs.cend(),
                        [&](const messages::Discovery &d) { return d.topic == former; });
        // An empty retained message makes the broker delete the one it holds. A former topic that
        // is still in use is left out, so its announcement is not removed and made again.
        if (!current)
            m_client->publish(former, QByteArray(), 1, true);
    }
    m_client->publish(m.topic(wire::Leaf::Availability), wire::kOnline, 1, true);
    for (const messages::Discovery &d : configs)
        m_client->publish(d.topic, d.payload, 1, true);
    publishState();
    for (const QByteArray &event : std::as_const(m_waitingEvents))
        m_client->publish(m.topic(wire::Leaf::Event), event, 1, false);
    m_waitingEvents.clear();
}

// The figures are updated before the client check, because the HTTP endpoint shows them even when
// nothing goes to a broker. m_delivery needs no check of its own: it exists whenever m_client
// does.
void Publishing::recordWritten(const messages::Record &record)
{
    m_lastRecord = record.time;
    m_lastIncrement = record.increment;
    m_personsSinceStart += record.increment;
    if (!m_client)
        return;
    m_delivery->recordWritten(record);
    publishState();
}

// An event is queued when there is no connection or when publish() returns 0. With publishing off
// it is not kept at all. Events are sent unretained, so a later subscriber is not given an old
// one.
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

// Does nothing without a connection, since connected() sends the current state anyway. The message
// is retained, so a new subscriber gets the last state at once.
void Publishing::publishState()
{
    if (!m_client || !m_client->isConnected())
        return;
    m_client->publish(m_settings.mqtt.topic(wire::Leaf::State), messages::state(snapshot().state),
                      1, true);
}

// Tells a person about a problem once per stretch of trouble. Up, lost, failed again, connected
// gives one line for the loss and one for the return; the failed attempts between only update the
// status.
void Publishing::reportProblem(const QString &reason, bool refusal)
{
    if (refusal) {
        setStatus(PublishStatus::State::Refused, reason);
        // Once, until the broker has accepted the program again.
        if (m_said == Said::Refused)
            return;
        m_said = Said::Refused;
        m_monitor.logLine(tr("MQTT: %1 odmawia połączenia: %2").arg(where(), reason));
        m_warn(QStringLiteral("MQTT: the broker at %1 refused the connection: %2")
                   .arg(where(), reason));
        return;
    }
    // A refusal or takeover said stays the status until a connection.
    if (m_said != Said::Refused && m_said != Said::TakenOver)
        setStatus(PublishStatus::State::Connecting, reason);
    // Goes on only from Up or Nothing. After Down it has been said already, and a refusal or
    // takeover must not be covered by the plain network errors that may follow it.
    if (m_said != Said::Up && m_said != Said::Nothing)
        return;
    // Read before m_said changes: it chooses between "connection lost" and "no connection" in the
    // log line.
    const bool lost = m_said == Said::Up;
    m_said = Said::Down;
    m_monitor.logLine(lost ? tr("MQTT: utracono połączenie z %1 (%2)").arg(where(), reason)
                           : tr("MQTT: brak połączenia z %1 (%2)").arg(where(), reason));
    m_warn(QStringLiteral("MQTT: no connection to %1 (%2); trying again, records wait in the "
                          "daily files")
               .arg(where(), reason));
}

// No client is made after this, so nothing tries again until a reload.
void Publishing::refuseToPublish(const QString &reason)
{
    // Said where a person looks: the event log, standard error and the page.
    m_monitor.logLine(QStringLiteral("MQTT: ") + reason);
    m_warn(QStringLiteral("MQTT: ") + reason + QStringLiteral(": nothing is published"));
    setStatus(PublishStatus::State::Off, reason);
}

// The broker may hand the id over again and again; the status is set each time, but the log line
// and the warning come once until m_said changes.
void Publishing::reportTakeover()
{
    const QString id = m_settings.mqtt.topicPrefix + u'/' + m_settings.mqtt.counterId;
    setStatus(PublishStatus::State::TakenOver, id);
    if (m_said == Said::TakenOver)
        return;
    m_said = Said::TakenOver;
    m_monitor.logLine(tr("MQTT: inny monitor publikuje jako %1").arg(id));
    m_warn(QStringLiteral("MQTT: another monitor publishes as %1 (the broker handed it this "
                          "client id); trying again later, give each monitor its own "
                          "[Mqtt] Counter or Topic")
               .arg(id));
}

// Can be called with nothing running. One deadline covers both the wait for the acknowledgement
// and the client's own stop, so time spent on the first is missing from the second.
void Publishing::stop(QDeadlineTimer deadline)
{
    if (m_client) {
        if (m_client->isConnected()) {
            // A clean disconnect makes the broker discard the last will, so "offline" has to be
            // published by the program itself.
            const int id = m_client->publish(m_settings.mqtt.topic(wire::Leaf::Availability),
                                             wire::kOffline, 1, true);
            // An id of 0 means the message was not taken, so there is nothing to wait for.
            bool acknowledged = id == 0;
            const QMetaObject::Connection c =
                connect(m_client.get(), &mqtt::Client::acknowledged, this,
                        [&](int mid) { acknowledged = acknowledged || mid == id; });
            mqtt::Client::waitFor([&] { return acknowledged || !m_client->isConnected(); },
                                  deadline);
            // The handler refers to local variables of this block and must be gone before they
            // are.
            disconnect(c);
        }
        m_client->stop(deadline);
        m_delivery->saveCursor();
    }
    m_delivery.reset();
    m_client.reset();
    m_http.reset();
    // Waiting events are dropped, so after a reload none goes out under a topic it was not meant
    // for.
    m_waitingEvents.clear();
}

void Publishing::finish(QDeadlineTimer deadline)
{
    if (m_finished)
        return;
    // Set before stop(), whose wait handles events: a second finish() arriving during it returns
    // at once.
    m_finished = true;
    stop(deadline);
}

// start() clears m_finished, so a later finish() works for the new connection too.
void Publishing::reload(QDeadlineTimer deadline)
{
    stop(deadline);
    start();
}
