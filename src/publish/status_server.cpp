/*
 * Serves /status.json and /metrics over HTTP, one request per connection. accept() enters each
 * socket in m_clients with a timer, readFrom() gathers bytes until the header ends, route()
 * chooses the reply, and answer() sends it and closes the connection. The entry in m_clients is
 * what these steps share: its answered flag lets a single reply out, and the entry goes when the
 * socket disconnects. The figures come from the snapshot callback, asked anew for each request
 * that passes the checks in route().
 */
#include "status_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace status
{

QByteArray statusJson(const StatusSnapshot &s)
{
    // The state message is parsed back into an object so that the endpoint shows the same fields
    // under the same names, with the counter added.
    QJsonObject o = QJsonDocument::fromJson(messages::state(s.state)).object();
    o.insert(QStringLiteral("counter"), s.counter);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray metrics(const StatusSnapshot &s)
{
    // A label value escapes backslash, quote and line end.
    QString counter = s.counter;
    // Backslashes must be doubled first. The name a"b becomes a\"b; were quotes done first, the
    // backslash just added would be doubled too and the quote would end the label value early.
    counter.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    counter.replace(u'\n', QStringLiteral("\\n"));
    const QByteArray label = "{counter=\"" + counter.toUtf8() + "\"}";
    QByteArray out;
    out += "# HELP talvik90_persons_total Persons recorded since the program started.\n"
           "# TYPE talvik90_persons_total counter\n"
           "talvik90_persons_total" +
           label + ' ' + QByteArray::number(s.personsSinceStart) + '\n';
    // No reading yet: no sample (a 0 would read as a reset).
    if (s.state.total)
        out += "# HELP talvik90_reading The counter's own running total, 0 to 999999.\n"
               "# TYPE talvik90_reading gauge\n"
               "talvik90_reading" +
               label + ' ' + QByteArray::number(*s.state.total) + '\n';
    out += "# HELP talvik90_link_up 1 while the counter answers.\n"
           "# TYPE talvik90_link_up gauge\n"
           "talvik90_link_up" +
           label + ' ' + (s.state.linkUp ? "1" : "0") + '\n';
    if (s.state.lastRecord.isValid())
        out += "# HELP talvik90_last_record_timestamp_seconds Time of the last record.\n"
               "# TYPE talvik90_last_record_timestamp_seconds gauge\n"
               "talvik90_last_record_timestamp_seconds" +
               label + ' ' + QByteArray::number(s.state.lastRecord.toSecsSinceEpoch()) + '\n';
    return out;
}

} // namespace status

namespace
{

QByteArray reason(int code)
{
    switch (code) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    }
    return "Error";
}

} // namespace

StatusServer::StatusServer(std::function<StatusSnapshot()> snapshot, QObject *parent)
    : QObject(parent), m_snapshot(std::move(snapshot)), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &StatusServer::accept);
}

StatusServer::~StatusServer()
{
    // The sockets are children of the server and outlive m_clients, which is a member. Cutting
    // their signals here keeps a disconnect during their deletion from running the handler that
    // removes entries from a container already gone.
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
        it.key()->disconnect(this);
}

bool StatusServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server->listen(address, port))
        return true;
    *error = m_server->errorString();
    return false;
}

quint16 StatusServer::port() const
{
    return m_server->serverPort();
}

void StatusServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Deletion is deferred because this handler can run inside a call on the same socket, such
        // as the abort() below, which still needs the object.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_clients.remove(socket);
            socket->deleteLater();
        });
        // Full: the oldest connection that has sent no whole request yet
        // makes room, so that idle connections never turn requests away.
        bool tooMany = m_clients.size() >= kMaxConnections;
        if (tooMany) {
            QTcpSocket *oldest = nullptr;
            quint64 oldestOrder = 0;
            // Connections already answered are passed over, since they are closing anyway. With
            // orders 3 (answered), 5 and 9, the one with order 5 has to go.
            for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
                if (!it->answered && (!oldest || it->order < oldestOrder)) {
                    oldest = it.key();
                    oldestOrder = it->order;
                }
            if (oldest) {
                answer(oldest, 408, "text/plain", "request timeout\n");
                oldest->abort();
                // abort() emits disconnected at once, so the entry is already removed here. The
                // count is taken again because refused connections also stay in m_clients until
                // they disconnect, and freeing one place may not be enough.
                tooMany = m_clients.size() >= kMaxConnections;
            }
        }
        Client client;
        client.order = ++m_accepted;
        client.timer = new QTimer(socket);
        client.timer->setSingleShot(true);
        connect(client.timer, &QTimer::timeout, this,
                [this, socket] { answer(socket, 408, "text/plain", "request timeout\n"); });
        client.timer->start(kHeaderTimeoutMs);
        // The entry must exist before answer() or readFrom() is called, as both do nothing for a
        // socket they cannot find. Even a connection about to be refused is therefore entered. The
        // direct readFrom() below picks up bytes that arrived before readyRead was connected.
        m_clients.insert(socket, client);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (tooMany)
            answer(socket, 503, "text/plain", "too many connections\n");
        else
            readFrom(socket);
    }
}

void StatusServer::readFrom(QTcpSocket *socket)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    if (it->answered) {
        socket->readAll(); // unread bytes at the close would reset the answer
        return;
    }
    // At most one byte beyond the limit is ever held, which is enough to tell a header that is too
    // long from one that just fits.
    it->request += socket->read(kMaxRequestBytes + 1 - it->request.size());
    // The header ends at an empty line; a bare LF ends a line as CR LF does.
    const bool ended = it->request.contains("\n\r\n") || it->request.contains("\n\n") ||
                       it->request.startsWith("\r\n") || it->request.startsWith('\n');
    if (!ended) {
        if (it->request.size() > kMaxRequestBytes)
            answer(socket, 431, "text/plain", "request too large\n");
        return;
    }
    QByteArray requestLine = it->request.left(it->request.indexOf('\n'));
    if (requestLine.endsWith('\r'))
        requestLine.chop(1);
    route(socket, requestLine);
}

namespace
{

// The path of an origin-form ("/metrics") or absolute-form
// ("http://host:9100/metrics") target, without its query.
QByteArray targetPath(QByteArray target)
{
    const QByteArray lower = target.toLower();
    for (const char *scheme : {"http://", "https://"}) {
        if (!lower.startsWith(scheme))
            continue;
        const qsizetype slash = target.indexOf('/', qsizetype(qstrlen(scheme)));
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
        break;
    }
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    return target;
}

} // namespace

void StatusServer::route(QTcpSocket *socket, const QByteArray &requestLine)
{
    static const QRegularExpression version(QStringLiteral("^HTTP/[0-9]\\.[0-9]$"));
    const QList<QByteArray> parts = requestLine.split(' ');
    // Two spaces in a row give an empty fourth part and so a 400. "HTTP/2.0" has the right shape
    // and gets the 505 below, while "HTTP/11" ends here.
    if (parts.size() != 3 || !version.match(QString::fromLatin1(parts[2])).hasMatch()) {
        answer(socket, 400, "text/plain", "bad request\n");
        return;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        answer(socket, 505, "text/plain", "HTTP/1.1 or HTTP/1.0 only\n");
        return;
    }
    const QByteArray &method = parts[0];
    const QByteArray target = targetPath(parts[1]);
    // The path is checked before the method, so a POST to an unknown path gets 404 and only a
    // known one gets 405.
    const bool known = target == "/status.json" || target == "/metrics";
    if (!known) {
        answer(socket, 404, "text/plain", "not found\n");
        return;
    }
    const bool head = method == "HEAD";
    if (method != "GET" && !head) {
        answer(socket, 405, "text/plain", "method not allowed\n", "Allow: GET, HEAD\r\n");
        return;
    }
    const StatusSnapshot s = m_snapshot();
    if (target == "/status.json")
        answer(socket, 200, "application/json", status::statusJson(s), {}, head);
    else
        answer(socket, 200, "text/plain; version=0.0.4; charset=utf-8", status::metrics(s), {},
               head);
}

void StatusServer::answer(QTcpSocket *socket, int code, const QByteArray &contentType,
                          const QByteArray &body, const QByteArray &extraHeaders, bool headOnly)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->answered)
        return;
    // Set before anything is written, so a late timeout or further input cannot start a second
    // reply on this connection.
    it->answered = true;
    // A peer that does not take its answer is cut off after the same time.
    it->timer->disconnect(this);
    connect(it->timer, &QTimer::timeout, socket, &QTcpSocket::abort);
    it->timer->start(kHeaderTimeoutMs);
    socket->readAll();
    QByteArray response = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason(code) + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    // For HEAD this is still the length of the body that GET would have sent, though none follows.
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    if (!headOnly)
        response += body;
    socket->write(response);
    // The rest of the request is not read; the socket closes once the answer
    // is out (or at once when the peer is gone).
    socket->disconnectFromHost();
}
