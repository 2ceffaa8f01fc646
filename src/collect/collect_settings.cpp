/*
 * Builds the collector's settings by laying an INI file over the defaults in CollectSettings. Each
 * key is read on its own through Reader: an absent key keeps its default, and a bad one also adds
 * a line to the error list while reading goes on, so one run reports all such problems. The caller
 * has to look at that list, since a usable-looking result comes back either way. siteOf() and
 * readCredentials() later work from the finished settings.
 */
#include "collect/collect_settings.h"

#include "base/ini_text.h"
#include "base/regular_file.h"

namespace collect
{

namespace
{

// The file's values by the INI rule both programs share.
class Reader
{
public:
    // Keeps a reference and a pointer only, so the document and the error list must outlive the
    // reader.
    Reader(const ini::Document &ini, QStringList *errors) : m_ini(ini), m_errors(errors) {}

    std::optional<QString> value(const QString &key) const
    {
        // Splits at the first slash: "Broker/Port" is key "Port" in section "Broker".
        const qsizetype slash = key.indexOf(u'/');
        return m_ini.value(key.left(slash), key.mid(slash + 1));
    }
    void text(const QString &key, QString *value) const
    {
        // A key that is present but empty does overwrite the default; only an absent one leaves
        // it.
        if (const auto v = this->value(key))
            *value = *v;
    }
    void integer(const QString &key, int *value, int minimum) const
    {
        const auto v = this->value(key);
        if (!v)
            return;
        bool ok = false;
        const int n = v->toInt(&ok);
        // Text, a number too large for int and a value below the minimum are all reported alike,
        // and *value stays as it was.
        if (!ok || n < minimum)
            m_errors->append(
                QStringLiteral("%1: not a whole number from %2").arg(key).arg(minimum));
        else
            *value = n;
    }
    void boolean(const QString &key, bool *value) const
    {
        const auto v = this->value(key);
        if (!v)
            return;
        // Case does not matter: "Yes" and "ON" are both true.
        const QString t = v->toLower();
        if (t == u"true" || t == u"yes" || t == u"on" || t == u"1")
            *value = true;
        else if (t == u"false" || t == u"no" || t == u"off" || t == u"0")
            *value = false;
        else
            m_errors->append(QStringLiteral("%1: not true or false").arg(key));
    }

private:
    const ini::Document &m_ini;
    QStringList *m_errors;
};

} // namespace

CollectSettings loadSettings(const QString &path, QStringList *errors)
{
    CollectSettings s;
    // No path means no file was asked for: plain defaults and no error, unlike a named file that
    // can't be read.
    if (path.isEmpty())
        return s;
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxTextFileBytes);
    if (!bytes) {
        errors->append(QStringLiteral("cannot read the settings file %1").arg(path));
        return s;
    }
    const ini::Document ini(*bytes);
    const Reader r(ini, errors);
    r.text(QStringLiteral("Broker/Host"), &s.brokerHost);
    r.integer(QStringLiteral("Broker/Port"), &s.brokerPort, 1);
    r.text(QStringLiteral("Broker/ClientId"), &s.clientId);
    r.text(QStringLiteral("Broker/Prefix"), &s.prefix);
    r.text(QStringLiteral("Broker/ShareGroup"), &s.shareGroup);
    r.text(QStringLiteral("Broker/User"), &s.user);
    r.text(QStringLiteral("Broker/PasswordFile"), &s.passwordFile);
    r.text(QStringLiteral("Broker/CaFile"), &s.caFile);
    // The collector caps its batch delay at half the keep-alive time, so the minimum of 5 s still
    // leaves up to 2500 ms.
    r.integer(QStringLiteral("Broker/Keepalive"), &s.keepaliveS, 5);
    r.integer(QStringLiteral("Broker/SessionExpiry"), &s.sessionExpiryS, 0);
    r.text(QStringLiteral("Database/Connection"), &s.database);
    r.integer(QStringLiteral("Batch/Size"), &s.batchSize, 1);
    r.integer(QStringLiteral("Batch/DelayMs"), &s.batchDelayMs, 0);
    r.integer(QStringLiteral("Limits/Counters"), &s.maxCounters, 1);
    r.boolean(QStringLiteral("Alarms/Enabled"), &s.alarms);
    r.integer(QStringLiteral("Alarms/OfflinePeriods"), &s.thresholds.offlinePeriods, 1);
    // 0 is allowed here and raises the alarm at the first evaluation after the link is lost.
    r.integer(QStringLiteral("Alarms/LinkDownMinutes"), &s.thresholds.linkDownMinutes, 0);
    r.integer(QStringLiteral("Alarms/PhotocellPeriods"), &s.thresholds.photocellPeriods, 1);
    r.integer(QStringLiteral("Alarms/NoPersonsMinutes"), &s.thresholds.noPersonsMinutes, 1);
    const QString hoursSection = QStringLiteral("OpeningHours");
    // Here the keys are counter ids, so they are listed from the file instead of being asked for
    // by name. A counter whose hours don't parse gets no entry, and so no "no persons" alarm.
    for (const QString &counter : ini.keys(hoursSection)) {
        const auto hours =
            OpeningHours::parse(ini.value(hoursSection, counter).value_or(QString()));
        if (hours)
            s.openingHours.insert(counter, *hours);
        else
            errors->append(
                QStringLiteral("OpeningHours/%1: not like \"mon-fri 08:00-18:00\"").arg(counter));
    }
    const QString sitesSection = QStringLiteral("Sites");
    for (const QString &counter : ini.keys(sitesSection))
        s.sites.insert(counter, ini.value(sitesSection, counter).value_or(QString()));
    return s;
}

QString siteOf(const CollectSettings &settings, const QString &counter)
{
    const auto it = settings.sites.constFind(counter);
    // A counter named in [Sites] takes that value as it stands, even an empty one.
    if (it != settings.sites.constEnd())
        return *it;
    const qsizetype dash = counter.indexOf(u'-');
    // Needs at least one character before the dash: "bldA-door-1" gives "bldA", while "-door1"
    // stays whole instead of giving an empty site.
    return dash > 0 ? counter.left(dash) : counter;
}

std::optional<mqtt::Credentials> readCredentials(const CollectSettings &settings, QString *error)
{
    return mqtt::readCredentials(settings.user, settings.passwordFile, settings.caFile, error);
}

} // namespace collect
