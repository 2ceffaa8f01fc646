/*
 * Keeps one MQTT connection to a broker going and reports its changes as Qt signals. start() leads
 * to attempt(), which begins the connect on a detached thread; attemptBegun() then takes the
 * instance over on the client's own thread and gives its socket to two notifiers and a timer. A
 * failure ends in drop(), which closes the instance and, unless the client is stopped, arms the
 * retry timer and emits the signal that fits the cause. The library's callbacks set fields and
 * queue the rest. closeInstance() raises m_generation, so queued work can tell that its instance
 * is gone.
 */
#include "mqtt_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{

constexpr int kMiscTickMs = 1000;
constexpr int kMaxBackOffSeconds = 10;
constexpr int kMaxInflight = 32;
// A connection the broker ends sooner than this counts as short. Two short ones in a row, of 5 and
// 3 seconds for example, are reported as a takeover.
constexpr qint64 kShortConnectionMs = 20000;
constexpr int kShortConnectionsForTakeover = 2;

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString reasonOf(int rc, int error)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(error));
    if (rc == MOSQ_ERR_EAI)
        return QStringLiteral("host name not resolved");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

// The thread that begins a connection and the client meet here: whoever
// comes second cleans up, so a client that is gone never receives a result
// and an instance never leaks.
struct MqttClient::Attempt {
    std::mutex mutex;
    // Set by the destructor under the lock; the thread then destroys the instance itself instead
    // of posting a result.
    bool abandoned = false;
    mosquitto *mosq = nullptr;
    // Set when the posted call begins to run: from then on attemptBegun() owns the instance, and
    // the destructor must not destroy it through this struct.
    bool delivered = false;
};

MqttClient::MqttClient(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    initLibrary();
    m_misc.setInterval(kMiscTickMs);
    connect(&m_misc, &QTimer::timeout, this, &MqttClient::miscTick);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttClient::attempt);
}

// Each stage of an attempt has one owner. While the thread is still connecting, it finds
// `abandoned` and destroys the instance; when the result is posted but has not run, the instance
// is destroyed here; once it was handed over, closeInstance() does it.
MqttClient::~MqttClient()
{
    m_stopped = true;
    if (m_attempt) {
        const std::lock_guard lock(m_attempt->mutex);
        m_attempt->abandoned = true;
        if (m_attempt->mosq && !m_attempt->delivered)
            mosquitto_destroy(m_attempt->mosq);
    }
    closeInstance();
}

// The first takeover waits 60 s, the second 120 s, the sixth 1920 s; the seventh would give 3840 s
// and is cut to 3600 s. The clamp keeps the shift between 0 and 6 for whatever count comes in.
int MqttClient::takeOverBackOffSeconds(int times)
{
    // A minute, doubling to an hour: two monitors under one id never flap.
    return std::min(3600, 60 << std::clamp(times - 1, 0, 6));
}

// Gives 1, 2, 4 and 8 seconds for one to four failures, then stays at 10. The inner limit keeps
// the shift small however long the broker is away.
int MqttClient::backOffSeconds(int failures)
{
    if (failures <= 0)
        return 0;
    return std::min(kMaxBackOffSeconds, 1 << std::min(failures - 1, 8));
}

void MqttClient::start()
{
    m_stopped = false;
    attempt();
}

// Returns an instance the caller must destroy, or null. The client's address goes in as user data,
// which the static callbacks cast back to reach the client; they change it, hence the const_cast
// in a const method.
mosquitto *MqttClient::newInstance() const
{
    mosquitto *mosq = mosquitto_new(m_options.clientId.toUtf8().constData(), true,
                                    const_cast<MqttClient *>(this));
    if (!mosq)
        return nullptr;
    // MQTT 5: the broker says why it closes a connection (a takeover).
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_disconnect_v5_callback_set(mosq, &MqttClient::onDisconnect);
    mosquitto_max_inflight_messages_set(mosq, kMaxInflight);
    mosquitto_connect_callback_set(mosq, &MqttClient::onConnect);
    mosquitto_publish_callback_set(mosq, &MqttClient::onPublish);
    // A null password sends the user name alone, while an empty but non-null one is sent as an
    // empty password.
    if (!m_options.user.isEmpty())
        mosquitto_username_pw_set(mosq, m_options.user.toUtf8().constData(),
                                  m_options.password.isNull() ? nullptr
                                                              : m_options.password.constData());
    // The will travels in the CONNECT packet, so it has to be set before the connection begins.
    if (!m_options.willTopic.isEmpty()) {
        const QByteArray topic = m_options.willTopic.toUtf8();
        mosquitto_will_set(mosq, topic.constData(), int(m_options.willPayload.size()),
                           m_options.willPayload.constData(), 1, true);
    }
    if (!m_options.caFile.isEmpty()) {
        mosquitto_tls_set(mosq, QFile::encodeName(m_options.caFile).constData(), nullptr, nullptr,
                          nullptr, nullptr);
        mosquitto_tls_opts_set(mosq, 1 /* SSL_VERIFY_PEER */, nullptr, nullptr);
        mosquitto_tls_insecure_set(mosq, false); // the host name is checked too
    }
    return mosq;
}

// Does nothing while stopped, connected or connecting, so start() and the retry timer can both
// call it without making a second instance.
void MqttClient::attempt()
{
    if (m_stopped || m_mosq || m_attempt)
        return;
    mosquitto *mosq = newInstance();
    if (!mosq) {
        drop(MOSQ_ERR_NOMEM);
        return;
    }
    // A refusal belongs to one attempt. Left in place, it would make drop() report a later network
    // failure as refused().
    m_refusal.clear();
    auto shared = std::make_shared<Attempt>();
    m_attempt = shared;
    const QByteArray host = m_options.host.toUtf8();
    const int port = m_options.port;
    const int keepAlive = m_options.keepAliveSeconds;
    MqttClient *self = this;
    std::thread([shared, mosq, host, port, keepAlive, self] {
        // Resolves the name and begins a non-blocking connect.
        const int rc = mosquitto_connect_async(mosq, host.constData(), port, keepAlive);
        // errno is kept per thread, so it is read here, straight after the call, and carried along
        // with the result; attemptBegun() runs on another thread.
        const int error = errno;
        const std::lock_guard lock(shared->mutex);
        if (shared->abandoned) {
            mosquitto_destroy(mosq);
            return;
        }
        shared->mosq = mosq;
        // The client waits for this lock before it goes away, so the call is
        // posted to a live object; one deleted before the call runs drops it
        // (and destroys the instance itself).
        QMetaObject::invokeMethod(
            self,
            [self, shared, rc, error] {
                {
                    const std::lock_guard inner(shared->mutex);
                    shared->delivered = true;
                }
                self->attemptBegun(shared->mosq, rc, error);
            },
            Qt::QueuedConnection);
    }).detach();
}

// Runs on the client's thread. If disconnectCleanly() came while the connect was under way, the
// finished instance is no longer wanted and is destroyed here.
void MqttClient::attemptBegun(mosquitto *mosq, int rc, int error)
{
    m_attempt.reset();
    if (m_stopped) {
        mosquitto_destroy(mosq);
        return;
    }
    // Stored before rc is looked at, so that on failure drop() destroys it through
    // closeInstance().
    m_mosq = mosq;
    if (rc != MOSQ_ERR_SUCCESS) {
        drop(rc, reasonOf(rc, error));
        return;
    }
    const int fd = mosquitto_socket(m_mosq);
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_read, &QSocketNotifier::activated, this, &MqttClient::readReady);
    connect(m_write, &QSocketNotifier::activated, this, &MqttClient::writeReady);
    // Covers the time until CONNACK: a keep-alive of 5 s still allows 10 s, one of 60 s allows 60
    // s. miscTick() looks at it once a second.
    m_answerDeadline.setRemainingTime(std::max(10, m_options.keepAliveSeconds) * 1000);
    m_misc.start();
    updateWriteNotifier();
}

void MqttClient::readReady()
{
    if (!m_mosq)
        return;
    const int rc = mosquitto_loop_read(m_mosq, 1);
    if (rc != MOSQ_ERR_SUCCESS)
        drop(rc);
    else
        updateWriteNotifier();
}

void MqttClient::writeReady()
{
    if (!m_mosq)
        return;
    const int rc = mosquitto_loop_write(m_mosq, 1);
    if (rc != MOSQ_ERR_SUCCESS)
        drop(rc);
    else
        updateWriteNotifier();
}

void MqttClient::miscTick()
{
    if (!m_mosq)
        return;
    if (!m_connected && m_answerDeadline.hasExpired()) {
        drop(MOSQ_ERR_CONN_LOST, QStringLiteral("no answer from the broker"));
        return;
    }
    const int rc = mosquitto_loop_misc(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS)
        drop(rc);
    else
        updateWriteNotifier();
}

// A socket with room in its buffer is writable nearly all the time, so a write notifier left
// enabled would fire without pause. This is called after each library call that may leave output
// behind or finish sending it.
void MqttClient::updateWriteNotifier()
{
    if (m_mosq && m_write)
        m_write->setEnabled(mosquitto_want_write(m_mosq));
}

// Can be called with nothing open. The notifiers go first, because mosquitto_destroy() closes the
// socket they watch.
void MqttClient::closeInstance()
{
    ++m_generation;
    m_misc.stop();
    delete m_read;
    delete m_write;
    m_read = nullptr;
    m_write = nullptr;
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

// Tells a refused, a lost and a never made connection apart by the state before the close, so
// m_connected is saved before it is cleared. When the client is stopped, it only closes: no retry
// and no signal.
void MqttClient::drop(int rc, const QString &given)
{
    const bool wasConnected = m_connected;
    m_connected = false;
    closeInstance();
    QString reason = given.isEmpty() ? reasonOf(rc, errno) : given;
    const bool refusal = !m_refusal.isEmpty() || rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_AUTH;
    if (!m_refusal.isEmpty())
        reason = m_refusal;
    else if (rc == MOSQ_ERR_TLS)
        reason = QStringLiteral("TLS handshake failed (certificate or host name not verified)");
    if (m_stopped)
        return;
    // Losing a working connection starts the count afresh, so the first retry comes after 1 s;
    // failed attempts in a row make the wait grow.
    m_failures = wasConnected ? 1 : m_failures + 1;
    // A broker that does not say "session taken over" (mosquitto 2.0.11
    // does not) only closes the connection: a connection it closes within
    // seconds, again and again while every new attempt is accepted at once,
    // is another client taking this id in turn.
    if (wasConnected) {
        const bool closedByBroker =
            rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_NO_CONN;
        // Only connections that were up are counted here; a failed attempt leaves the count alone,
        // and one that lasted 20 s or longer sets it back to 0.
        if (closedByBroker && m_connectedSince.isValid() &&
            m_connectedSince.elapsed() < kShortConnectionMs)
            ++m_shortConnections;
        else
            m_shortConnections = 0;
        if (m_shortConnections >= kShortConnectionsForTakeover)
            m_takenOver = true;
    }
    // A takeover goes before the other outcomes and has its own, longer wait. The flag is used up
    // here, while m_takeovers goes on counting.
    if (m_takenOver) {
        m_takenOver = false;
        m_retry.start(takeOverBackOffSeconds(++m_takeovers) * 1000);
        emit takenOver();
        return;
    }
    m_retry.start(backOffSeconds(m_failures) * 1000);
    if (refusal)
        emit refused(reason);
    else if (wasConnected)
        emit connectionLost(reason);
    else
        emit unreachable(reason);
}

int MqttClient::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!m_mosq || !m_connected)
        return 0;
    int mid = 0;
    const int rc = mosquitto_publish(m_mosq, &mid, topic.toUtf8().constData(), int(payload.size()),
                                     payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        // A write that failed at once is a lost connection; the next event
        // loop turn ends it (never inside a caller's call).
        if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO)
            QMetaObject::invokeMethod(
                this, [this, rc] { drop(rc); }, Qt::QueuedConnection);
        return 0;
    }
    updateWriteNotifier();
    return mid;
}

// m_stopped is set first, so a drop() during the wait plans no new attempt. The wait handles
// events, because writeReady() is what sends the DISCONNECT; it also ends when drop() has closed
// the instance meanwhile.
void MqttClient::disconnectCleanly(QDeadlineTimer deadline)
{
    m_stopped = true;
    m_retry.stop();
    if (m_mosq && m_connected) {
        mosquitto_disconnect(m_mosq);
        updateWriteNotifier();
        waitFor([this] { return !m_mosq || !mosquitto_want_write(m_mosq); }, deadline);
    }
    m_connected = false;
    closeInstance();
}

// Runs a nested event loop and asks `done` every 10 ms, so other slots, and whatever they change,
// can run before it returns. The last call to `done` decides the result, even when the deadline
// has passed.
bool MqttClient::waitFor(const std::function<bool()> &done, QDeadlineTimer deadline)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

void MqttClient::onConnect(mosquitto *, void *self, int rc)
{
    auto *client = static_cast<MqttClient *>(self);
    // Only the text is kept here; drop() prefers it over the error code when the refused
    // connection ends.
    if (rc != 0) {
        client->m_refusal = QString::fromUtf8(mosquitto_reason_string(rc));
        return;
    }
    client->m_connected = true;
    client->m_failures = 0;
    client->m_connectedSince.start();
    // Out of the library's call: the receivers publish. Nothing of an
    // instance that is gone by then counts.
    const quint64 generation = client->m_generation;
    QMetaObject::invokeMethod(
        client,
        [client, generation] {
            if (client->m_connected && client->m_generation == generation)
                emit client->connected();
        },
        Qt::QueuedConnection);
}

void MqttClient::onDisconnect(mosquitto *, void *self, int rc, const mqtt5__property *)
{
    if (rc != MQTT_RC_SESSION_TAKEN_OVER)
        return;
    auto *client = static_cast<MqttClient *>(self);
    // The flag covers both orders of events. If the library's loop call reports the close first,
    // drop() uses the flag and raises the generation, and the queued call does nothing; otherwise
    // the queued call does the drop. Either way the takeover is counted once.
    client->m_takenOver = true;
    const quint64 generation = client->m_generation;
    QMetaObject::invokeMethod(
        client,
        [client, generation] {
            if (client->m_generation == generation)
                client->drop(MOSQ_ERR_CONN_LOST, QStringLiteral("session taken over"));
        },
        Qt::QueuedConnection);
}

void MqttClient::onPublish(mosquitto *, void *self, int mid)
{
    auto *client = static_cast<MqttClient *>(self);
    // A message id of a lost instance may be reused by the next one.
    const quint64 generation = client->m_generation;
    QMetaObject::invokeMethod(
        client,
        [client, mid, generation] {
            if (client->m_generation == generation)
                emit client->acknowledged(mid);
        },
        Qt::QueuedConnection);
}
