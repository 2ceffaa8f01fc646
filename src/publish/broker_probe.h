#pragma once

#include "publish/publish_settings.h"
#include "publish/publish_status.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace mqtt
{
class Client;
}

// The settings page's "Test": one connection to the broker with the given
// settings, under a client id of its own (the monitor's own connection is
// not taken over), closed again at once. finished() tells what happened:
// Connected, Refused with the reason, or Connecting with why no connection
// was made (not reached, no answer within the time).
class BrokerProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    explicit BrokerProbe(QObject *parent = nullptr);
    ~BrokerProbe() override;

    // A probe under way is dropped.
    void start(const MqttSettings &settings);
    bool isRunning() const { return m_client != nullptr; }

signals:
    void finished(const PublishStatus &result);

private:
    void end(const PublishStatus &result);

    std::unique_ptr<mqtt::Client> m_client;
    QTimer m_timeout;
};
