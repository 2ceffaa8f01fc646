#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

struct mosquitto;
struct mqtt5__property;
class QSocketNotifier;

// An MQTT 3.1.1 client on libmosquitto, driven by Qt's event loop: the
// library's socket is watched with socket notifiers (for writing only while
// the library has something to write), a timer runs its keep-alive, and a
// lost or failed connection is tried again with back-off. Nothing here ever
// blocks the event loop: the host name is resolved and the connection begun
// on a short-lived thread of its own (getaddrinfo may take seconds), after
// which the event loop alone drives the connection. Each attempt is a fresh
// library instance, so nothing of a lost session is sent twice by the
// library; the caller decides what to send again.
class MqttClient : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString host;
        int port = 1883;
        QString clientId;
        QString user;
        QByteArray password; // only with a user
        QString caFile;      // set: TLS, certificate and host name verified
        int keepAliveSeconds = 60;
        QString willTopic; // retained, QoS 1
        QByteArray willPayload;
    };

    explicit MqttClient(Options options, QObject *parent = nullptr);
    ~MqttClient() override;

    // Begins connecting; later attempts follow by themselves.
    void start();
    bool isConnected() const { return m_connected; }
    // Hands a message to the library; its id (acknowledged() tells its
    // PUBACK for QoS 1), or 0 when there is no connection or it was refused.
    int publish(const QString &topic, const QByteArray &payload, int qos, bool retain);
    // Writes what waits, sends DISCONNECT (the broker then drops the last
    // will) and closes, within the deadline; no further attempts.
    void disconnectCleanly(QDeadlineTimer deadline);
    // Waits, handling events, until `done` or the deadline.
    static bool waitFor(const std::function<bool()> &done, QDeadlineTimer deadline);

    // Seconds before the next attempt after `failures` failed ones in a row.
    static int backOffSeconds(int failures);
    // Seconds before the next attempt after the `times`-th takeover.
    static int takeOverBackOffSeconds(int times);

signals:
    void connected();
    // A connection that was up is gone.
    void connectionLost(const QString &reason);
    // An attempt failed: the broker was not reached or did not answer.
    void unreachable(const QString &reason);
    // The broker refused: bad user or password, not authorised, or TLS
    // (certificate or host name not verified).
    void refused(const QString &reason);
    // The broker handed this client id to another connection (MQTT 5
    // "session taken over", or the connection closed by the broker soon after
    // it was made, twice in a row): another program publishes under
    // the same id.
    // The next attempt waits longer each time (takeOverBackOffSeconds).
    void takenOver();
    void acknowledged(int messageId);

private:
    struct Attempt;
    void attempt();
    void attemptBegun(mosquitto *mosq, int rc, int error);
    void readReady();
    void writeReady();
    void miscTick();
    void updateWriteNotifier();
    // Ends the connection (or attempt) after `rc` and plans the next one.
    void drop(int rc, const QString &reason = QString());
    void closeInstance();
    mosquitto *newInstance() const;

    static void onConnect(mosquitto *, void *self, int rc);
    static void onPublish(mosquitto *, void *self, int mid);
    static void onDisconnect(mosquitto *, void *self, int rc, const mqtt5__property *);

    Options m_options;
    mosquitto *m_mosq = nullptr;
    std::shared_ptr<Attempt> m_attempt; // a connection being begun on its thread
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    QTimer m_misc;
    QTimer m_retry;
    QDeadlineTimer m_answerDeadline; // CONNACK due
    quint64 m_generation = 0;        // one more for each instance closed
    bool m_connected = false;
    bool m_stopped = false;
    int m_failures = 0;
    QString m_refusal; // set by a refusing CONNACK
    bool m_takenOver = false;
    int m_takeovers = 0;
    QElapsedTimer m_connectedSince;
    int m_shortConnections = 0; // closed by the broker soon after connecting, in a row
};
