#pragma once

#include "base/regional_format.h"
#include "monitor/monitor_event.h"
#include "publish/messages.h"
#include "publish/publish_settings.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <memory>

class Monitor;
namespace mqtt
{
class Client;
}
class RecordDelivery;
class StatusServer;
struct StatusSnapshot;

// What the monitor does, told elsewhere: every record, the state, the
// availability and the events to an MQTT broker ([Mqtt]), and the live status
// on a small HTTP endpoint ([Http]). Reads both sections of the monitor's
// settings file once, at construction (after Monitor::start). Without [Mqtt]
// Host nothing is published; without [Http] Port nothing listens. The
// monitor knows nothing of it: it listens to the monitor's signals.
class Publishing : public QObject
{
    Q_OBJECT
public:
    // `warn` takes a line for a person (standard error): a setting that
    // cannot be used, a broker that refuses or cannot be reached. A setting
    // that keeps anything from being published is told in the event log too.
    Publishing(Monitor &monitor, const RegionalFormat &format,
               std::function<void(const QString &)> warn, QObject *parent = nullptr);
    ~Publishing() override;

    // At the close: "offline" and a clean disconnect, the cursor saved,
    // within the deadline.
    void finish(QDeadlineTimer deadline);

    bool isPublishing() const { return m_client != nullptr; }
    StatusSnapshot snapshot() const;

private:
    void startMqtt(const RegionalFormat &format);
    void startHttp();
    void connected();
    void recordWritten(const messages::Record &record);
    void eventLogged(MonitorEvent kind, const QDateTime &time, const QString &text);
    void publishState();
    void reportProblem(const QString &reason, bool refusal);
    void refuseToPublish(const QString &reason);

    Monitor &m_monitor;
    std::function<void(const QString &)> m_warn;
    PublishSettings m_settings;
    QString m_location;
    QDateTime m_lastRecord;
    qint64 m_personsSinceStart = 0;
    std::unique_ptr<mqtt::Client> m_client;
    std::unique_ptr<RecordDelivery> m_delivery;
    std::unique_ptr<StatusServer> m_http;
    QByteArrayList m_waitingEvents; // events while the broker is away, bounded
    bool m_refusalReported = false;
    bool m_unreachableReported = false;
    bool m_finished = false;
};
