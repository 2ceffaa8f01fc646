/*
 * Launches helper processes and client connections, and hands a test the values by which they find
 * each other: a broker's port goes to publishers, bridges and the retained-message reader, a
 * cluster's connection string to the SQL helper. Constructing a broker or a cluster only picks a
 * port or makes a folder; start() writes the configuration and launches, and reports failure by
 * returning false, so its result has to be checked. Waiting for the broker's port or for
 * acknowledgements keeps the Qt event loop turning, while waiting for a process to end blocks.
 */
#pragma once

// Real engines for the collector's tests, each in a temporary folder of its
// own and stopped by its destructor (also when a test fails): a Mosquitto
// broker on a free port of 127.0.0.1, a PostgreSQL cluster on a Unix socket
// (no TCP at all), a publisher and the collector program. PostgreSQL refuses
// to run as root: then its folder belongs to the postgres user and
// initdb/pg_ctl run as that user through runuser.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <libpq-fe.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace engines
{

// A port free on 127.0.0.1 right now.
inline int freePort()
{
    // Binding to port 0 lets the kernel choose, and getsockname() reads the choice back. The
    // socket is closed again so that the broker can bind the number itself. The result is 0 when
    // either call fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), len) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// True once something listens on the port: the TCP connection is made and dropped at once, with no
// MQTT exchanged.
inline bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Replaces the whole file. Writing an empty text is a success too, since write() then returns 0
// and only a negative result is an error.
inline bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A persistent broker; extra lines (a bridge) go into its configuration.
class Broker
{
public:
    // The port is chosen once and kept through stop() and start(), so clients and bridges
    // configured with it find the broker again.
    explicit Broker(QStringList extra = {}) : m_extra(std::move(extra)) { m_port = freePort(); }
    ~Broker() { stop(); }
    int port() const { return m_port; }
    // Covers every run of this object, because start() appends to the log; empty when the file
    // cannot be opened.
    QString logText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("broker.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Starts it (again, with the same port and stored messages).
    bool start()
    {
        // Run as root, mosquitto would change to its own user, which cannot
        // write the store in this folder.
        const QString user = ::geteuid() == 0 ? QStringLiteral("user root\n") : QString();
        // The store in this folder carries queued messages over a restart, and the high queue
        // limit leaves room for a long outage. The extra lines come last because a bridge's
        // "connection" line opens a section that the lines after it belong to.
        const QString conf = QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                                            "persistence true\npersistence_location %2/\n"
                                            "max_queued_messages 1000000\n"
                                            "max_inflight_messages 0\nlog_dest stderr\n"
                                            "log_type error\nlog_type warning\nlog_type notice\n")
                                 .arg(m_port)
                                 .arg(m_dir.path()) +
                             user + m_extra.join(u'\n') + u'\n';
        if (!writeFile(m_dir.filePath(QStringLiteral("mosquitto.conf")), conf))
            return false;
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("broker.log")),
                                       QIODevice::Append);
        m_process.start(QStringLiteral("/usr/sbin/mosquitto"),
                        {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
        if (!m_process.waitForStarted(10000))
            return false;
        // A running process may not listen yet, and an answering port alone could be someone
        // else's, so both are required. If mosquitto exits early, the wait runs its full 20 s and
        // gives false.
        return QTest::qWaitFor(
            [&] { return m_process.state() == QProcess::Running && accepts(m_port); }, 20000);
    }
    // SIGTERM: the broker saves its store first.
    void stop()
    {
        // Makes a second call harmless, such as the destructor's after an explicit stop().
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    // Declared first and so destroyed last: the folder must still exist while the broker saves its
    // store.
    QTemporaryDir m_dir;
    QStringList m_extra;
    QProcess m_process;
    int m_port = 0;
};

// The lines that make a broker forward the counters' topics to `central`,
// with a persistent session (QoS 1, queued while the central one is away).
inline QStringList bridgeTo(const Broker &central, const QString &name)
{
    // The fixed client id together with "cleansession false" lets both ends resume the same
    // session after a break, so each bridge to one central broker needs its own name. The central
    // broker need not be running yet, as its port is known from construction.
    return {QStringLiteral("connection %1").arg(name),
            QStringLiteral("address 127.0.0.1:%1").arg(central.port()),
            QStringLiteral("topic talvik90/# out 1"),
            QStringLiteral("cleansession false"),
            QStringLiteral("clientid bridge-%1").arg(name),
            QStringLiteral("restart_timeout 1"),
            QStringLiteral("start_type automatic")};
}

// Unlike Broker, it can be started only once: initdb refuses a data folder that already has
// content.
class Postgres
{
public:
    Postgres()
    {
        // mkdtemp() replaces the X's inside the buffer, so the path is read only after it
        // succeeds. On failure m_dir stays empty, which start() answers with false.
        QByteArray templ = QDir::tempPath().toUtf8() + "/talvik90-pg-XXXXXX";
        if (::mkdtemp(templ.data()))
            m_dir = QString::fromUtf8(templ);
        if (::geteuid() == 0) {
            if (const passwd *pw = ::getpwnam("postgres")) {
                m_asPostgres = true;
                // mkdtemp() gives access to the owner alone, so ownership must pass to postgres
                // before initdb runs. If that fails, the cleared path makes start() give up early.
                if (::chown(templ.constData(), pw->pw_uid, pw->pw_gid) != 0)
                    m_dir.clear();
            }
        }
    }
    ~Postgres()
    {
        stop();
        if (!m_dir.isEmpty())
            QDir(m_dir).removeRecursively();
    }

    bool start()
    {
        if (m_dir.isEmpty())
            return false;
        const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
        // Trust authentication is why connection() carries no password. Fixed encoding and locale
        // keep the database independent of the machine's settings.
        if (!run(bin + QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-U"), user(),
                  QStringLiteral("--auth=trust"), QStringLiteral("--no-sync"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")}))
            return false;
        QFile conf(data() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append))
            return false;
        // Appended lines win, as PostgreSQL takes the last value of a repeated setting. Durability
        // is given up for speed, since the cluster is deleted afterwards.
        conf.write(QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\n"
                                  "fsync = off\nsynchronous_commit = off\n")
                       .arg(m_dir)
                       .toUtf8());
        // Flushes the buffered lines before the server reads the file.
        conf.close();
        // With -w pg_ctl returns only when the server is ready, so createDatabase() can connect at
        // once. The flag is kept apart from the final result so that a server whose database could
        // not be created is still stopped.
        m_started = run(bin + QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), data(), QStringLiteral("-l"),
                         m_dir + QStringLiteral("/server.log"), QStringLiteral("-w"),
                         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
        return m_started && createDatabase();
    }
    void stop()
    {
        if (!m_started)
            return;
        m_started = false;
        // Fast mode disconnects open sessions instead of waiting for them, so a living Sql object
        // does not hold up the stop.
        run(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
            {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"),
             QStringLiteral("-w"), QStringLiteral("stop")});
    }
    // The test database, through the socket in the folder.
    QString connection(const QString &db = QStringLiteral("talvik90")) const
    {
        // libpq takes a host that begins with a slash as the folder of a Unix socket.
        return QStringLiteral("host=%1 user=%2 dbname=%3").arg(m_dir, user(), db);
    }

private:
    static QString user() { return QStringLiteral("talvik90test"); }
    QString data() const { return m_dir + QStringLiteral("/data"); }
    // Succeeds only on a normal exit with code 0 within 120 s; otherwise the tool's merged output
    // goes into a warning.
    bool run(const QString &program, QStringList args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The postgres user may have no access to the test's current folder, but it owns this one.
        p.setWorkingDirectory(m_dir);
        if (m_asPostgres) {
            // Prepending backwards builds "runuser -u postgres -- program args"; the "--" keeps
            // runuser from taking the tool's options as its own.
            args.prepend(program);
            args.prepend(QStringLiteral("--"));
            args.prepend(QStringLiteral("postgres"));
            args.prepend(QStringLiteral("-u"));
            p.start(QStringLiteral("/usr/sbin/runuser"), args);
        } else {
            p.start(program, args);
        }
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        if (!ok)
            qWarning("%s failed: %s", qPrintable(program), p.readAll().constData());
        return ok;
    }
    bool createDatabase()
    {
        // Connects to the "postgres" database that initdb creates, because CREATE DATABASE must be
        // sent from an existing one.
        PGconn *c = PQconnectdb(connection(QStringLiteral("postgres")).toUtf8().constData());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult *r = PQexec(c, "CREATE DATABASE talvik90");
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        // Needed after a failed connection too, as PQconnectdb() hands out an object to free in
        // that case as well.
        PQfinish(c);
        return ok;
    }

    QString m_dir;
    bool m_asPostgres = false;
    bool m_started = false;
};

// A connection for the test's own queries.
class Sql
{
public:
    explicit Sql(const QString &connection) : m_conn(PQconnectdb(connection.toUtf8().constData()))
    {
        // Replaces libpq's default of printing notices to stderr.
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
    }
    ~Sql() { PQfinish(m_conn); }
    // A copy would finish the same connection twice.
    Sql(const Sql &) = delete;
    Sql &operator=(const Sql &) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    PGconn *conn() const { return m_conn; }
    // Every row, its fields joined by '|'; empty and a warning on failure.
    QStringList rows(const char *sql) const
    {
        // A command without a result set gives an empty list and no warning. NULL reads as empty
        // text, so a row ("a", NULL, 3) becomes "a||3".
        QStringList out;
        PGresult *r = PQexec(m_conn, sql);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                QStringList fields;
                for (int j = 0; j < PQnfields(r); ++j)
                    fields.append(QString::fromUtf8(PQgetvalue(r, i, j)));
                out.append(fields.join(u'|'));
            }
        } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            qWarning("%s: %s", sql, PQresultErrorMessage(r));
        }
        PQclear(r);
        return out;
    }
    QString value(const char *sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

private:
    PGconn *m_conn;
};

// Publishes QoS 1 messages and waits until the broker has them all.
class Publisher
{
public:
    Publisher(int port, const QString &id)
    {
        mosquitto_lib_init();
        m_mosq = mosquitto_new(id.toUtf8().constData(), true, this);
        // Runs on the library's network thread, hence the atomic counter. For QoS 1 it is called
        // when the broker's acknowledgement has arrived.
        mosquitto_publish_callback_set(m_mosq, [](mosquitto *, void *self, int) {
            ++static_cast<Publisher *>(self)->m_acked;
        });
        // Tells that the connection was opened and the thread runs; the broker's reply to the MQTT
        // connect is not awaited.
        m_connected = mosquitto_connect(m_mosq, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
                      mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
    }
    ~Publisher()
    {
        mosquitto_disconnect(m_mosq);
        // The thread must have ended before the handle and the counter it uses go away.
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }
    bool isConnected() const { return m_connected; }
    bool publish(const QString &topic, const QByteArray &payload, bool retain = false)
    {
        // A failed call is counted too, so allAcknowledged() cannot succeed after a refused
        // message.
        ++m_sent;
        return mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(), int(payload.size()),
                                 payload.constData(), 1, retain) == MOSQ_ERR_SUCCESS;
    }
    bool allAcknowledged(int timeoutMs = 60000)
    {
        // Both counts run over the object's whole life: after 600 messages and then 300 more, 900
        // acknowledgements are needed.
        return QTest::qWaitFor([&] { return m_acked.load() >= m_sent; }, timeoutMs);
    }

private:
    mosquitto *m_mosq = nullptr;
    bool m_connected = false;
    int m_sent = 0;
    std::atomic<int> m_acked{0};
};

// The retained message on a topic ("" when none), read by mosquitto_sub.
inline QString retained(int port, const QString &topic)
{
    QProcess sub;
    // Ends after one message or after two seconds, so an empty topic costs that wait. Messages
    // published meanwhile are ignored.
    sub.start(QStringLiteral("/usr/bin/mosquitto_sub"),
              {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
               QString::number(port), QStringLiteral("-t"), topic, QStringLiteral("-C"),
               QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"),
               QStringLiteral("--retained-only")});
    if (!sub.waitForFinished(20000)) {
        sub.kill();
        sub.waitForFinished();
    }
    return QString::fromUtf8(sub.readAllStandardOutput()).trimmed();
}

// The collector program with a settings file of the test's.
class CollectorRun
{
public:
    ~CollectorRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(20000);
        }
    }
    // True means only that the process launched; readiness has to be read from log().
    bool start(const QString &ini)
    {
        const QString path = m_dir.filePath(QStringLiteral("collect.ini"));
        if (!writeFile(path, ini))
            return false;
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("collect.log")),
                                       QIODevice::Append);
        m_process.start(QStringLiteral(TALVIK90_COLLECT_BINARY), {QStringLiteral("-c"), path});
        return m_process.waitForStarted(10000);
    }
    // SIGKILL leaves the program no chance to finish its work, which makes this the way to
    // simulate a crash.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }
    // Gives the exit code, or -1 for a crash or when 30 s were not enough; in the latter case the
    // destructor kills the process.
    int terminate()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("collect.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace engines
