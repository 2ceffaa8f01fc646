#include "collect/mqtt_client.h"

#include <QDateTime>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/ioctl.h>

namespace
{

// libmosquitto must be set up once per process before any client.
struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};
void ensureLibrary()
{
    static Library library;
}

QString errorText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

namespace collect
{

MqttClient::MqttClient(Options options, Gate gate, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_gate(std::move(gate))
{
    ensureLibrary();
    m_mosq =
        mosquitto_new(m_options.clientId.toUtf8().constData(), !m_options.persistentSession, this);
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(m_mosq, MOSQ_OPT_RECEIVE_MAXIMUM, m_options.receiveMaximum);
    // Outgoing packets are queued, and written only by pump().
    mosquitto_threaded_set(m_mosq, true);
    mosquitto_connect_with_flags_callback_set(m_mosq, nullptr);
    mosquitto_connect_v5_callback_set(
        m_mosq, [](mosquitto *m, void *self, int rc, int flags, const mosquitto_property *p) {
            onConnect(m, self, rc, flags, p);
        });
    mosquitto_message_callback_set(m_mosq, &MqttClient::onMessage);
    if (!m_options.user.isEmpty())
        mosquitto_username_pw_set(m_mosq, m_options.user.toUtf8().constData(),
                                  m_options.password.toUtf8().constData());
    if (!m_options.caFile.isEmpty()) {
        mosquitto_tls_set(m_mosq, m_options.caFile.toUtf8().constData(), nullptr, nullptr, nullptr,
                          nullptr);
        mosquitto_tls_insecure_set(m_mosq, false);
    }
    m_misc.setInterval(250);
    connect(&m_misc, &QTimer::timeout, this, &MqttClient::tick);
}

MqttClient::~MqttClient()
{
    delete m_readNotifier;
    delete m_writeNotifier;
    mosquitto_destroy(m_mosq);
}

void MqttClient::start()
{
    m_started = true;
    m_misc.start();
    attempt();
}

void MqttClient::stop()
{
    m_stopping = true;
    if (m_socketOpen) {
        mosquitto_disconnect(m_mosq);
        pump();
    }
}

void MqttClient::attempt()
{
    if (m_stopping || m_socketOpen || !gateOpen())
        return;
    mosquitto_property *props = nullptr;
    if (m_options.persistentSession)
        mosquitto_property_add_int32(&props, MQTT_PROP_SESSION_EXPIRY_INTERVAL,
                                     quint32(m_options.sessionExpiryS));
    const int rc = mosquitto_connect_bind_v5(m_mosq, m_options.host.toUtf8().constData(),
                                             m_options.port, m_options.keepaliveS, nullptr, props);
    mosquitto_property_free_all(&props);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_nextAttemptMs = QDateTime::currentMSecsSinceEpoch() + m_backoffS * 1000;
        m_backoffS = std::min(m_backoffS * 2, 10);
        lost(QStringLiteral("cannot connect to %1:%2: %3")
                 .arg(m_options.host)
                 .arg(m_options.port)
                 .arg(errorText(rc)));
        return;
    }
    m_socketOpen = true;
    const int fd = mosquitto_socket(m_mosq);
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MqttClient::readSome);
    m_readNotifier->setEnabled(!m_paused);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MqttClient::pump);
    m_writeNotifier->setEnabled(false);
    pump(); // the CONNECT packet
}

void MqttClient::lost(const QString &reason)
{
    if (m_socketOpen) {
        // Possibly called from a notifier's own signal.
        for (QSocketNotifier *n : {m_readNotifier, m_writeNotifier}) {
            n->setEnabled(false);
            n->deleteLater();
        }
        m_readNotifier = m_writeNotifier = nullptr;
        m_socketOpen = false;
        // Closes the socket; what was queued for the old connection is dropped
        // by libmosquitto at the next connect.
        mosquitto_disconnect(m_mosq);
        if (m_nextAttemptMs <= QDateTime::currentMSecsSinceEpoch())
            m_nextAttemptMs = QDateTime::currentMSecsSinceEpoch() + m_backoffS * 1000;
    }
    const QString detail = m_refusal.isEmpty() ? reason : m_refusal;
    m_refusal.clear();
    const bool wasUp = m_connected;
    m_connected = false;
    if (m_stopping)
        return;
    if (wasUp || (!m_everUp && !m_reportedDown)) {
        m_reportedDown = true;
        emit connectionChanged(false, detail);
    }
}

void MqttClient::onConnect(mosquitto *, void *self, int rc, int, const void *)
{
    auto *client = static_cast<MqttClient *>(self);
    if (rc != 0) {
        // The broker closes the connection next; lost() then tells why.
        client->m_refusal = QStringLiteral("the broker refused the connection: %1")
                                .arg(QString::fromUtf8(mosquitto_reason_string(rc)));
        return;
    }
    for (const QString &topic : client->m_options.subscriptions)
        mosquitto_subscribe_v5(client->m_mosq, nullptr, topic.toUtf8().constData(), 1, 0, nullptr);
    client->m_connected = true;
    client->m_everUp = true;
    client->m_reportedDown = false;
    client->m_backoffS = 1;
    emit client->connectionChanged(
        true, QStringLiteral("%1:%2").arg(client->m_options.host).arg(client->m_options.port));
}

void MqttClient::onMessage(mosquitto *, void *self, const mosquitto_message *msg)
{
    // Handed on after libmosquitto returns: its calls must not nest.
    static_cast<MqttClient *>(self)->m_inbox.append(
        {QString::fromUtf8(msg->topic),
         QByteArray(static_cast<const char *>(msg->payload), msg->payloadlen)});
}

void MqttClient::readSome()
{
    if (m_reading)
        return; // called from a receiver of message(): the outer loop goes on
    m_reading = true;
    // Up to a bounded number of packets while bytes wait, then back to the loop.
    for (int i = 0; i < 2000 && m_socketOpen && !m_paused; ++i) {
        const int rc = mosquitto_loop_read(m_mosq, 1);
        const QList<std::pair<QString, QByteArray>> inbox = std::exchange(m_inbox, {});
        for (const auto &[topic, payload] : inbox)
            emit message(topic, payload);
        if (rc != MOSQ_ERR_SUCCESS) {
            m_reading = false;
            lost(QStringLiteral("connection lost: %1").arg(errorText(rc)));
            return;
        }
        int waiting = 0;
        if (!m_socketOpen || ioctl(mosquitto_socket(m_mosq), FIONREAD, &waiting) != 0 ||
            waiting == 0)
            break;
    }
    m_reading = false;
    pump();
}

void MqttClient::pump()
{
    if (!m_socketOpen)
        return;
    if (gateOpen()) {
        while (mosquitto_want_write(m_mosq)) {
            errno = 0;
            const int rc = mosquitto_loop_write(m_mosq, 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                lost(QStringLiteral("connection lost: %1").arg(errorText(rc)));
                return;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break; // the socket is full: the write notifier says when to go on
        }
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(gateOpen() && mosquitto_want_write(m_mosq));
}

void MqttClient::tick()
{
    if (!m_socketOpen) {
        if (m_started && QDateTime::currentMSecsSinceEpoch() >= m_nextAttemptMs)
            attempt();
        return;
    }
    const int rc = mosquitto_loop_misc(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(QStringLiteral("connection lost: %1").arg(errorText(rc)));
        return;
    }
    // TLS may hold decrypted bytes the socket no longer shows.
    if (!m_options.caFile.isEmpty())
        readSome();
    pump();
}

void MqttClient::setReadingPaused(bool paused)
{
    m_paused = paused;
    if (m_readNotifier)
        m_readNotifier->setEnabled(!paused);
    if (!paused && m_socketOpen)
        readSome();
}

bool MqttClient::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!m_socketOpen)
        return false;
    const int rc = mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(),
                                     int(payload.size()), payload.constData(), qos, retain);
    pump();
    return rc == MOSQ_ERR_SUCCESS;
}

} // namespace collect
