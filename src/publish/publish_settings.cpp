#include "publish_settings.h"

#include "publish/publish_keys.h"
#include "settings/profile_file.h"

QString MqttSettings::topic(wire::Leaf leaf) const
{
    return wire::topic(topicPrefix, counterId, leaf);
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
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    m.topicPrefix = prefix;
    const QString counter = readString(path, kMqttSection, kCounter, QString()).trimmed();
    m.counterId = counter.isEmpty() ? wire::counterIdFromLocation(location) : counter;
    m.user = readString(path, kMqttSection, kUser, QString());
    m.passwordFile = readString(path, kMqttSection, kPasswordFile, QString());
    m.caFile = readString(path, kMqttSection, kCaFile, QString());
    m.keepAliveSeconds = readInteger(path, kMqttSection, kKeepAlive, 60);

    s.http.listen = readString(path, kHttpSection, kListen, QStringLiteral("127.0.0.1")).trimmed();
    s.http.port = readInteger(path, kHttpSection, kPort, 0);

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
    if (s.http.port < 0 || s.http.port > 65535)
        s.http.port = 0;
    return s;
}
