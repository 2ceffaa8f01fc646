#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The dashboard's settings: the [Dashboard] section of the collector's INI
// file, and its [Database] connection.
namespace dashboard
{

struct DashboardSettings {
    QString database = QStringLiteral("dbname=talvik90");
    QHostAddress listen = QHostAddress::LocalHost; // loopback unless set
    int port = 8090;
    // Behind a TLS reverse proxy: the session cookie is marked Secure.
    bool secureCookie = false;
    int sessionHours = 12;
};

DashboardSettings loadDashboardSettings(const QString &path, QStringList *errors);

} // namespace dashboard
