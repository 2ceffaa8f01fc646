#include "publish_settings.h"

#include "publish/publish_keys.h"
#include "settings/profile_file.h"

namespace
{

bool isTopicSafePrefix(const QString &prefix)
{
    if (prefix.isEmpty() || prefix.contains(u'+') || prefix.contains(u'#') ||
        prefix.startsWith(u'/') || prefix.contains(QStringLiteral("//")))
        return false;
    for (const QChar c : prefix)
        if (c.category() == QChar::Other_Control || c.isSpace())
            return false;
    return true;
}

} // namespace

QString MqttSettings::topic(const QString &leaf) const
{
    return topicPrefix + u'/' + counterId + u'/' + leaf;
}

namespace
{
const QString kDefaultPrefix = QStringLiteral("talvik90");
} // namespace

QString MqttSettings::uniqueBase() const
{
    if (topicPrefix == kDefaultPrefix)
        return QStringLiteral("talvik90_") + counterId;
    return QStringLiteral("talvik90_") + topicSafeId(topicPrefix) + u'_' + counterId;
}

QString MqttSettings::clientId() const
{
    if (topicPrefix == kDefaultPrefix)
        return QStringLiteral("talvik90-") + counterId;
    return QStringLiteral("talvik90-") + topicSafeId(topicPrefix) + u'-' + counterId;
}

QString topicSafeId(const QString &text)
{
    QString out;
    bool gap = false;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        QChar a = c;
        if (c == u'ł' || c == u'Ł')
            a = c == u'ł' ? u'l' : u'L';
        const bool ok = (a >= u'a' && a <= u'z') || (a >= u'A' && a <= u'Z') ||
                        (a >= u'0' && a <= u'9') || a == u'_' || a == u'-';
        if (!ok) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out += u'_';
        gap = false;
        out += a;
    }
    while (out.endsWith(u'_'))
        out.chop(1);
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("counter") : out;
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
    m.counterId = topicSafeId(readString(path, kMqttSection, kCounter, location));
    m.user = readString(path, kMqttSection, kUser, QString());
    m.passwordFile = readString(path, kMqttSection, kPasswordFile, QString());
    m.caFile = readString(path, kMqttSection, kCaFile, QString());
    m.keepAliveSeconds = readInteger(path, kMqttSection, kKeepAlive, 60);

    s.http.listen = readString(path, kHttpSection, kListen, QStringLiteral("127.0.0.1")).trimmed();
    const QString httpPort = readString(path, kHttpSection, kPort, QString()).trimmed();
    if (!httpPort.isEmpty()) {
        const std::optional<qint32> port = parseInteger(httpPort);
        if (port && *port >= 0 && *port <= 65535)
            s.http.port = *port;
        else
            s.httpProblem =
                QStringLiteral("[Http] Port \"%1\" is no TCP port (1 to 65535)").arg(httpPort);
    }

    if (m.enabled()) {
        if (m.port < 1 || m.port > 65535)
            s.mqttProblem = QStringLiteral("[Mqtt] Port %1 is no TCP port").arg(m.port);
        else if (!isTopicSafePrefix(m.topicPrefix))
            s.mqttProblem = QStringLiteral("[Mqtt] Topic \"%1\" is no topic prefix (no \"+\", "
                                           "\"#\", blanks or empty levels)")
                                .arg(m.topicPrefix);
        else if (m.keepAliveSeconds < 5 || m.keepAliveSeconds > 65535)
            s.mqttProblem = QStringLiteral("[Mqtt] KeepAlive %1 is not 5 to 65535 seconds")
                                .arg(m.keepAliveSeconds);
    }
    return s;
}
