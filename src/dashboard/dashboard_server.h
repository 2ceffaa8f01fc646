#pragma once

#include "base/clock.h"
#include "dashboard/dashboard_settings.h"
#include "dashboard/pages.h"
#include "dashboard/sessions.h"
#include "dashboard/store.h"

#include <QAbstractHttpServer>
#include <QTimer>
#include <QTranslator>
#include <QWebSocket>

#include <memory>
#include <vector>

class QHttpServerResponder;

// The dashboard over HTTP: pages, exports, the few changes (each with the
// session's CSRF token, by an administrator) and the live updates on a
// WebSocket (/live), which follow the collector's COMMITs.
namespace dashboard
{

class DashboardServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    DashboardServer(DashboardSettings settings, Store &store, const Clock &clock,
                    QObject *parent = nullptr);
    ~DashboardServer() override;

    // The port listened on (the one set, or a free one for 0); 0 when it fails.
    quint16 start();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Reply;
    void route(const QHttpServerRequest &request, QTcpSocket *socket, Reply &reply);
    void login(const QHttpServerRequest &request, QTcpSocket *socket, Reply &reply);
    void send(QHttpServerResponder &responder, const Reply &reply) const;
    void acceptLive();
    void broadcast(const QString &what);
    void useLanguage(const QString &language);

    DashboardSettings m_settings;
    Store &m_store;
    const Clock &m_clock;
    SessionBook m_sessions;
    QTranslator m_polish;
    bool m_polishInstalled = false;
    std::vector<std::unique_ptr<QWebSocket>> m_live;
    QTimer m_liveDelay;
};

} // namespace dashboard
