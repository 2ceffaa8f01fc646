#include "record_delivery.h"

#include "publish/delivery_cursor.h"
#include "publish/mqtt_client.h"

#include <QtConcurrent/QtConcurrentRun>

namespace
{
// Cursor writes are gathered: a crash before one only means duplicates.
constexpr int kCursorSaveDelayMs = 1000;
} // namespace

RecordDelivery::RecordDelivery(MqttClient &client, Config config, const RegionalFormat &format,
                               const QDateTime &startTime,
                               std::function<void(const QString &)> warn, QObject *parent)
    : QObject(parent), m_client(client), m_config(std::move(config)), m_format(format),
      m_warn(std::move(warn)), m_latestWritten(startTime.toSecsSinceEpoch())
{
    bool missing = false;
    const std::optional<QDateTime> stored = deliverycursor::read(m_config.cursorPath, &missing);
    if (stored) {
        m_cursor = *stored;
        m_savedCursor = m_cursor;
    } else {
        if (!missing)
            m_warn(QStringLiteral("%1 holds no time: publishing starts from now")
                       .arg(m_config.cursorPath));
        // A second before the start: the first record of this run may carry
        // the start's own second, and the replay sends what is after the cursor.
        m_cursor = QDateTime::fromSecsSinceEpoch(startTime.toSecsSinceEpoch() - 1, Qt::LocalTime);
        saveCursor();
    }
    m_lastQueued = m_cursor;

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kCursorSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &RecordDelivery::saveCursor);
    connect(&m_client, &MqttClient::connected, this, &RecordDelivery::connected);
    connect(&m_client, &MqttClient::connectionLost, this, &RecordDelivery::connectionLost);
    connect(&m_client, &MqttClient::unreachable, this, &RecordDelivery::connectionLost);
    connect(&m_client, &MqttClient::refused, this, &RecordDelivery::connectionLost);
    connect(&m_client, &MqttClient::takenOver, this, &RecordDelivery::connectionLost);
    connect(&m_client, &MqttClient::acknowledged, this, &RecordDelivery::acknowledged);
}

RecordDelivery::~RecordDelivery()
{
    saveCursor();
}

void RecordDelivery::saveCursor()
{
    m_saveTimer.stop();
    if (m_cursor == m_savedCursor && m_savedCursor.isValid())
        return;
    if (deliverycursor::write(m_config.cursorPath, m_cursor)) {
        m_savedCursor = m_cursor;
        m_cursorWriteFailed = false;
    } else if (!m_cursorWriteFailed) {
        // Once until a write succeeds again: the broker still gets every
        // record, a restart only sends some again.
        m_cursorWriteFailed = true;
        m_warn(QStringLiteral("cannot write %1").arg(m_config.cursorPath));
    }
}

void RecordDelivery::recordWritten(const messages::Record &record)
{
    m_latestWritten = std::max(m_latestWritten, record.time.toSecsSinceEpoch());
    // While replaying, the files hold it and the replay reaches it.
    if (!m_live)
        return;
    m_waiting.append(record);
    if (m_waiting.size() > m_config.maxWaiting) {
        m_waiting.clear();
        m_live = false;
    }
    pump();
}

void RecordDelivery::connected()
{
    // A new session: what was not acknowledged goes again, from the files.
    ++m_session;
    m_inflight.clear();
    m_waiting.clear();
    m_lastQueued = m_cursor;
    m_live = false;
    pump();
}

void RecordDelivery::connectionLost()
{
    ++m_session;
    m_inflight.clear();
    m_waiting.clear();
    m_live = false;
}

void RecordDelivery::acknowledged(int messageId)
{
    for (Sent &s : m_inflight)
        if (s.messageId == messageId)
            s.acknowledged = true;
    // The cursor moves over the acknowledged front only: a record whose
    // PUBACK is missing keeps every later one from counting as delivered.
    bool moved = false;
    while (!m_inflight.isEmpty() && m_inflight.first().acknowledged) {
        m_cursor = m_inflight.takeFirst().time;
        moved = true;
    }
    if (moved && !m_saveTimer.isActive())
        m_saveTimer.start();
    pump();
}

void RecordDelivery::pump()
{
    if (!m_client.isConnected())
        return;
    if (m_live) {
        while (!m_waiting.isEmpty() && m_inflight.size() < m_config.window)
            publish(m_waiting.takeFirst());
        return;
    }
    if (!m_reading && m_inflight.size() <= m_config.window / 2)
        startRead();
}

void RecordDelivery::startRead()
{
    const int room = int(m_config.window - m_inflight.size());
    m_readSession = m_session;
    m_readUpTo = m_latestWritten;
    const QStringList files =
        replay::dayFiles(m_config.folder, m_config.location, m_lastQueued,
                         QDateTime::fromSecsSinceEpoch(m_readUpTo, Qt::LocalTime));
    m_reading = new QFutureWatcher<replay::Batch>(this);
    connect(m_reading, &QFutureWatcher<replay::Batch>::finished, this, &RecordDelivery::batchRead);
    m_reading->setFuture(QtConcurrent::run(
        replay::readAfter, files, m_lastQueued.toSecsSinceEpoch(), m_readUpTo, room, m_format));
}

void RecordDelivery::batchRead()
{
    const replay::Batch batch = m_reading->result();
    m_reading->deleteLater();
    m_reading = nullptr;
    if (m_readSession != m_session) {
        pump();
        return;
    }
    for (const messages::Record &r : batch.records) {
        publish(r);
        if (m_readSession != m_session)
            return;
    }
    // Caught up when nothing was written since the read began.
    if (batch.complete && m_readUpTo == m_latestWritten)
        m_live = true;
    pump();
}

void RecordDelivery::publish(const messages::Record &record)
{
    if (record.time <= m_lastQueued)
        return;
    const int id = m_client.publish(
        m_config.topic, messages::record(record, m_config.location, m_config.periodSeconds), 1,
        false);
    if (id == 0)
        return; // the connection is going: the next session sends it
    m_inflight.append(Sent{id, record.time, false});
    m_lastQueued = record.time;
}
