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
#include <optional>

namespace mqtt
{
class Client;
}

// Gets every record to the broker at least once, in order, over outages and
// restarts. The daily files are the durable log: a cursor file holds the
// time of the last record the broker acknowledged, and after each (re)connect
// the records after it are read back from the daily files (on a worker
// thread, each file once per catch-up) and published in file order; only
// then do live records go out directly, so none overtakes the replay. At
// most `window` records are unacknowledged at once, and live records waiting
// for the window are bounded too (past that, the files take over again).
//
// "After the cursor" is a place in the files, not a time: the replay starts
// after the first row at or past the cursor's time and then sends every row
// in file order, so rows whose time went backwards (a clock set back) are
// sent too. A cursor later than every row (a clock that ran fast, a hand
// edit) is corrected to the newest row, with one warning.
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
    void startCatchUp();
    void startRead();
    void fileRead();
    void publish(const messages::Record &record);

    mqtt::Client &m_client;
    Config m_config;
    RegionalFormat m_format;
    std::function<void(const QString &)> m_warn;
    QDateTime m_cursor;
    QDateTime m_savedCursor;
    bool m_cursorWriteFailed = false;
    bool m_cursorMadeAtStart = false; // no cursor file: the start time stands in
    qint64 m_latestWritten = 0;       // epoch second of the latest row known on disk
    quint64 m_writtenCount = 0;       // rows written while this program runs
    bool m_live = false;
    QList<Sent> m_inflight;
    QList<messages::Record> m_waiting;
    quint64 m_session = 0;
    // The catch-up: its files, the file being read and the rows taken from
    // it, the rows read and not yet sent, whether the cursor's row was passed,
    // and the last row seen (in file order).
    QStringList m_files;
    qsizetype m_fileIndex = 0;
    qsizetype m_rowsTaken = 0;
    bool m_atEnd = true; // the newest file read to its end
    QList<messages::Record> m_readRows;
    bool m_pastCursor = false;
    std::optional<messages::Record> m_lastSeen;
    // The read under way: its session, and the rows written when it began.
    QFutureWatcher<replay::FileRows> *m_reading = nullptr;
    quint64 m_readSession = 0;
    quint64 m_writtenAtRead = 0;
    QTimer m_saveTimer;
};
