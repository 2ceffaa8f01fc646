#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

struct mosquitto;
struct mosquitto_message;
class QSocketNotifier;

namespace collect
{

// One MQTT v5 connection through libmosquitto, driven by Qt's event loop:
// socket notifiers for reading and writing, a timer for keep-alive and
// reconnection (1 s doubling to 10 s after a failure).
//
// The connection writes to the broker only when the owner's gate allows it.
// libmosquitto 2.0 sends the acknowledgement of a QoS 1 message as soon as
// it has read it, before the application sees it; in its "threaded" mode it
// only queues outgoing packets, and this class writes that queue when the
// gate is open. A collector keeps the gate shut while read messages are not
// yet committed, so the broker (persistent session) redelivers them all if
// the collector dies first. Reconnecting also waits for the gate.
class MqttClient : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString host;
        int port = 1883;
        QString clientId;
        bool persistentSession = false; // clean start off, session kept sessionExpiryS
        int sessionExpiryS = 0;
        int keepaliveS = 30;
        int receiveMaximum = 65535; // QoS 1 messages the broker may have unacknowledged
        QString caFile;
        QString user;
        QString password;
        QStringList subscriptions; // QoS 1
    };
    using Gate = std::function<bool()>;

    explicit MqttClient(Options options, Gate gate = {}, QObject *parent = nullptr);
    ~MqttClient() override;

    // Connects now and again whenever the connection is lost.
    void start();
    // Sends the disconnect (once the gate opens) and stays away.
    void stop();
    bool isConnected() const { return m_connected; }
    // Queues a message; it goes out with the next write.
    bool publish(const QString &topic, const QByteArray &payload, int qos, bool retain);
    // Reading stops while paused: the broker keeps the messages.
    void setReadingPaused(bool paused);
    // Writes what waits (acknowledgements included) if the gate is open.
    void pump();

signals:
    void message(const QString &topic, const QByteArray &payload);
    // Once each way: up after a connection acknowledged by the broker, down
    // with the reason when it is lost (or the first attempts fail).
    void connectionChanged(bool up, const QString &detail);

private:
    static void onConnect(mosquitto *, void *self, int rc, int flags, const void *props);
    static void onMessage(mosquitto *, void *self, const mosquitto_message *msg);
    void attempt();
    void readSome();
    void lost(const QString &reason);
    void tick();
    bool gateOpen() const { return !m_gate || m_gate(); }

    Options m_options;
    Gate m_gate;
    mosquitto *m_mosq = nullptr;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer m_misc;
    bool m_started = false;
    bool m_stopping = false;
    bool m_socketOpen = false;
    bool m_connected = false;
    bool m_reportedDown = false;
    bool m_everUp = false;
    bool m_paused = false;
    int m_backoffS = 1;
    qint64 m_nextAttemptMs = 0;
    QString m_refusal;
    QList<std::pair<QString, QByteArray>> m_inbox; // read, not yet handed on
    bool m_reading = false;
};

} // namespace collect
