#pragma once

#include "base/regional_format.h"
#include "monitor/monitor_event.h"
#include "publish/messages.h"
#include "publish/publish_settings.h"
#include "publish/publish_status.h"
#include "publish/state_total.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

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
// settings file at construction (after Monitor::start) and again at
// reload(). Without [Mqtt] Host nothing is published; without [Http] Port
// nothing listens. The monitor knows nothing of it: it listens to the
// monitor's signals.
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
    // The settings file changed ([Mqtt], [Http], the location): publishing
    // ends as at the close and starts again with what the file says now.
    void reload(QDeadlineTimer deadline);

    bool isPublishing() const { return m_client != nullptr; }
    const PublishSettings &settings() const { return m_settings; }
    // The settings file that holds [Mqtt] and [Http], and the location in
    // force (the counter id's default).
    QString settingsPath() const;
    QString location() const;
    // The location publishing started with (records, daily file names).
    QString publishedLocation() const { return m_location; }
    PublishStatus status() const { return m_status; }
    // What the state message and the status endpoint show now.
    StatusSnapshot snapshot();
    // The port the status endpoint listens on; 0 when none.
    quint16 httpPort() const;

signals:
    void statusChanged(const PublishStatus &status);

private:
    void start();
    void stop(QDeadlineTimer deadline);
    void startMqtt();
    void startHttp();
    void keepCounterId();
    void connected();
    void recordWritten(const messages::Record &record);
    void eventLogged(MonitorEvent kind, const QDateTime &time, const QString &text);
    void publishState();
    void reportProblem(const QString &reason, bool refusal);
    void refuseToPublish(const QString &reason);
    void reportTakeover();
    void setStatus(PublishStatus::State state, const QString &detail = QString());
    QString where() const;

    Monitor &m_monitor;
    RegionalFormat m_format;
    std::function<void(const QString &)> m_warn;
    PublishSettings m_settings;
    QString m_location;
    QDateTime m_lastRecord;
    std::optional<qint32> m_lastIncrement;
    qint64 m_personsSinceStart = 0;
    StateTotal m_total;
    std::unique_ptr<mqtt::Client> m_client;
    std::unique_ptr<RecordDelivery> m_delivery;
    std::unique_ptr<StatusServer> m_http;
    QByteArrayList m_waitingEvents; // events while the broker is away, bounded
    PublishStatus m_status;
    // The last connection state said in the event log and on standard
    // error: each change is said once, a repeat of the same is not.
    enum class Said { Nothing, Up, Down, Refused, TakenOver };
    Said m_said = Said::Nothing;
    bool m_finished = false;
};
