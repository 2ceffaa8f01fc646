/*
 * Tries out one set of broker settings and reports how it went. start() builds a throwaway client;
 * whichever comes first of a connection, an error or the timeout leads to end(), which gives the
 * client up and emits finished().
 */
#include "broker_probe.h"

#include "mqtt/mqtt_client.h"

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
    QString error;
    const std::optional<mqtt::Credentials> credentials =
        mqtt::readCredentials(m.user, m.passwordFile, m.caFile, &error);
    if (!credentials) {
        // Emitted before start() returns, with m_client already empty, so the receiver must be
        // connected beforehand.
        emit finished({PublishStatus::State::Off, error});
        return;
    }
    mqtt::Client::Options options;
    options.host = m.host;
    options.port = m.port;
    options.clientId = m.clientId() + QStringLiteral("-test");
    options.credentials = *credentials;
    options.keepAliveSeconds = m.keepAliveSeconds;
    m_client = std::make_unique<mqtt::Client>(options);
    connect(m_client.get(), &mqtt::Client::stateChanged, this, [this](mqtt::Client::State state) {
        if (state == mqtt::Client::State::Connected)
            end({PublishStatus::State::Connected, QString()});
    });
    connect(m_client.get(), &mqtt::Client::errorOccurred, this,
            [this](mqtt::Client::Error error, const QString &reason) {
                // These three stem from the settings or the broker's answer; Unreachable,
                // ConnectionLost and TakenOver are told as Connecting.
                const bool refused = error == mqtt::Client::Error::Refused ||
                                     error == mqtt::Client::Error::TlsError ||
                                     error == mqtt::Client::Error::SetupError;
                end({refused ? PublishStatus::State::Refused : PublishStatus::State::Connecting,
                     reason});
            });
    m_timeout.start(kTimeoutMs);
    m_client->start();
}

void BrokerProbe::end(const PublishStatus &result)
{
    m_timeout.stop();
    // Empty if a dropped probe's timer fires after a start() that failed on its credentials.
    if (!m_client)
        return;
    // Not from inside the client's own signal: the client goes on the next turn.
    m_client->stop(QDeadlineTimer(500));
    // Released before finished(), so isRunning() is already false there and a receiver may call
    // start() again.
    m_client.release()->deleteLater();
    emit finished(result);
}
