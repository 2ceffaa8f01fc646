#include "record_delivery.h"

#include "mqtt/mqtt_client.h"
#include "publish/delivery_cursor.h"
#include "wire/wire_time.h"

#include <QtConcurrent/QtConcurrentRun>

namespace
{
// Cursor writes are gathered: a crash before one only means duplicates.
constexpr int kCursorSaveDelayMs = 1000;
} // namespace

RecordDelivery::RecordDelivery(mqtt::Client &client, Config config, const RegionalFormat &format,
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
        m_cursorMadeAtStart = true;
        saveCursor();
    }

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kCursorSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &RecordDelivery::saveCursor);
    connect(&m_client, &mqtt::Client::stateChanged, this, [this](mqtt::Client::State state) {
        if (state == mqtt::Client::State::Connected)
            connected();
        else
            connectionLost();
    });
    connect(&m_client, &mqtt::Client::acknowledged, this, &RecordDelivery::acknowledged);
    startCatchUp();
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
    ++m_writtenCount;
    // While replaying, the files hold it and the replay reaches it.
    if (!m_live)
        return;
    m_waiting.append(record);
    if (m_waiting.size() > m_config.maxWaiting) {
        // The files take over again, from the cursor: what is in flight
        // may go twice, nothing is skipped.
        ++m_session;
        m_inflight.clear();
        m_waiting.clear();
        m_live = false;
        startCatchUp();
    }
    pump();
}

void RecordDelivery::connected()
{
    // A new session: what was not acknowledged goes again, from the files.
    ++m_session;
    m_inflight.clear();
    m_waiting.clear();
    m_live = false;
    startCatchUp();
    pump();
}

void RecordDelivery::startCatchUp()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A cursor ahead of the clock: its day and every day up to today's
    // (where the rows written since the clock was put right are).
    const QDateTime from = std::min(m_cursor, QDateTime::fromSecsSinceEpoch(now, Qt::LocalTime));
    const QDateTime to =
        QDateTime::fromSecsSinceEpoch(std::max(m_latestWritten, now), Qt::LocalTime);
    m_files = replay::dayFiles(m_config.folder, m_config.location, from, to);
    m_fileIndex = 0;
    m_rowsTaken = 0;
    m_atEnd = m_files.isEmpty();
    m_readRows.clear();
    m_pastCursor = false;
    m_lastSeen.reset();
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
    // Rows read and not sent yet go first, as the window lets them.
    const quint64 session = m_session;
    while (!m_readRows.isEmpty() && m_inflight.size() < m_config.window) {
        publish(m_readRows.takeFirst());
        if (m_session != session)
            return;
    }
    if (!m_readRows.isEmpty() || m_reading)
        return;
    if (!m_atEnd) {
        startRead();
        return;
    }
    // Every file read to its end: caught up, unless rows came meanwhile.
    if (!m_pastCursor) {
        // No row at or past the cursor: it is later than every row (or the
        // clock). Publishing goes on after the newest row, or from now.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const bool ahead = m_cursor.toSecsSinceEpoch() > now;
        const QDateTime corrected =
            m_lastSeen ? m_lastSeen->time : QDateTime::fromSecsSinceEpoch(now - 1, Qt::LocalTime);
        if (!m_cursorMadeAtStart && (m_lastSeen || ahead))
            m_warn(
                QStringLiteral("%1 holds %2, later than %3: publishing goes on after %4")
                    .arg(m_config.cursorPath, wire::formatTime(m_cursor),
                         ahead ? QStringLiteral("the clock") : QStringLiteral("the newest record"),
                         wire::formatTime(corrected)));
        m_cursor = corrected;
        saveCursor();
        m_cursorMadeAtStart = false;
        m_pastCursor = true;
    }
    if (m_writtenAtRead == m_writtenCount) {
        m_live = true;
        return;
    }
    // Rows written since the last read: today's file again (and a new
    // day's), from where the last read stopped.
    const QStringList more = replay::dayFiles(m_config.folder, m_config.location,
                                              QDateTime::fromSecsSinceEpoch(m_latestWritten),
                                              QDateTime::fromSecsSinceEpoch(m_latestWritten));
    for (const QString &f : more) {
        if (!m_files.contains(f))
            m_files.append(f);
    }
    m_atEnd = false;
    startRead();
}

void RecordDelivery::startRead()
{
    m_readSession = m_session;
    m_writtenAtRead = m_writtenCount;
    m_reading = new QFutureWatcher<replay::FileRows>(this);
    connect(m_reading, &QFutureWatcher<replay::FileRows>::finished, this,
            &RecordDelivery::fileRead);
    m_reading->setFuture(
        QtConcurrent::run(replay::readFile, m_files.at(m_fileIndex), m_rowsTaken, m_format));
}

void RecordDelivery::fileRead()
{
    const replay::FileRows read = m_reading->result();
    m_reading->deleteLater();
    m_reading = nullptr;
    if (m_readSession != m_session) {
        pump();
        return;
    }
    // The cursor's own row (or the first one past its time) is where the
    // replay starts; from there on, every row in file order.
    for (const messages::Record &r : read.records) {
        m_lastSeen = r;
        if (m_pastCursor) {
            m_readRows.append(r);
        } else if (r.time >= m_cursor) {
            m_pastCursor = true;
            if (r.time > m_cursor)
                m_readRows.append(r);
        }
    }
    // An older day's file is done; the newest may still grow: a later read
    // takes its rows past these.
    if (m_fileIndex + 1 < m_files.size()) {
        ++m_fileIndex;
        m_rowsTaken = 0;
    } else {
        m_rowsTaken = std::max(m_rowsTaken, read.rows);
        m_atEnd = true;
    }
    pump();
}

void RecordDelivery::publish(const messages::Record &record)
{
    const int id = m_client.publish(
        m_config.topic, messages::record(record, m_config.location, m_config.periodSeconds), 1,
        false);
    if (id == 0)
        return; // the connection is going: the next session sends it
    m_inflight.append(Sent{id, record.time, false});
}
