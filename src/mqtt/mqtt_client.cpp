/*
 * Runs one MQTT connection on the Qt event loop over libmosquitto. attempt() builds an instance
 * and leaves the blocking connect to a detached thread; the result comes back queued to
 * attemptBegun(), after which socket notifiers and a tick drive readReady() and pump(). The
 * library's callbacks merely store what they are told, and afterLibraryCall() turns it into state
 * changes and signals. Failures go to fail(), which closes the instance and, while the client is
 * started, sets the time of the next attempt. A receiver of a signal may close the connection, so
 * m_generation is compared after emitting.
 */
#include "mqtt/mqtt_client.h"

#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>

namespace mqtt
{

namespace
{

using namespace std::chrono_literals;

constexpr int kTickMs = 1000;
constexpr int kTlsTickMs = 250; // TLS may hold decrypted bytes the socket no longer shows
constexpr int kMaxPacketsPerRead = 2000;
// A connection lost sooner than this counts as short. Two short ones in a row are taken for
// another client using the same id, since a broker drops the older of two such clients.
constexpr qint64 kShortConnectionMs = 20000;
constexpr int kShortConnectionsForTakeover = 2;

void initLibrary()
{
    // The library has to be initialised before its other calls; the flag lets several clients
    // share one initialisation.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// `error` is the errno of the failed call and counts only with MOSQ_ERR_ERRNO; later calls may
// overwrite errno, so callers take it right after the failure.
QString reasonOf(int rc, int error)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(error));
    if (rc == MOSQ_ERR_EAI)
        return QStringLiteral("host name not resolved");
    if (rc == MOSQ_ERR_TLS)
        return QStringLiteral("TLS handshake failed (certificate or host name not verified)");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

// The thread that makes a connection and the client meet here: whoever
// comes second cleans up, so a client that is gone (or gave up on this
// attempt) never receives its result and an instance never leaks.
struct Client::Attempt {
    std::mutex mutex;
    bool abandoned = false;
    // Set once the client has taken the instance over; from then on abandonAttempt() must not
    // destroy it.
    bool delivered = false;
    mosquitto *mosq = nullptr; // set once the thread is done
};

Client::Client(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_backOff(1s, 10s)
{
    initLibrary();
    m_tick.setInterval(m_options.credentials.caFile.isEmpty() ? kTickMs : kTlsTickMs);
    connect(&m_tick, &QTimer::timeout, this, &Client::tick);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Client::attempt);
}

Client::~Client()
{
    // No signal goes out from here: neither call below touches the state. abandonAttempt() waits
    // for the attempt's lock, so the thread cannot be posting to this object while it goes away.
    m_started = false;
    abandonAttempt();
    closeInstance();
}

void Client::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so that a receiver asking for the state gets the new one.
    m_state = state;
    emit stateChanged(state);
}

// Returns an instance the caller owns, or null with the reason. `problem` must come in empty:
// check() keeps the first failure and takes a text already there for one.
mosquitto *Client::newInstance(QString *problem)
{
    const bool v5 = m_options.protocol == Protocol::V5;
    // The library asks for a clean session, the opposite of a persistent one. `this` comes back to
    // the callbacks below as `self`.
    mosquitto *mosq =
        mosquitto_new(m_options.clientId.toUtf8().constData(), !m_options.persistentSession, this);
    if (!mosq) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    auto check = [&](int rc, const QString &what) {
        if (rc != MOSQ_ERR_SUCCESS && problem->isEmpty())
            *problem = what + QStringLiteral(": ") + reasonOf(rc, errno);
    };
    check(mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION,
                               v5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311),
          QStringLiteral("protocol"));
    if (m_options.receiveMaximum > 0)
        check(mosquitto_int_option(mosq, MOSQ_OPT_RECEIVE_MAXIMUM, m_options.receiveMaximum),
              QStringLiteral("receive maximum"));
    check(mosquitto_int_option(mosq, MOSQ_OPT_SEND_MAXIMUM, m_options.sendMaximum),
          QStringLiteral("send maximum"));
    // Packets are only queued by the library; pump() writes them.
    check(mosquitto_threaded_set(mosq, true), QStringLiteral("threaded mode"));
    // The callbacks run inside a library call. Emitting a signal there could let a receiver
    // destroy the instance the library is still working on, so they just store, and
    // afterLibraryCall() acts once the call has returned.
    mosquitto_connect_v5_callback_set(
        mosq, [](mosquitto *, void *self, int rc, int, const mosquitto_property *) {
            static_cast<Client *>(self)->m_connackCode = rc;
        });
    mosquitto_disconnect_v5_callback_set(
        mosq, [](mosquitto *, void *self, int rc, const mosquitto_property *) {
            static_cast<Client *>(self)->m_disconnectCode = rc;
        });
    mosquitto_publish_callback_set(mosq, [](mosquitto *, void *self, int mid) {
        static_cast<Client *>(self)->m_acknowledged.append(mid);
    });
    mosquitto_message_callback_set(mosq, [](mosquitto *, void *self, const mosquitto_message *m) {
        // Topic and payload are copied, because the library frees the message when the callback
        // returns.
        static_cast<Client *>(self)->m_inbox.append(
            {QString::fromUtf8(m->topic),
             QByteArray(static_cast<const char *>(m->payload), m->payloadlen)});
    });
    const Credentials &c = m_options.credentials;
    // A null password sends the user name alone; an empty one that is not null is sent as an empty
    // password.
    if (!c.user.isEmpty())
        check(mosquitto_username_pw_set(mosq, c.user.toUtf8().constData(),
                                        c.password.isNull() ? nullptr : c.password.constData()),
              QStringLiteral("user"));
    if (!m_options.willTopic.isEmpty()) {
        const QByteArray topic = m_options.willTopic.toUtf8();
        // Set before connecting, because the will travels in the CONNECT packet. It goes out with
        // QoS 1 and retained, so a subscriber that comes later sees it too.
        check(mosquitto_will_set(mosq, topic.constData(), int(m_options.willPayload.size()),
                                 m_options.willPayload.constData(), 1, true),
              QStringLiteral("last will"));
    }
    if (!c.caFile.isEmpty()) {
        // The library opens the CA file here: one it cannot read is an error,
        // and no connection is made without TLS.
        check(mosquitto_tls_set(mosq, QFile::encodeName(c.caFile).constData(), nullptr, nullptr,
                                nullptr, nullptr),
              QStringLiteral("CA file %1").arg(c.caFile));
        check(mosquitto_tls_opts_set(mosq, 1 /* SSL_VERIFY_PEER */, nullptr, nullptr),
              QStringLiteral("TLS options"));
        check(mosquitto_tls_insecure_set(mosq, false), QStringLiteral("TLS host name check"));
    }
    // One refused option is enough to give the instance up; nothing else holds it yet, so it is
    // destroyed here.
    if (!problem->isEmpty()) {
        mosquitto_destroy(mosq);
        return nullptr;
    }
    return mosq;
}

void Client::start()
{
    m_started = true;
    attempt();
}

void Client::attempt()
{
    // One instance and one attempt at a time: start(), the retry timer and pump() can all lead
    // here.
    if (!m_started || m_mosq || m_attempt)
        return;
    if (!gateOpen()) {
        // The next pump() that finds the gate open makes the attempt; the tick does not run
        // between connections, so it cannot do so.
        m_attemptWaitsForGate = true;
        return;
    }
    m_attemptWaitsForGate = false;
    QString problem;
    mosquitto *mosq = newInstance(&problem);
    if (!mosq) {
        fail(Error::SetupError, problem);
        return;
    }
    setState(State::Connecting);
    auto shared = std::make_shared<Attempt>();
    m_attempt = shared;
    const QByteArray host = m_options.host.toUtf8();
    const int port = m_options.port;
    const int keepAlive = m_options.keepAliveSeconds;
    // -1 leaves the property out: it exists in MQTT 5 alone and matters only for a session that is
    // kept.
    const int sessionExpiry = m_options.protocol == Protocol::V5 && m_options.persistentSession
                                  ? m_options.sessionExpirySeconds
                                  : -1;
    Client *self = this;
    // Resolving a name can block for long, hence the thread. It works on copies of the options, as
    // the client may be gone before it ends, and uses `self` only under the lock after seeing that
    // the attempt is not abandoned.
    std::thread([shared, mosq, host, port, keepAlive, sessionExpiry, self] {
        // Resolves the name and connects; the CONNECT packet is only queued.
        mosquitto_property *properties = nullptr;
        if (sessionExpiry >= 0)
            mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL,
                                         quint32(sessionExpiry));
        const int rc =
            mosquitto_connect_bind_v5(mosq, host.constData(), port, keepAlive, nullptr, properties);
        // errno belongs to this thread and the next call may change it, so it is read here and
        // carried along.
        const int error = errno;
        mosquitto_property_free_all(&properties);
        const std::lock_guard lock(shared->mutex);
        if (shared->abandoned) {
            mosquitto_destroy(mosq);
            return;
        }
        shared->mosq = mosq;
        // The client takes this lock before it gives the attempt up, so the
        // call is posted to a live object; one deleted before the call runs
        // drops it (and destroys the instance itself).
        QMetaObject::invokeMethod(
            self,
            [self, shared, rc, error] {
                {
                    // An abandoned attempt has had its instance destroyed by abandonAttempt(), so
                    // nothing is left to do.
                    const std::lock_guard inner(shared->mutex);
                    if (shared->abandoned)
                        return;
                    shared->delivered = true;
                }
                self->attemptBegun(shared->mosq, rc, error);
            },
            Qt::QueuedConnection);
    }).detach();
    // The whole attempt, the thread's part included, has this long.
    m_answerDeadline.setRemainingTime(std::max(10, m_options.keepAliveSeconds) * 1000);
    // Started before there is an instance, because tick() is what notices the deadline. A
    // keep-alive of 5 s gives the attempt 10 s, one of 60 s gives it 60 s.
    m_tick.start();
}

// Gives up an attempt whose result has not arrived. If the thread is still connecting, it finds
// the flag and destroys the instance itself; if it has finished but its call has not run, the
// instance is destroyed here.
void Client::abandonAttempt()
{
    if (!m_attempt)
        return;
    {
        const std::lock_guard lock(m_attempt->mutex);
        m_attempt->abandoned = true;
        if (m_attempt->mosq && !m_attempt->delivered)
            mosquitto_destroy(m_attempt->mosq);
    }
    m_attempt.reset();
}

void Client::attemptBegun(mosquitto *mosq, int rc, int error)
{
    m_attempt.reset();
    // Taken over even when connecting failed: fail() then destroys it through closeInstance().
    m_mosq = mosq;
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(rc == MOSQ_ERR_TLS ? Error::TlsError : Error::Unreachable, reasonOf(rc, error));
        return;
    }
    const int fd = mosquitto_socket(m_mosq);
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_read, &QSocketNotifier::activated, this, &Client::readReady);
    connect(m_write, &QSocketNotifier::activated, this, &Client::writeReady);
    // A pause may have been set before this connection existed and holds for it too.
    m_read->setEnabled(!m_paused);
    pump(); // the CONNECT packet
}

void Client::readReady()
{
    if (m_reading || !m_mosq || m_attempt)
        return; // called again from a receiver of a signal below: the outer loop goes on
    m_reading = true;
    // closeInstance() raises the number. If it differs after the signals below, m_mosq is null or
    // another instance, and this loop must not touch it.
    const quint64 generation = m_generation;
    // Packets while bytes wait, a bounded number, then back to the event loop.
    for (int i = 0; i < kMaxPacketsPerRead && !m_paused; ++i) {
        const int rc = mosquitto_loop_read(m_mosq, 1);
        const int error = errno;
        // Asked before afterLibraryCall(), which empties the inbox.
        const bool delivered = !m_inbox.isEmpty();
        afterLibraryCall();
        if (generation != m_generation) {
            m_reading = false;
            return;
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            m_reading = false;
            // A TLS handshake that fails shows as a protocol error.
            const bool tls =
                rc == MOSQ_ERR_TLS || (m_state == State::Connecting && rc == MOSQ_ERR_ERRNO &&
                                       error == EPROTO && !m_options.credentials.caFile.isEmpty());
            fail(tls                           ? Error::TlsError
                 : m_state == State::Connected ? Error::ConnectionLost
                                               : Error::Unreachable,
                 tls ? reasonOf(MOSQ_ERR_TLS, error) : reasonOf(rc, error));
            return;
        }
        // After a message the next read finds out by itself whether more
        // waits (a message stream costs no extra call a packet); after
        // anything else, or nothing, ask the socket.
        int waiting = 0;
        if (!delivered &&
            (ioctl(mosquitto_socket(m_mosq), FIONREAD, &waiting) != 0 || waiting == 0))
            break;
    }
    m_reading = false;
    // Reading may have queued replies, such as the acknowledgements of QoS 1 messages; they go out
    // here.
    pump();
}

void Client::writeReady()
{
    pump();
}

// Acts on what the callbacks stored, in a fixed order: the broker's goodbye, its answer to
// CONNECT, messages, acknowledgements. Each item is taken out before its signal, so a nested call
// does not handle it twice.
void Client::afterLibraryCall()
{
    const quint64 generation = m_generation;
    // -1 means nothing was reported and 0 a normal disconnect; reasons given by the broker lie
    // above.
    if (m_disconnectCode > 0 && m_state == State::Connected) {
        // The broker said why it closes the connection.
        const int code = std::exchange(m_disconnectCode, -1);
        fail(code == MQTT_RC_SESSION_TAKEN_OVER ? Error::TakenOver : Error::ConnectionLost,
             QString::fromUtf8(mosquitto_reason_string(code)));
        return;
    }
    if (m_connackCode >= 0) {
        const int code = std::exchange(m_connackCode, -1);
        if (code != 0) {
            fail(Error::Refused, QString::fromUtf8(m_options.protocol == Protocol::V5
                                                       ? mosquitto_reason_string(code)
                                                       : mosquitto_connack_string(code)));
            return;
        }
        // Repeated at each connection, because a broker that kept no session has forgotten the
        // subscriptions.
        for (const QString &topic : std::as_const(m_options.subscriptions))
            mosquitto_subscribe(m_mosq, nullptr, topic.toUtf8().constData(), 1);
        m_backOff.reset();
        m_error = Error::NoError;
        m_errorString.clear();
        m_connectedSince.start();
        // Last, so that a receiver finds the old error cleared and can publish straight away.
        setState(State::Connected);
        if (generation != m_generation)
            return;
    }
    while (!m_inbox.isEmpty()) {
        const Received m = m_inbox.takeFirst();
        emit messageReceived(m.topic, m.payload);
        if (generation != m_generation)
            return;
    }
    while (!m_acknowledged.isEmpty()) {
        emit acknowledged(m_acknowledged.takeFirst());
        if (generation != m_generation)
            return;
    }
}

void Client::tick()
{
    // Covers both a connect still running in the thread and a broker that accepts the socket but
    // does not answer CONNECT.
    if (m_state == State::Connecting && m_answerDeadline.hasExpired()) {
        fail(Error::Unreachable, QStringLiteral("no answer from the broker"));
        return;
    }
    if (!m_mosq)
        return;
    // Sends the keep-alive pings and notices when their answer fails to come.
    const int rc = mosquitto_loop_misc(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        fail(Error::ConnectionLost, reasonOf(rc, errno));
        return;
    }
    const quint64 generation = m_generation;
    afterLibraryCall();
    if (generation != m_generation)
        return;
    // With TLS, bytes may already be decrypted inside the library, where the socket notifier
    // cannot see them, so a read is tried at each tick. readReady() ends in pump() as well.
    if (!m_options.credentials.caFile.isEmpty())
        readReady();
    else
        pump();
}

// Writes what the library has queued while the gate is open. Without an instance it makes the
// attempt that was waiting for the gate.
void Client::pump()
{
    if (!m_mosq) {
        if (m_attemptWaitsForGate && gateOpen())
            attempt();
        return;
    }
    if (gateOpen()) {
        while (m_mosq && mosquitto_want_write(m_mosq)) {
            // A full socket is reported as success with EAGAIN left in errno. Clearing it first
            // keeps an older value from ending the loop early; without the check below the loop
            // would spin until the socket drained.
            errno = 0;
            const int rc = mosquitto_loop_write(m_mosq, 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                // Once stop() has begun, a failed write is no longer news: stop() closes the
                // instance itself.
                if (m_started)
                    fail(m_state == State::Connected ? Error::ConnectionLost : Error::Unreachable,
                         reasonOf(rc, errno));
                return;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break; // the socket is full: the write notifier says when to go on
        }
    }
    updateWriteNotifier();
}

void Client::updateWriteNotifier()
{
    // A socket is writable nearly all the time, so a notifier left on with nothing to send, or
    // with the gate shut, would keep the event loop busy.
    if (m_mosq && m_write)
        m_write->setEnabled(gateOpen() && mosquitto_want_write(m_mosq));
}

void Client::setReadingPaused(bool paused)
{
    m_paused = paused;
    if (m_read)
        m_read->setEnabled(!paused);
    // Reads at once rather than waiting for the notifier, which does not fire for bytes TLS has
    // already decrypted. Inside a running readReady() this returns immediately and the outer loop
    // goes on.
    if (!paused && m_mosq)
        readReady();
}

void Client::closeInstance()
{
    // Tells callers further up the stack, and calls still queued, that their connection is gone.
    ++m_generation;
    m_tick.stop();
    // Possibly called from a notifier's own signal.
    for (QSocketNotifier *n : {m_read, m_write}) {
        if (n) {
            // Switched off before the instance is destroyed, as that closes the socket the
            // notifier watches.
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    m_read = nullptr;
    m_write = nullptr;
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    m_connackCode = -1;
    m_disconnectCode = -1;
    m_inbox.clear();
    m_acknowledged.clear();
}

// Ends the connection or attempt and plans the next one. The retry timer starts before the signals
// go out, so a receiver that calls stop() also stops the timer.
void Client::fail(Error error, const QString &reason)
{
    const bool wasConnected = m_state == State::Connected;
    abandonAttempt();
    closeInstance();
    if (!m_started) {
        setState(State::Disconnected);
        return;
    }
    // A takeover without a stated reason is inferred: the first short connection counts 1 and gets
    // the usual wait, the second makes it 2 and is treated as a takeover. One that lasted 20 s or
    // more sets the count back to 0.
    if (wasConnected && m_options.detectTakeover && error == Error::ConnectionLost) {
        if (m_connectedSince.isValid() && m_connectedSince.elapsed() < kShortConnectionMs)
            ++m_shortConnections;
        else
            m_shortConnections = 0;
        if (m_shortConnections >= kShortConnectionsForTakeover)
            error = Error::TakenOver;
    }
    if (error == Error::TakenOver) {
        m_shortConnections = 0;
        m_backOff.reset();
        // Waits far longer than after a plain failure, or two clients with one id would keep
        // throwing each other out.
        m_retry.start(takeOverWait(++m_takeovers));
    } else {
        if (wasConnected)
            m_backOff.reset(); // a connection that was up: the first wait again
        // Failed attempts in a row wait 1, 2, 4, 8 and then 10 s each.
        m_retry.start(m_backOff.failed());
    }
    m_error = error;
    m_errorString = reason;
    const bool refused =
        error == Error::Refused || error == Error::TlsError || error == Error::SetupError;
    setState(refused ? State::Refused : State::Disconnected);
    emit errorOccurred(error, reason);
}

std::chrono::seconds Client::takeOverWait(int times)
{
    // 60 s, 120 s, 240 s and so on; the seventh would be 60 << 6 = 3840 s and is cut to 3600. The
    // clamp keeps the shift between 0 and 6 for any count.
    return std::chrono::seconds(std::min(3600, 60 << std::clamp(times - 1, 0, 6)));
}

// Returns the id that acknowledged() will carry later, or 0 when the message was not taken.
// Nothing is kept for a later connection in that case, so the caller has to offer the message
// again.
int Client::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!m_mosq || m_state != State::Connected)
        return 0;
    int mid = 0;
    const int rc = mosquitto_publish(m_mosq, &mid, topic.toUtf8().constData(), int(payload.size()),
                                     payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        // A connection that failed under the call ends on the next event loop
        // turn, never inside the caller's call.
        if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO) {
            const quint64 generation = m_generation;
            const QString reason = reasonOf(rc, errno);
            QMetaObject::invokeMethod(
                this,
                [this, generation, reason] {
                    // By the time this runs the connection may have been closed and replaced; the
                    // failure of an old one must not end the new one.
                    if (generation == m_generation)
                        fail(Error::ConnectionLost, reason);
                },
                Qt::QueuedConnection);
        }
        return 0;
    }
    pump();
    return mid;
}

void Client::stop(QDeadlineTimer deadline)
{
    // Cleared first, so that a failure from here on plans no new attempt and reports no error.
    m_started = false;
    m_retry.stop();
    m_attemptWaitsForGate = false;
    abandonAttempt();
    // Nothing more is read from the socket while the wait below runs the event loop.
    setReadingPaused(true);
    if (m_mosq && m_state == State::Connected) {
        // A DISCONNECT that reaches the broker makes it drop the last will instead of publishing
        // it.
        mosquitto_disconnect(m_mosq);
        // A shut gate keeps even the DISCONNECT: the broker then keeps
        // whatever was not acknowledged.
        waitFor(
            [this] {
                if (!m_mosq || !gateOpen())
                    return true;
                pump();
                return !m_mosq || !mosquitto_want_write(m_mosq);
            },
            deadline);
    }
    closeInstance();
    // Undoes the pause from above, which would otherwise carry over to the connection of a later
    // start().
    m_paused = false;
    setState(State::Disconnected);
}

// Checks `done` every 10 ms in a nested event loop, so other timers and signals run during the
// wait. `done` is asked once more for the result, also after the deadline, and must bear being
// repeated.
bool Client::waitFor(const std::function<bool()> &done, QDeadlineTimer deadline)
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

} // namespace mqtt
