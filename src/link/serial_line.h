#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// "COMn" names /dev/ttyS(n-1), whatever the letter case; a name that begins
// with "/" is a device path. Anything else names no device (empty result).
QString devicePathForPortName(const QString &name);

// The serial line to the counter on POSIX termios: 1200 baud, 8N1, no flow
// control, DTR and RTS inactive, for exclusive use. Owns its descriptor.
class SerialLine
{
public:
    SerialLine() = default;
    ~SerialLine() { close(); }
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // An open line returns true at once and nothing else happens. Otherwise
    // opens the device that `portName` names; only a character device that
    // nobody else holds is taken. Both queues start empty. A device without
    // terminal settings (/dev/null) is taken as it is. True when the line is
    // open.
    bool open(const QString &portName);
    // Always leaves the line closed, even when the system's close fails.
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
    // Sends the bytes, waiting for room at most 2 s; a hang-up or a vanished
    // device closes the line. The count written.
    int write(const QByteArray &bytes);
    // Up to `count` bytes under the read time-out rule, possibly none. A
    // hang-up ends the read at once and closes the line.
    QByteArray read(int count);
    // True when the device behind the open line has gone away.
    bool hungUp() const;
    // Bytes read over the object's life, across closes and opens.
    qint64 bytesReceived() const { return m_bytesReceived; }

private:
    int m_fd = -1;
    quint32 m_multiplierMs = 30;
    quint32 m_constantMs = 200;
    quint32 m_intervalMs = 70;
    QString m_lastOpenError;
    qint64 m_bytesReceived = 0;
};
