#pragma once

// A real Mosquitto broker for the tests, started in a temporary folder of its
// own on 127.0.0.1 with a free port, and stopped by the test (also when it
// fails: the destructor kills it). A subscriber is mosquitto_sub as a child
// process whose lines are parsed into messages.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <pwd.h>
#include <unistd.h>

class MosquittoBroker
{
public:
    // `users` as "name:password": logins are required (no anonymous ones).
    explicit MosquittoBroker(const QStringList &users = {}) : m_users(users)
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_port = probe.serverPort();
    }
    ~MosquittoBroker() { stop(); }
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    quint16 port() const { return m_port; }
    // More lines for the listener (TLS: cafile, certfile, keyfile), before start().
    void setListenerOptions(const QStringList &lines) { m_listenerOptions = lines; }
    QString folder() const { return m_dir.path(); }

    // Starts the broker (again, with what it saved, after a stop) and waits
    // until it takes connections. False with a warning when it does not.
    bool start()
    {
        if (m_port == 0 || !writeConfig())
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("broker.log")),
                                         QIODevice::Append);
        m_process->start(QStringLiteral("/usr/sbin/mosquitto"),
                         {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
        if (!m_process->waitForStarted(10000)) {
            qWarning("mosquitto did not start");
            return false;
        }
        const bool up = QTest::qWaitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, m_port);
                return s.waitForConnected(200);
            },
            20000);
        if (!up)
            qWarning("mosquitto does not listen: %s", log().constData());
        return up;
    }
    // SIGTERM (it saves its retained messages and sessions), then waits.
    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(10000);
        }
    }
    QByteArray log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("broker.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    bool writeConfig()
    {
        // Run as root it would switch to the user "mosquitto", who may not
        // enter the temporary folder: it stays the test's own user.
        const passwd *me = ::getpwuid(::geteuid());
        QStringList lines{
            QStringLiteral("listener %1 127.0.0.1").arg(m_port),
            QStringLiteral("user %1").arg(QString::fromLocal8Bit(me ? me->pw_name : "root")),
            QStringLiteral("persistence true"),
            QStringLiteral("persistence_location %1/").arg(m_dir.path()),
            QStringLiteral("log_type error"),
            QStringLiteral("log_type warning"),
            QStringLiteral("log_type notice")};
        if (m_users.isEmpty()) {
            lines += QStringLiteral("allow_anonymous true");
        } else {
            const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
            QFile::remove(passwords);
            for (const QString &user : m_users) {
                const qsizetype colon = user.indexOf(u':');
                QStringList args{QStringLiteral("-b"), passwords, user.left(colon),
                                 user.mid(colon + 1)};
                if (!QFile::exists(passwords))
                    args.prepend(QStringLiteral("-c"));
                if (QProcess::execute(QStringLiteral("/usr/bin/mosquitto_passwd"), args) != 0)
                    return false;
            }
            lines += QStringLiteral("allow_anonymous false");
            lines += QStringLiteral("password_file ") + passwords;
        }
        lines += m_listenerOptions;
        QFile f(m_dir.filePath(QStringLiteral("mosquitto.conf")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write((lines.join(u'\n') + u'\n').toUtf8()) > 0;
    }

    QTemporaryDir m_dir;
    QStringList m_users;
    QStringList m_listenerOptions;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// One message as a subscriber saw it.
struct Received {
    bool retained = false;
    QString topic;
    QByteArray payload;
};

// mosquitto_sub on the broker with a persistent session (QoS 1), so that
// what is published while it is away (a broker restart) reaches it later.
class Subscriber
{
public:
    // `login` as {user, password} for a broker that wants one.
    Subscriber(quint16 port, const QStringList &topics, const QString &clientId,
               const QStringList &login = {})
    {
        QStringList args{QStringLiteral("-h"),  QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(port), QStringLiteral("-q"),        QStringLiteral("1"),
                         QStringLiteral("-c"),  QStringLiteral("-i"),        clientId,
                         QStringLiteral("-F"),  QStringLiteral("%r %t %p")};
        for (const QString &t : topics)
            args += {QStringLiteral("-t"), t};
        if (login.size() == 2)
            args += {QStringLiteral("-u"), login[0], QStringLiteral("-P"), login[1]};
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/mosquitto_sub"), args);
    }
    ~Subscriber()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool started() { return m_process.waitForStarted(10000); }

    // Every message so far, in arrival order.
    const QList<Received> &messages()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const qsizetype a = line.indexOf(' ');
            const qsizetype b = line.indexOf(' ', a + 1);
            if (a < 0 || b < 0)
                continue;
            m_messages.append(Received{line.left(a) == "1",
                                       QString::fromUtf8(line.mid(a + 1, b - a - 1)),
                                       line.mid(b + 1)});
        }
        return m_messages;
    }
    QList<Received> on(const QString &topic)
    {
        QList<Received> out;
        for (const Received &m : messages())
            if (m.topic == topic)
                out.append(m);
        return out;
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QByteArray m_buffer;
    QList<Received> m_messages;
};
