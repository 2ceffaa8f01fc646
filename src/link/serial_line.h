#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

class QSocketNotifier;

// "COMn" names /dev/ttyS(n-1), whatever the letter case; a name that begins
// with "/" is a device path. Anything else names no device (empty result).
QString devicePathForPortName(const QString &name);

// The serial line to the counter on POSIX termios: 1200 baud, 8N1, no flow
// control, DTR and RTS inactive, for exclusive use. Owns its descriptor.
//
// Reads never block: startRead() returns at once, and readFinished() brings
// the bytes once the read time-out rule ends the read. The waiting runs on
// the event loop: a socket notifier on the descriptor for the bytes, one
// timer for the total time and one for the gap after the last byte.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    explicit SerialLine(QObject *parent = nullptr);
    ~SerialLine() override;
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // An open line returns true at once and nothing else happens. Otherwise
    // opens the device that `portName` names; only a character device that
    // nobody else holds is taken. Both queues start empty. A device without
    // terminal settings (/dev/null) is taken as it is. True when the line is
    // open.
    bool open(const QString &portName);
    // Always leaves the line closed, even when the system's close fails. A
    // read in progress ends without readFinished().
    void close();
    // The reason of the last failed open, in the system's words.
    QString lastOpenError() const { return m_lastOpenError; }

    // The read time-out rule: a read of N bytes ends with N bytes, or
    // `intervalMs` after the last byte once one has come, or
    // `totalMultiplierMs` x N + `totalConstantMs` after it began, or at once
    // on a hang-up. Opening sets 30/200/70.
    void setReadTimeouts(quint32 totalMultiplierMs, quint32 totalConstantMs, quint32 intervalMs);

    // Received bytes not read yet; 0 when closed.
    int bytesWaiting() const;
    // Discards received, unread bytes.
    void purge();
    // Sends the bytes; a hang-up or a vanished device closes the line. The
    // count written.
    int write(const QByteArray &bytes);

    // Starts a read of up to `count` bytes under the read time-out rule; one
    // at a time. readFinished() always comes later from the event loop, never
    // from inside this call, with the bytes received (possibly none: at once
    // when the line is closed). A hang-up ends the read at once and closes
    // the line.
    void startRead(int count);
    bool isReading() const { return m_reading; }
    // Ends a read in progress without readFinished(); the bytes it took are
    // dropped.
    void cancelRead();

    // True when the device behind the open line has gone away.
    bool hungUp() const;
    // Bytes read over the object's life, across closes and opens.
    qint64 bytesReceived() const { return m_bytesReceived; }

signals:
    void readFinished(const QByteArray &bytes);

private:
    enum class Take { Nothing, Bytes, Ended, Gone };
    Take takeBytes(bool dateByLine);
    void onReadable();
    void onTimeout();
    void continueRead();
    void finishRead();
    void stopWaiting();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_multiplierMs = 30;
    quint32 m_constantMs = 200;
    quint32 m_intervalMs = 70;
    QString m_lastOpenError;
    qint64 m_bytesReceived = 0;

    // The read in progress.
    bool m_reading = false;
    int m_wanted = 0;
    QByteArray m_bytes;
    qint64 m_totalEndNs = 0;
    qint64 m_lastByteNs = 0;
    bool m_slept = false;    // the wait for the rest of the reply is over
    bool m_sleeping = false; // waiting for the rest of the reply, not woken by bytes
    QTimer m_totalTimer;
    QTimer m_gapTimer;
};
