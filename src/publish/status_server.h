#pragma once

#include "publish/messages.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// What the status endpoint shows: the `state` fields and the persons
// counted since the program started.
struct StatusSnapshot {
    messages::State state;
    qint64 personsSinceStart = 0;
    QString counter;
};

namespace status
{
QByteArray statusJson(const StatusSnapshot &s);
// Prometheus text format 0.0.4.
QByteArray metrics(const StatusSnapshot &s);
} // namespace status

// A small HTTP/1.1 listener with two routes, /status.json and /metrics, for
// GET and HEAD, the target in origin or absolute form ("http://h/metrics"),
// lines ended by CR LF or a bare LF; HTTP/1.0 and 1.1 only (others 505).
// Every connection is answered once and closed. A request whose header
// section exceeds kMaxRequestBytes is answered 431, one not finished within
// kHeaderTimeoutMs 408; with kMaxConnections open connections the oldest that
// has not sent a whole request makes room for a new one (408), and only
// when none is idle a new one is answered 503 and closed. All of it runs on the event loop without
// waiting: a slow client only holds its own connection.
class StatusServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRequestBytes = 8192;
    static constexpr int kHeaderTimeoutMs = 5000;
    static constexpr int kMaxConnections = 64;

    explicit StatusServer(std::function<StatusSnapshot()> snapshot, QObject *parent = nullptr);
    ~StatusServer() override;

    // False with the reason when the address cannot be listened on.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;

private:
    struct Client {
        quint64 order = 0; // the how-manieth accepted
        QByteArray request;
        QTimer *timer = nullptr;
        bool answered = false;
    };
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, int code, const QByteArray &contentType, const QByteArray &body,
                const QByteArray &extraHeaders = {}, bool headOnly = false);
    void route(QTcpSocket *socket, const QByteArray &requestLine);

    std::function<StatusSnapshot()> m_snapshot;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Client> m_clients;
    quint64 m_accepted = 0;
};
