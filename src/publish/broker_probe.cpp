#include "broker_probe.h"

#include "publish/mqtt_client.h"

BrokerProbe::BrokerProbe(QObject *parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        end({PublishStatus::State::Connecting, QStringLiteral("no answer from the broker")});
    });
}

BrokerProbe::~BrokerProbe() = default;

void BrokerProbe::start(const MqttSettings &m)
{
    m_client.reset();
    MqttClient::Options options;
    options.host = m.host;
    options.port = m.port;
    options.clientId = m.clientId() + QStringLiteral("-test");
    options.user = m.user;
    options.caFile = m.caFile;
    options.keepAliveSeconds = m.keepAliveSeconds;
    if (!m.passwordFile.isEmpty()) {
        QString error;
        const std::optional<QByteArray> password = readPasswordFile(m.passwordFile, &error);
        if (!password) {
            emit finished({PublishStatus::State::Off, error});
            return;
        }
        options.password = *password;
    }
    m_client = std::make_unique<MqttClient>(options);
    connect(m_client.get(), &MqttClient::connected, this, [this] {
        end({PublishStatus::State::Connected, QString()});
    });
    connect(m_client.get(), &MqttClient::refused, this, [this](const QString &reason) {
        end({PublishStatus::State::Refused, reason});
    });
    connect(m_client.get(), &MqttClient::unreachable, this, [this](const QString &reason) {
        end({PublishStatus::State::Connecting, reason});
    });
    m_timeout.start(kTimeoutMs);
    m_client->start();
}

void BrokerProbe::end(const PublishStatus &result)
{
    m_timeout.stop();
    if (!m_client)
        return;
    // Not from inside the client's own signal: the client goes on the next turn.
    m_client->disconnectCleanly(QDeadlineTimer(500));
    m_client.release()->deleteLater();
    emit finished(result);
}
