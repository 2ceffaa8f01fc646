#pragma once

#include "base/regional_format.h"
#include "publish/messages.h"
#include "publish/replay_reader.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace mqtt
{
class Client;
}

// Gets every record to the broker at least once, in order, over outages and
// restarts. The daily files are the durable log: a cursor file holds the
// time of the last record the broker acknowledged, and after each (re)connect
// the records after it are read back from the daily files (on a worker
// thread, a bounded batch at a time) and published in order; only then do
// live records go out directly, so none overtakes the replay. At most
// `window` records are unacknowledged at once, and live records waiting for
// the window are bounded too (past that, the files take over again).
class RecordDelivery : public QObject
{
    Q_OBJECT
public:
    struct Config {
        QString topic;    // "<prefix>/<counter>/record"
        QString location; // the settings' location: message field and file names
        QString folder;   // the daily files' folder
        int periodSeconds = 0;
        QString cursorPath;
        int window = 16;
        int maxWaiting = 256;
    };

    // Reads the cursor; without a cursor file (the first run) the start time
    // becomes the cursor and is written at once: nothing older than the
    // program's start is replayed. `warn` takes a message for a person.
    RecordDelivery(mqtt::Client &client, Config config, const RegionalFormat &format,
                   const QDateTime &startTime, std::function<void(const QString &)> warn,
                   QObject *parent = nullptr);
    ~RecordDelivery() override;

    // A record whose daily row is on disk.
    void recordWritten(const messages::Record &record);

    // Writes the cursor now when it moved.
    void saveCursor();

    QDateTime cursor() const { return m_cursor; }
    qsizetype inFlight() const { return m_inflight.size(); }
    bool isLive() const { return m_live; }

private:
    struct Sent {
        int messageId = 0;
        QDateTime time;
        bool acknowledged = false;
    };
    void connected();
    void connectionLost();
    void acknowledged(int messageId);
    void pump();
    void startRead();
    void batchRead();
    void publish(const messages::Record &record);

    mqtt::Client &m_client;
    Config m_config;
    RegionalFormat m_format;
    std::function<void(const QString &)> m_warn;
    QDateTime m_cursor;
    QDateTime m_savedCursor;
    bool m_cursorWriteFailed = false;
    QDateTime m_lastQueued;     // the last record handed to the broker this session
    qint64 m_latestWritten = 0; // epoch second of the latest row known on disk
    bool m_live = false;
    QList<Sent> m_inflight;
    QList<messages::Record> m_waiting;
    quint64 m_session = 0;
    // The read under way: its session and range end.
    QFutureWatcher<replay::Batch> *m_reading = nullptr;
    quint64 m_readSession = 0;
    qint64 m_readUpTo = 0;
    QTimer m_saveTimer;
};
