#pragma once

#include "mqtt/back_off.h"
#include "mqtt/credentials.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

struct mosquitto;
class QSocketNotifier;

namespace mqtt
{

// One MQTT connection over libmosquitto, driven by Qt's event loop, for the
// publisher and the collector alike. Nothing here blocks the event loop: the
// host name is resolved and the connection made on a short-lived thread of
// its own (getaddrinfo and connect may take long), after which socket
// notifiers (for writing only while the library has something to write) and
// a timer (keep-alive, the answer's deadline) drive it. A lost or failed
// connection is tried again after a back-off (1 s doubling to 10 s). Each
// attempt is a fresh library instance, so nothing of a lost connection is
// sent twice by the library; the owner decides what to send again.
//
// Writing can be gated: libmosquitto acknowledges a QoS 1 message it reads
// before the application sees it. The library only queues its packets here
// ("threaded" mode), and they are written while the owner's gate is open.
// A collector keeps the gate shut while read messages are not committed, so
// a broker keeping a persistent session sends them again if the collector
// dies first. A new attempt waits for the gate too.
class Client : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Disconnected, // not started, stopped, or waiting to try again
        Connecting,   // connection being made, CONNACK awaited
        Connected,
        Refused, // the broker or TLS said no (errorString() why); tried again later
    };
    Q_ENUM(State)
    enum class Error {
        NoError,
        SetupError,     // the library refused the options (CA file, will, ...)
        Unreachable,    // name not resolved, connection refused, no answer
        ConnectionLost, // a connection that was up is gone
        Refused,        // CONNACK refusal (user, password, not authorised)
        TlsError,       // certificate or host name not verified
        // The broker handed this client id to another connection (MQTT 5
        // "session taken over", or with detectTakeover two connections in a
        // row closed within 20 s of being made): another program uses the
        // same id. The next attempt waits takeOverWait() instead.
        TakenOver,
    };
    Q_ENUM(Error)
    enum class Protocol { V311, V5 };

    struct Options {
        QString host;
        int port = 1883;
        QString clientId;
        Credentials credentials;
        Protocol protocol = Protocol::V311;
        int keepAliveSeconds = 60;
        // Kept by the broker this long after the connection ends (MQTT 5).
        bool persistentSession = false;
        int sessionExpirySeconds = 0;
        int receiveMaximum = 0; // QoS 1 messages the broker may send unacknowledged; 0: default
        int sendMaximum = 32;   // own QoS 1 messages unacknowledged at once
        QString willTopic;      // retained, QoS 1; empty: no will
        QByteArray willPayload;
        QStringList subscriptions; // QoS 1, at each connection
        // A broker that does not say "session taken over" (mosquitto 2.0.11
        // does not) only closes the connection: short connections in a row
        // count as a takeover.
        bool detectTakeover = false;
    };
    using Gate = std::function<bool()>;

    explicit Client(Options options, QObject *parent = nullptr);
    ~Client() override;

    // Writes only while `gate` says so (see above). Before start().
    void setWriteGate(Gate gate) { m_gate = std::move(gate); }

    // Begins connecting; later attempts follow by themselves.
    void start();
    // Sends DISCONNECT (the broker then drops the will) once the gate is
    // open, writes what waits within the deadline, and closes; no further
    // attempts.
    void stop(QDeadlineTimer deadline = QDeadlineTimer(1000));

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }

    // Queues a message; its id (acknowledged() tells its PUBACK for QoS 1),
    // or 0 without a connection or when the library refused it.
    int publish(const QString &topic, const QByteArray &payload, int qos, bool retain);
    // Writes what waits (acknowledgements included) while the gate is open.
    void pump();
    // While paused nothing is read: the broker keeps the messages.
    void setReadingPaused(bool paused);

    // The wait after the `times`-th takeover: a minute doubling to an hour,
    // so that two programs under one id never flap.
    static std::chrono::seconds takeOverWait(int times);

    // Waits, handling events, until `done` or the deadline.
    static bool waitFor(const std::function<bool()> &done, QDeadlineTimer deadline);

signals:
    void stateChanged(mqtt::Client::State state);
    void errorOccurred(mqtt::Client::Error error, const QString &reason);
    void acknowledged(int messageId);
    void messageReceived(const QString &topic, const QByteArray &payload);

private:
    struct Attempt;
    struct Received {
        QString topic;
        QByteArray payload;
    };
    mosquitto *newInstance(QString *problem);
    void attempt();
    void attemptBegun(mosquitto *mosq, int rc, int error);
    void abandonAttempt();
    void readReady();
    void writeReady();
    void tick();
    void updateWriteNotifier();
    void afterLibraryCall(); // what the callbacks left, handed on
    void fail(Error error, const QString &reason);
    void closeInstance();
    void setState(State state);
    // Shut too while read messages wait to be handed on: their
    // acknowledgements may be queued already (TLS reads several at once).
    bool gateOpen() const { return m_inbox.isEmpty() && (!m_gate || m_gate()); }

    Options m_options;
    Gate m_gate;
    mosquitto *m_mosq = nullptr;
    std::shared_ptr<Attempt> m_attempt; // a connection being made on its thread
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    QTimer m_tick;
    QTimer m_retry;
    BackOff m_backOff;
    QDeadlineTimer m_answerDeadline; // CONNACK due
    State m_state = State::Disconnected;
    Error m_error = Error::NoError;
    QString m_errorString;
    quint64 m_generation = 0; // one more for each instance closed
    bool m_started = false;
    bool m_attemptWaitsForGate = false;
    bool m_paused = false;
    bool m_reading = false;
    // Left by the library's callbacks, handed on after its call returned.
    int m_connackCode = -1;
    int m_disconnectCode = -1; // a DISCONNECT from the broker (MQTT 5)
    QElapsedTimer m_connectedSince;
    int m_shortConnections = 0; // closed soon after being made, in a row
    int m_takeovers = 0;
    QList<int> m_acknowledged;
    QList<Received> m_inbox;
};

} // namespace mqtt
