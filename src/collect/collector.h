#pragma once

#include "base/clock.h"
#include "collect/alarm_book.h"
#include "collect/collect_settings.h"
#include "collect/counter_limit.h"
#include "collect/database.h"
#include "collect/mqtt_client.h"
#include "collect/refusal_log.h"

#include <QObject>
#include <QTimer>

#include <memory>

// Takes the monitors' messages from the broker and writes them to
// PostgreSQL in batches; evaluates the alarms of every counter.
//
// Storing: a persistent MQTT session, with a shared subscription when a
// share group is set (several collectors split the load). Messages are acknowledged to the broker
// only once their batch is committed (see MqttClient), so a collector that dies loses nothing: the
// broker sends again what was not acknowledged, and the database keeps one row per (counter, time).
//
// Alarms: a second, plain subscription (every message of every counter,
// retained state and availability included) feeds the AlarmBook; changes go
// to the alarms table, to <prefix>/<counter>/alarm/<kind> (retained while
// active, an empty retained message clears it) and to standard error.
class Collector : public QObject
{
    Q_OBJECT
public:
    Collector(collect::CollectSettings settings, collect::Credentials credentials,
              const Clock &clock, QObject *parent = nullptr);
    ~Collector() override;

    void start();
    // Commits what was read, acknowledges it, disconnects, then finished().
    void stop();

signals:
    void finished();

private:
    void startBroker();
    void openDatabase();
    // The message checked against the bounds and the counter limit; nothing
    // (and a refusal said at most once a minute) when it cannot be taken.
    std::optional<collect::Message> admitted(const QString &topic, const QByteArray &payload,
                                             bool sayWhy);
    void refuse(const QString &what);
    void databaseLost(const QString &reason);
    void onStoreMessage(const QString &topic, const QByteArray &payload);
    void onWatchMessage(const QString &topic, const QByteArray &payload);
    void commitBatch();
    void evaluateAlarms();
    void publishAlarm(const collect::AlarmChange &change);
    void log(const QString &line) const;
    void logBroker(const QString &which, bool up, const QString &detail);

    collect::CollectSettings m_settings;
    collect::Credentials m_credentials;
    const Clock &m_clock;
    collect::Database m_database;
    collect::AlarmBook m_alarms;
    std::unique_ptr<collect::MqttClient> m_store;
    std::unique_ptr<collect::MqttClient> m_watch;
    collect::Batch m_batch;
    QList<collect::AlarmChange> m_unwrittenAlarms;
    QTimer m_batchTimer;
    QTimer m_databaseRetry;
    QTimer m_alarmTimer;
    QTimer m_refusalTimer;
    collect::CounterLimit m_counters;
    collect::RefusalLog m_refusals;
    int m_databaseBackoffS = 1;
    bool m_databaseReportedDown = false;
    bool m_databaseEverUp = false;
    bool m_stopping = false;
    qint64 m_invalid = 0;
};
