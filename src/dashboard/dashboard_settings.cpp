/*
 * Reads an INI file on top of the struct's defaults: an absent key keeps its default, as does a
 * port or session length that is refused. Problems go to errors, which must not be null, and a bad
 * value does not stop the reading.
 */
#include "dashboard/dashboard_settings.h"

#include <QFile>
#include <QSettings>

namespace dashboard
{

DashboardSettings loadDashboardSettings(const QString &path, QStringList *errors)
{
    DashboardSettings s;
    // QSettings takes a missing file for an empty one, so without this test a mistyped path would
    // pass unnoticed.
    if (!QFile::exists(path)) {
        errors->append(QStringLiteral("%1: no such file").arg(path));
        return s;
    }
    QSettings ini(path, QSettings::IniFormat);
    s.database = ini.value(QStringLiteral("Database/Connection"), s.database).toString();
    const QString listen = ini.value(QStringLiteral("Dashboard/Listen")).toString();
    if (!listen.isEmpty() && !s.listen.setAddress(listen))
        errors->append(QStringLiteral("[Dashboard] Listen: not an address: %1").arg(listen));
    bool ok = true;
    const QVariant port = ini.value(QStringLiteral("Dashboard/Port"));
    if (port.isValid()) {
        const int p = port.toString().toInt(&ok);
        // 0 passes: the server then listens on a free port.
        if (!ok || p < 0 || p > 65535)
            errors->append(QStringLiteral("[Dashboard] Port: not a port: %1").arg(port.toString()));
        else
            s.port = p;
    }
    const QString secure = ini.value(QStringLiteral("Dashboard/SecureCookie")).toString();
    // Case counts: "True" reads as false.
    s.secureCookie = secure == QLatin1String("true") || secure == QLatin1String("1");
    const QVariant hours = ini.value(QStringLiteral("Dashboard/SessionHours"));
    if (hours.isValid()) {
        const int h = hours.toString().toInt(&ok);
        if (!ok || h < 1)
            errors->append(QStringLiteral("[Dashboard] SessionHours: a whole number from 1"));
        else
            s.sessionHours = h;
    }
    return s;
}

} // namespace dashboard
