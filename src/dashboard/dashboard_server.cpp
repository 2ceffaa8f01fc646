/*
 * Answers the dashboard's web requests and tells open pages when the data has changed.
 * handleRequest sets the language, lets route, and through it login, fill a Reply, and passes that
 * to send, at once or after a delay. route serves the static files and the login page to anybody
 * and asks for a session before the rest. Changes in the store take another path: a short timer,
 * then broadcast to the sockets that acceptLive let in. The language is a translator installed for
 * the whole application, so it must be set before a page is built.
 */
#include "dashboard/dashboard_server.h"

#include "dashboard/passwords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <cstdio>

namespace dashboard
{

using Status = QHttpServerResponder::StatusCode;

// Holds the whole answer until send writes it. Since nothing goes out earlier, route can still
// throw away a prepared answer and start a fresh one.
struct DashboardServer::Reply {
    Status status = Status::Ok;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // a failed login's answer waits

    void html(const QString &page) { body = page.toUtf8(); }
    void redirect(const QByteArray &to)
    {
        // 303 makes the browser fetch the target with GET, so reloading the page after a post does
        // not send the form again.
        status = Status::SeeOther;
        headers.append({QByteArray("Location"), to});
        body.clear();
    }
};

namespace
{

QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    // HTTP header names are case-insensitive. The first match wins, and an absent header gives an
    // empty array.
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray cookie(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const QByteArray &part : header(request, "Cookie").split(';')) {
        const QByteArray p = part.trimmed();
        // The '=' belongs to the comparison, so a cookie whose longer name merely begins with
        // `name` is not taken.
        if (p.startsWith(name + '='))
            return p.mid(name.size() + 1);
    }
    return {};
}

// An application/x-www-form-urlencoded body.
QUrlQuery form(const QHttpServerRequest &request)
{
    // In this encoding '+' means a space, which QUrlQuery does not decode. A typed plus arrives as
    // %2B and is still encoded here, so the replacement leaves it alone.
    return QUrlQuery(QString::fromUtf8(request.body()).replace(u'+', u' '));
}

QString field(const QUrlQuery &q, const QString &key)
{
    // Decoding comes after the body has been split into pairs, so an encoded '&' or '=' inside a
    // value stays part of it.
    return q.queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray resource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what is not a letter, digit, '-' or '_' in the site's name, because a quote would end
// the quoted name in the Content-Disposition header early. "Hall 2/B" becomes "Hall_2_B".
QByteArray fileName(const QString &site, const QString &span, const QDate &date, const char *suffix)
{
    QString safe;
    for (const QChar ch : site)
        safe += ch.isLetterOrNumber() || ch == u'-' || ch == u'_' ? ch : u'_';
    return QStringLiteral("%1-%2-%3.%4")
        .arg(safe, span, date.toString(Qt::ISODate), QLatin1String(suffix))
        .toUtf8();
}

void logLine(const QString &line)
{
    std::fprintf(stderr, "talvik90-dashboard: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

// m_sessions reads the hours from m_settings because the parameter has been moved from by then.
// This needs m_settings to be declared before m_sessions in the class, as members are initialized
// in that order.
DashboardServer::DashboardServer(DashboardSettings settings, Store &store, const Clock &clock,
                                 QObject *parent)
    : QAbstractHttpServer(parent), m_settings(std::move(settings)), m_store(store), m_clock(clock),
      m_sessions(clock, m_settings.sessionHours)
{
    // After a failed load m_polish stays empty, and useLanguage then keeps to English whatever the
    // browser prefers.
    if (!m_polish.load(QStringLiteral(":/i18n/talvik90_dashboard_pl.qm")))
        logLine(QStringLiteral("Polish texts not found; pages in English"));
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &DashboardServer::acceptLive);
    // Commits close together make one update.
    m_liveDelay.setSingleShot(true);
    m_liveDelay.setInterval(100);
    connect(&m_liveDelay, &QTimer::timeout, this, [this] { broadcast(QStringLiteral("changed")); });
    // A running timer is not started again: changes at 0, 40 and 90 ms give one message at about
    // 100 ms. Restarting it each time would let a steady stream of changes put the message off
    // without end.
    connect(&m_store, &Store::changed, this, [this] {
        if (!m_liveDelay.isActive())
            m_liveDelay.start();
    });
}

// Takes the translator out of the application before the member that holds it is destroyed.
DashboardServer::~DashboardServer()
{
    useLanguage(QStringLiteral("en"));
}

// Returns the port listened on, or 0 on failure. The port setting must lie within 0 to 65535, as
// the cast would wrap a larger one.
quint16 DashboardServer::start()
{
    return listen(m_settings.listen, quint16(m_settings.port));
}

// Installs or removes the translator only when the choice changes, so it is never installed twice.
// It affects the whole application, which works because a request's page is built in one go,
// before the next request can switch the language.
void DashboardServer::useLanguage(const QString &language)
{
    const bool polish = language == QLatin1String("pl") && !m_polish.isEmpty();
    if (polish == m_polishInstalled)
        return;
    if (polish)
        QCoreApplication::installTranslator(&m_polish);
    else
        QCoreApplication::removeTranslator(&m_polish);
    m_polishInstalled = polish;
}

// Takes over all waiting WebSocket connections. A socket must ask for /live and bring the token of
// an open session as `t`; otherwise it is closed and, still owned by the local pointer, destroyed
// at the end of the pass.
void DashboardServer::acceptLive()
{
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket)
            continue;
        const QUrlQuery query(socket->requestUrl());
        const QByteArray token = query.queryItemValue(QStringLiteral("t")).toLatin1();
        if (socket->requestUrl().path() != QLatin1String("/live") || token.isEmpty() ||
            !m_sessions.findByCsrf(token)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        QWebSocket *raw = socket.get();
        // The socket is the sender of this signal, so it is released and deleted later instead of
        // being destroyed while its own signal runs. The break is needed because erase makes `it`
        // invalid.
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            for (auto it = m_live.begin(); it != m_live.end(); ++it) {
                if (it->get() == raw) {
                    it->release()->deleteLater();
                    m_live.erase(it);
                    break;
                }
            }
        });
        m_live.push_back(std::move(socket));
    }
}

// The message carries no counts: the one sent on a store change is just the word "changed".
void DashboardServer::broadcast(const QString &what)
{
    for (const auto &socket : m_live)
        socket->sendTextMessage(what);
}

void DashboardServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // As in handleRequest, an upgrade request gets no answer from here, since the socket belongs
    // to the handshake.
    if (header(request, "Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return;
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(QByteArray("not found\n"), "text/plain", Status::NotFound);
}

// Always returns true, so the server takes every request itself; route answers unknown paths with
// its own 404 page.
bool DashboardServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The WebSocket handshake is Qt's once the request is taken (acceptLive
    // checks it): no answer of ours before it.
    if (header(request, "Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    useLanguage(preferredLanguage(header(request, "Accept-Language")));
    Reply reply;
    QElapsedTimer timer;
    timer.start();
    route(request, socket, reply);
    // The time this server took, for the browser's tools and the benchmark.
    reply.headers.append({QByteArray("Server-Timing"),
                          "app;dur=" + QByteArray::number(timer.nsecsElapsed() / 1e6, 'f', 1)});
    // The responder cannot be copied, so a shared pointer lets the timer's lambda hold it and
    // keeps it alive until a delayed answer is sent.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.delayMs > 0) {
        // Answered later without holding up anybody else's request.
        QPointer<QTcpSocket> alive(socket);
        // `alive` becomes null if the client's socket is deleted during the wait, and then nothing
        // is written. The reply is captured by value because the local one is gone by the time the
        // timer fires.
        QTimer::singleShot(reply.delayMs, this, [this, responder, alive, reply] {
            if (alive)
                send(*responder, reply);
        });
    } else {
        send(*responder, reply);
    }
    return true;
}

// Writes the status, the headers common to all answers, those of the reply and then the body.
// Content-Length counts the bytes of the encoded body, not its characters.
void DashboardServer::send(QHttpServerResponder &responder, const Reply &reply) const
{
    responder.writeStatusLine(reply.status);
    responder.writeHeader("Content-Type", reply.type);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    // Keeps browsers from storing pages that need a login, which could otherwise be shown again
    // after the logout.
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "same-origin");
    // With this policy browsers load scripts and styles from this server only and ignore inline
    // ones, so new script or style code belongs in the static files.
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                          "form-action 'self'; base-uri 'none'");
    for (const auto &[key, value] : reply.headers)
        responder.writeHeader(key, value);
    responder.writeBody(reply.body);
}

void DashboardServer::login(const QHttpServerRequest &request, QTcpSocket *socket, Reply &reply)
{
    PageContext c{QLocale(m_polishInstalled ? QLocale::Polish : QLocale::English), std::nullopt,
                  m_clock.now()};
    // Anything but a post just gets the empty form.
    if (request.method() != QHttpServerRequest::Method::Post) {
        reply.html(Pages::login(c, QString(), QString()));
        return;
    }
    const QUrlQuery f = form(request);
    const QString name = field(f, QStringLiteral("name")).trimmed();
    const QByteArray password = field(f, QStringLiteral("password")).toUtf8();
    // The prefixes keep the two kinds of key apart. A failure counts against both, so trying one
    // name from many addresses or many names from one address adds up, and the longer delay
    // applies.
    const QString byName = QStringLiteral("name:") + name;
    const QString byAddress = QStringLiteral("address:") + socket->peerAddress().toString();
    QString error;
    const auto user = m_store.user(name, &error);
    // The hash is computed even for an unknown name: the answer takes as long.
    static const QByteArray unknown = hashPassword(QByteArray("no such user"));
    // passwordMatches stands first so that && cannot skip it for an unknown name. has_value then
    // refuses that name even if the password fits the substitute hash.
    const bool ok = passwordMatches(password, user ? user->first : unknown) && user.has_value();
    const auto role = user ? roleFromName(user->second) : std::nullopt;
    // A stored role that roleFromName does not know is refused like a wrong password. The text is
    // the same in each case and does not tell whether the name exists.
    if (!ok || !role) {
        m_sessions.failed(byName);
        m_sessions.failed(byAddress);
        reply.status = Status::Unauthorized;
        reply.delayMs = std::max(m_sessions.delayMs(byName), m_sessions.delayMs(byAddress));
        reply.html(Pages::login(c, Pages::tr("Wrong user or password."), name));
        logLine(QStringLiteral("failed login for \"%1\" from %2")
                    .arg(name.left(64), socket->peerAddress().toString()));
        return;
    }
    // Only the name's key is passed here; the failures counted for the address are not cleared by
    // this call.
    m_sessions.succeeded(byName);
    const Session s = m_sessions.open(name, *role);
    // Without an expiry time the cookie ends with the browser session. HttpOnly hides it from
    // scripts, and SameSite=Strict keeps it off requests that come from other sites.
    QByteArray cookieValue = "talvik90_session=" + s.id + "; Path=/; HttpOnly; SameSite=Strict";
    // Browsers send a Secure cookie over HTTPS only, so with this set on a plain HTTP address the
    // login would not last.
    if (m_settings.secureCookie)
        cookieValue += "; Secure";
    reply.headers.append({QByteArray("Set-Cookie"), cookieValue});
    reply.redirect("/sites");
}

// The order of the checks is the access rule: static files and login are open, the rest needs a
// session, a post needs the token too, and changes other than the logout need the admin role. A
// new path gets its protection from where it is placed.
void DashboardServer::route(const QHttpServerRequest &request, QTcpSocket *socket, Reply &reply)
{
    m_store.reconnectIfLost();
    const QString path = request.url().path();
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    const QUrlQuery query = request.query();
    // Compares with two fixed names, so a request cannot name other resources. No session is
    // needed, which lets the login page use them.
    if (path == QLatin1String("/static/app.css") || path == QLatin1String("/static/app.js")) {
        reply.type = path.endsWith(QLatin1String(".css")) ? "text/css; charset=utf-8"
                                                          : "text/javascript; charset=utf-8";
        reply.body = resource(u':' + path);
        return;
    }
    if (path == QLatin1String("/login")) {
        login(request, socket, reply);
        return;
    }
    const auto session = m_sessions.find(cookie(request, "talvik90_session"));
    PageContext c{QLocale(m_polishInstalled ? QLocale::Polish : QLocale::English), session,
                  m_clock.now()};
    if (!session) {
        // A page request is led to the login, while a post is refused outright, as its form data
        // would be lost in a redirect.
        if (post) {
            reply.status = Status::Forbidden;
            reply.type = "text/plain; charset=utf-8";
            reply.body = "not logged in\n";
        } else {
            reply.redirect("/login");
        }
        return;
    }
    QString error;
    if (post) {
        const QUrlQuery f = form(request);
        // Every change carries the session's token: another site's form cannot.
        if (field(f, QStringLiteral("csrf")).toLatin1() != session->csrf) {
            reply.status = Status::Forbidden;
            reply.html(Pages::message(c, Pages::tr("Refused"),
                                      Pages::tr("The form is out of date; load the page again.")));
            return;
        }
        // Stands before the role check so that viewers can log out too.
        if (path == QLatin1String("/logout")) {
            m_sessions.close(session->id);
            // Max-Age=0 makes the browser delete the cookie. Name and path must equal those set in
            // login, or the old cookie would stay.
            reply.headers.append(
                {QByteArray("Set-Cookie"), QByteArray("talvik90_session=; Path=/; HttpOnly; "
                                                      "SameSite=Strict; Max-Age=0")});
            reply.redirect("/login");
            return;
        }
        if (session->role != Role::Admin) {
            reply.status = Status::Forbidden;
            reply.html(
                Pages::message(c, Pages::tr("Refused"), Pages::tr("This user may only look.")));
            return;
        }
        bool ok = false;
        // Each branch prepares its redirect before the result is looked at; the check of `ok`
        // below replaces it after a failure.
        if (path == QLatin1String("/alarms/acknowledge")) {
            ok = m_store.acknowledge(field(f, QStringLiteral("id")).toLongLong(), session->user,
                                     &error);
            reply.redirect("/alarms");
        } else if (path == QLatin1String("/counter/retire")) {
            const QString id = field(f, QStringLiteral("id"));
            // Only "0" returns the counter to service; any other value, or a missing field,
            // retires it.
            const bool retire = field(f, QStringLiteral("retire")) != QLatin1String("0");
            ok = m_store.retire(id, retire, &error);
            if (ok)
                logLine(QStringLiteral("%1 %2 counter %3")
                            .arg(session->user,
                                 retire ? QStringLiteral("retired")
                                        : QStringLiteral("returned to service"),
                                 id));
            // The form chooses between two fixed targets instead of giving an address, so it
            // cannot send the browser elsewhere.
            reply.redirect(field(f, QStringLiteral("back")) == QLatin1String("alarms")
                               ? QByteArray("/alarms")
                               : "/counter?id=" + QUrl::toPercentEncoding(id));
        } else {
            reply.status = Status::NotFound;
            reply.html(Pages::message(c, Pages::tr("Not found"), path));
            return;
        }
        if (!ok) {
            // A fresh Reply drops the prepared redirect; otherwise its Location header would go
            // out with the error page.
            reply = Reply();
            reply.status = Status::InternalServerError;
            reply.html(Pages::message(c, Pages::tr("Not done"), error));
        }
        return;
    }
    // Derived from the one time taken for this request, so its queries agree on the day even
    // around midnight.
    const QDate today = c.now.date();
    if (path == QLatin1String("/") || path == QLatin1String("/sites")) {
        if (path == QLatin1String("/")) {
            reply.redirect("/sites");
            return;
        }
        const auto sites = m_store.sites(c.now, &error);
        reply.html(error.isEmpty() ? Pages::sites(c, sites)
                                   : Pages::message(c, Pages::tr("Database"), error));
    } else if (path == QLatin1String("/site") || path == QLatin1String("/site.csv") ||
               path == QLatin1String("/site.xlsx")) {
        const QString site = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        // A missing or unknown span falls back to a day, and an unreadable date below to today, so
        // a bare link with just the site's id works.
        const Span span =
            Pages::spanFromName(query.queryItemValue(QStringLiteral("span"))).value_or(Span::Day);
        QDate date = QDate::fromString(query.queryItemValue(QStringLiteral("date")), Qt::ISODate);
        if (!date.isValid())
            date = today;
        // The page and both downloads start from the same counts, so for one site, span and date
        // they are built from the same query.
        const SpanCounts counts = m_store.siteCounts(site, span, date, &error);
        if (!error.isEmpty()) {
            reply.html(Pages::message(c, Pages::tr("Database"), error));
        } else if (path == QLatin1String("/site")) {
            reply.html(Pages::site(c, site, m_store.counters(site, today, &error), counts));
        } else {
            const Table table = Pages::siteTable(c, site, counts);
            const bool csv = path.endsWith(QLatin1String(".csv"));
            reply.body = csv ? tableCsv(table) : tableXlsx(table);
            reply.type = csv ? "text/csv; charset=utf-8"
                             : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
            // The file is named after the first day of the counts, not the date asked for.
            reply.headers.append(
                {QByteArray("Content-Disposition"),
                 "attachment; filename=\"" +
                     fileName(site, Pages::spanName(span), counts.first, csv ? "csv" : "xlsx") +
                     '"'});
        }
    } else if (path == QLatin1String("/counter")) {
        const QString id = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        const auto counter = m_store.counter(id, today, &error);
        if (!counter) {
            reply.status = Status::NotFound;
            reply.html(
                Pages::message(c, Pages::tr("Not found"), Pages::tr("No counter %1.").arg(id)));
            return;
        }
        reply.html(Pages::counter(c, *counter, m_store.counterHours(id, today, &error),
                                  m_store.events(id, 50, &error),
                                  m_store.counterAlarms(id, 50, &error)));
    } else if (path == QLatin1String("/alarms")) {
        reply.html(Pages::alarms(c, m_store.openAlarms(&error), m_store.recentAlarms(7, &error)));
    } else {
        reply.status = Status::NotFound;
        reply.html(Pages::message(c, Pages::tr("Not found"), path));
    }
}

} // namespace dashboard
