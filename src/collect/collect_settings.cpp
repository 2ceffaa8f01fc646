#include "collect/collect_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace collect
{

namespace
{

void readInt(QSettings &ini, const QString &key, int *value, int minimum, QStringList *errors)
{
    if (!ini.contains(key))
        return;
    bool ok = false;
    const int v = ini.value(key).toString().toInt(&ok);
    if (!ok || v < minimum)
        errors->append(QStringLiteral("%1: not a whole number from %2").arg(key).arg(minimum));
    else
        *value = v;
}

void readText(QSettings &ini, const QString &key, QString *value)
{
    if (ini.contains(key))
        *value = ini.value(key).toString();
}

} // namespace

CollectSettings loadSettings(const QString &path, QStringList *errors)
{
    CollectSettings s;
    if (path.isEmpty())
        return s;
    if (!QFileInfo(path).isReadable()) {
        errors->append(QStringLiteral("cannot read the settings file %1").arg(path));
        return s;
    }
    QSettings ini(path, QSettings::IniFormat);
    readText(ini, QStringLiteral("Broker/Host"), &s.brokerHost);
    readInt(ini, QStringLiteral("Broker/Port"), &s.brokerPort, 1, errors);
    readText(ini, QStringLiteral("Broker/ClientId"), &s.clientId);
    readText(ini, QStringLiteral("Broker/Prefix"), &s.prefix);
    readText(ini, QStringLiteral("Broker/ShareGroup"), &s.shareGroup);
    readText(ini, QStringLiteral("Broker/User"), &s.user);
    readText(ini, QStringLiteral("Broker/PasswordFile"), &s.passwordFile);
    readText(ini, QStringLiteral("Broker/CaFile"), &s.caFile);
    readInt(ini, QStringLiteral("Broker/Keepalive"), &s.keepaliveS, 5, errors);
    readInt(ini, QStringLiteral("Broker/SessionExpiry"), &s.sessionExpiryS, 0, errors);
    readText(ini, QStringLiteral("Database/Connection"), &s.database);
    readInt(ini, QStringLiteral("Batch/Size"), &s.batchSize, 1, errors);
    readInt(ini, QStringLiteral("Batch/DelayMs"), &s.batchDelayMs, 0, errors);
    readInt(ini, QStringLiteral("Limits/Counters"), &s.maxCounters, 1, errors);
    if (ini.contains(QStringLiteral("Alarms/Enabled")))
        s.alarms = ini.value(QStringLiteral("Alarms/Enabled")).toBool();
    readInt(ini, QStringLiteral("Alarms/OfflinePeriods"), &s.thresholds.offlinePeriods, 1, errors);
    readInt(ini, QStringLiteral("Alarms/LinkDownMinutes"), &s.thresholds.linkDownMinutes, 0,
            errors);
    readInt(ini, QStringLiteral("Alarms/PhotocellPeriods"), &s.thresholds.photocellPeriods, 1,
            errors);
    readInt(ini, QStringLiteral("Alarms/NoPersonsMinutes"), &s.thresholds.noPersonsMinutes, 1,
            errors);
    ini.beginGroup(QStringLiteral("OpeningHours"));
    for (const QString &counter : ini.childKeys()) {
        const auto hours = OpeningHours::parse(ini.value(counter).toString());
        if (hours)
            s.openingHours.insert(counter, *hours);
        else
            errors->append(
                QStringLiteral("OpeningHours/%1: not like \"mon-fri 08:00-18:00\"").arg(counter));
    }
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Sites"));
    for (const QString &counter : ini.childKeys())
        s.sites.insert(counter, ini.value(counter).toString());
    ini.endGroup();
    if (ini.status() != QSettings::NoError)
        errors->append(QStringLiteral("the settings file %1 is not a valid INI file").arg(path));
    return s;
}

QString siteOf(const CollectSettings &settings, const QString &counter)
{
    const auto it = settings.sites.constFind(counter);
    if (it != settings.sites.constEnd())
        return *it;
    const qsizetype dash = counter.indexOf(u'-');
    return dash > 0 ? counter.left(dash) : counter;
}

std::optional<mqtt::Credentials> readCredentials(const CollectSettings &settings, QString *error)
{
    return mqtt::readCredentials(settings.user, settings.passwordFile, settings.caFile, error);
}

} // namespace collect
