/*
 * Reads the broker and HTTP settings from the settings file, checks them, and derives the names a
 * counter goes by. loadPublishSettings() reports a bad value as a text in mqttProblem or
 * httpProblem, and the values stay filled in, so a caller must look at the problem before using
 * them.
 */
#include "publish_settings.h"

#include "publish/publish_keys.h"
#include "settings/profile_file.h"

QString MqttSettings::topic(wire::Leaf leaf) const
{
    return wire::topic(topicPrefix, counterId, leaf);
}

namespace
{
// Must stay equal to the default that loadPublishSettings() gives the topic; otherwise an
// installation without a Topic key would get the longer ids, with the prefix in them.
const QString kDefaultPrefix = QStringLiteral("talvik90");

// The prefix as one id level: its levels joined by "_" (by the rule that
// makes a location a counter id).
QString prefixAsId(const QString &prefix)
{
    return wire::counterIdFromLocation(prefix);
}
} // namespace

QString MqttSettings::uniqueBase() const
{
    if (topicPrefix == kDefaultPrefix)
        return QStringLiteral("talvik90_") + counterId;
    return QStringLiteral("talvik90_") + prefixAsId(topicPrefix) + u'_' + counterId;
}

// For counter "c1" the default prefix gives "talvik90-c1"; a prefix whose id form is "site_a"
// gives "talvik90-site_a-c1". Changing the form changes who the broker takes this client for.
QString MqttSettings::clientId() const
{
    if (topicPrefix == kDefaultPrefix)
        return QStringLiteral("talvik90-") + counterId;
    return QStringLiteral("talvik90-") + prefixAsId(topicPrefix) + u'-' + counterId;
}

PublishSettings loadPublishSettings(const QString &path, const QString &location)
{
    using namespace profile;
    using namespace publishkeys;
    PublishSettings s;
    MqttSettings &m = s.mqtt;
    m.host = readString(path, kMqttSection, kHost, QString()).trimmed();
    m.port = readInteger(path, kMqttSection, kPort, 1883);
    QString prefix = readString(path, kMqttSection, kTopic, QStringLiteral("talvik90")).trimmed();
    // "talvik90//" becomes "talvik90" and so still counts as the default prefix. A lone "/" ends
    // up empty and is left to the prefix check below.
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    m.topicPrefix = prefix;
    const QString counter = readString(path, kMqttSection, kCounter, QString()).trimmed();
    // A Counter that is set is taken as written; counterIdProblem() judges it below.
    m.counterId = counter.isEmpty() ? wire::counterIdFromLocation(location) : counter;
    m.user = readString(path, kMqttSection, kUser, QString());
    m.passwordFile = readString(path, kMqttSection, kPasswordFile, QString());
    m.caFile = readString(path, kMqttSection, kCaFile, QString());
    m.keepAliveSeconds = readInteger(path, kMqttSection, kKeepAlive, 60);

    s.http.listen = readString(path, kHttpSection, kListen, QStringLiteral("127.0.0.1")).trimmed();
    const QString httpPort = readString(path, kHttpSection, kPort, QString()).trimmed();
    if (!httpPort.isEmpty()) {
        const std::optional<qint32> port = parseInteger(httpPort);
        // 0 is accepted and means no listener. For "70000" or text that is no number the port
        // stays 0, so HttpSettings::enabled() is false whenever httpProblem is set.
        if (port && *port >= 0 && *port <= 65535)
            s.http.port = *port;
        else
            s.httpProblem =
                QStringLiteral("[Http] Port \"%1\" is no TCP port (1 to 65535)").arg(httpPort);
    }

    // Checked only when a host is set, so leftovers in an unused section raise no problem. The
    // first problem found is the one told.
    if (m.enabled()) {
        const QString prefixProblem = wire::prefixProblem(m.topicPrefix);
        const QString idProblem = wire::counterIdProblem(m.counterId);
        if (m.port < 1 || m.port > 65535)
            s.mqttProblem = QStringLiteral("[Mqtt] Port %1 is no TCP port").arg(m.port);
        else if (!prefixProblem.isEmpty())
            s.mqttProblem = QStringLiteral("[Mqtt] Topic \"%1\" cannot be used: %2")
                                .arg(m.topicPrefix, prefixProblem);
        else if (!idProblem.isEmpty())
            s.mqttProblem =
                QStringLiteral("cannot publish under the counter id \"%1\" ([Mqtt] Counter): %2")
                    .arg(m.counterId, idProblem);
        else if (m.keepAliveSeconds < 5 || m.keepAliveSeconds > 65535)
            s.mqttProblem = QStringLiteral("[Mqtt] KeepAlive %1 is not 5 to 65535 seconds")
                                .arg(m.keepAliveSeconds);
    }
    return s;
}
