#pragma once

#include "base/clock.h"
#include "collect/alarm_book.h"
#include "collect/collect_settings.h"
#include "collect/counter_limit.h"
#include "collect/database.h"
#include "collect/refusal_log.h"
#include "mqtt/back_off.h"
#include "mqtt/mqtt_client.h"

#include <QObject>
#include <QTimer>

#include <memory>

// Takes the monitors' messages from the broker and writes them to
// PostgreSQL in batches; evaluates the alarms of every counter.
//
// Storing: a persistent MQTT session, with a shared subscription when a
// share group is set (several collectors split the load). Messages are acknowledged to the broker
// only once their batch is committed (the client's write gate stays shut while a batch waits, see
// mqtt::Client), so a collector that dies loses nothing: the broker sends again what was not
// acknowledged, and the database keeps one row per (counter, time).
//
// Alarms: a second, plain subscription (every message of every counter,
// retained state and availability included) feeds the AlarmBook; changes go
// to the alarms table, to <prefix>/<counter>/alarm/<kind> (retained while
// active, an empty retained message clears it) and to standard error.
class Collector : public QObject
{
    Q_OBJECT
public:
    Collector(collect::CollectSettings settings, mqtt::Credentials credentials, const Clock &clock,
              QObject *parent = nullptr);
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
    // One line each way: connected, and the first failure after it.
    void reportBroker(mqtt::Client &client, const QString &which);

    collect::CollectSettings m_settings;
    mqtt::Credentials m_credentials;
    const Clock &m_clock;
    collect::Database m_database;
    collect::AlarmBook m_alarms;
    std::unique_ptr<mqtt::Client> m_store;
    std::unique_ptr<mqtt::Client> m_watch;
    collect::Batch m_batch;
    QList<collect::AlarmChange> m_unwrittenAlarms;
    QTimer m_batchTimer;
    QTimer m_databaseRetry;
    QTimer m_alarmTimer;
    BackOff m_databaseBackOff{std::chrono::seconds(1), std::chrono::seconds(30)};
    QTimer m_refusalTimer;
    collect::CounterLimit m_counters;
    collect::RefusalLog m_refusals;
    bool m_databaseReportedDown = false;
    bool m_databaseEverUp = false;
    bool m_stopping = false;
    qint64 m_invalid = 0;
    QSet<QString> m_withdrawn; // counter/kind: retained alarms of retired counters withdrawn
};
