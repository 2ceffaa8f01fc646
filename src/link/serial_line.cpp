#include "link/serial_line.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// One byte on the line: a start bit, 8 data bits and a stop bit at 1200 baud.
constexpr qint64 kByteNs = 10 * 1000000000LL / 1200;

void sleepUntil(qint64 ns)
{
    const timespec until{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The line as the counter needs it: raw bytes at 1200 baud, 8N1, no flow
// control of any kind, the receiver on, modem lines not watched.
void applyLine(termios &tio)
{
    cfmakeraw(&tio);
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B1200);
    cfsetospeed(&tio, B1200);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

bool isGoneError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

} // namespace

QString devicePathForPortName(const QString &name)
{
    if (name.startsWith(u'/'))
        return name;
    if (name.size() > 3 && name.left(3).compare(QStringLiteral("COM"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int n = name.mid(3).toInt(&ok);
        if (ok && n >= 1 && name.at(3).isDigit())
            return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
    }
    return QString();
}

bool SerialLine::open(const QString &portName)
{
    if (isOpen())
        return true;
    const QString path = devicePathForPortName(portName);
    if (path.isEmpty()) {
        m_lastOpenError = systemError(ENOENT);
        return false;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_lastOpenError = systemError(errno);
        return false;
    }
    // Only a character device can be the line: a regular file or a pipe named
    // by mistake must not receive poll requests.
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        m_lastOpenError = systemError(ENOTTY);
        return false;
    }
    // Exclusive use: the lock keeps out every other opener, root included;
    // TIOCEXCL refuses further opens of the terminal itself.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        m_lastOpenError = systemError(error == EWOULDBLOCK ? EBUSY : error);
        return false;
    }
    ioctl(fd, TIOCEXCL);
    m_fd = fd;
    setReadTimeouts(30, 200, 70);

    // A character device that is no terminal has no line settings: it is
    // used as it is, and the poll finds out whether anything answers.
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return true;
    applyLine(tio);
    tcsetattr(fd, TCSANOW, &tio);
    // DTR and RTS inactive; a pseudo-terminal has no modem lines and refuses.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    // A freshly opened line starts with empty queues: stale bytes would be
    // read as a reply.
    tcflush(fd, TCIOFLUSH);
    return true;
}

void SerialLine::close()
{
    if (!isOpen())
        return;
    // The exclusive mark belongs to the terminal, not to this descriptor: clear
    // it, or nobody (this program included) could open the port again while
    // another descriptor keeps the terminal alive.
    ioctl(m_fd, TIOCNXCL);
    // Linux releases the descriptor even when close reports an error, so the
    // number must not be kept: it may soon name another file.
    ::close(m_fd);
    m_fd = -1;
}

void SerialLine::setReadTimeouts(quint32 totalMultiplierMs, quint32 totalConstantMs,
                                 quint32 intervalMs)
{
    m_multiplierMs = totalMultiplierMs;
    m_constantMs = totalConstantMs;
    m_intervalMs = intervalMs;
}

int SerialLine::bytesWaiting() const
{
    if (!isOpen())
        return 0;
    int count = 0;
    if (ioctl(m_fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void SerialLine::purge()
{
    if (isOpen())
        tcflush(m_fd, TCIFLUSH);
}

int SerialLine::write(const QByteArray &bytes)
{
    if (!isOpen())
        return 0;
    // The descriptor does not block; wait for room as a blocking write would,
    // but never for ever: a line without flow control drains on its own.
    constexpr qint64 kMaxWaitNs = 2'000'000'000;
    const qint64 start = nowNs();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + written, bytes.size() - written);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const qint64 left = kMaxWaitNs - (nowNs() - start);
            if (left <= 0)
                break;
            pollfd p{m_fd, POLLOUT, 0};
            const timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
            ppoll(&p, 1, &ts, nullptr);
            continue;
        }
        if (n < 0 && isGoneError(errno))
            close();
        break;
    }
    return int(written);
}

QByteArray SerialLine::read(int count)
{
    QByteArray bytes;
    if (!isOpen() || count <= 0)
        return bytes;
    const qint64 start = nowNs();
    const qint64 totalEnd = start + (qint64(m_multiplierMs) * count + m_constantMs) * 1000000;
    const qint64 intervalNs = qint64(m_intervalMs) * 1000000;
    qint64 lastByte = 0;
    bool slept = false;
    bool afterSleep = false;
    char buffer[256];
    while (bytes.size() < count) {
        // The rest of a reply comes a byte time after each byte: waking for
        // every one (8.3 ms apart) is what a monitor left running for
        // months pays most for. So once the first bytes are in, sleep until
        // the rest is due and read it in one go; only a reply still short
        // then is waited for byte by byte. The rule's result stays the same:
        // the sleep ends no later than the gap after the last byte seen and
        // no later than the total time, so every byte that came during it
        // came less than the gap after the one before it (the gap rule cannot
        // have fired meanwhile) and within the total time. A reply complete
        // after the sleep, as every normal one is, is what waking for each
        // byte would have read. For a reply still short, the bytes read after
        // the sleep are dated when the line brought them, one byte time after
        // another from the last byte seen (never later than their reading):
        // that is when a counter that sends without a pause sends them, and
        // the gap after them counts from there, as it did when each byte
        // woke the read.
        if (!bytes.isEmpty() && !slept) {
            slept = true;
            const qint64 restDue = lastByte + (count - bytes.size()) * kByteNs + kByteNs / 2;
            sleepUntil(std::min({restDue, lastByte + intervalNs, totalEnd}));
            afterSleep = true;
        }
        qint64 end = totalEnd;
        if (!bytes.isEmpty())
            end = qMin(end, lastByte + intervalNs);
        // Right after the sleep, only what has come is read: no waiting.
        const qint64 left = afterSleep ? 0 : end - nowNs();
        if (!afterSleep && left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        const timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
        const int ready = ppoll(&p, 1, &ts, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0) {
            afterSleep = false;
            continue; // the loop head decides whether time is up
        }
        bool gone = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (p.revents & POLLIN) {
            const int want = int(qMin<qsizetype>(count - bytes.size(), sizeof buffer));
            const ssize_t n = ::read(m_fd, buffer, want);
            if (n > 0) {
                bytes.append(buffer, n);
                m_bytesReceived += n;
                const qint64 now = nowNs();
                lastByte = afterSleep ? std::min(now, lastByte + n * kByteNs) : now;
                afterSleep = false;
                continue;
            }
            afterSleep = false;
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // End of file on a terminal, or an error: the device went away.
            gone = n == 0 || isGoneError(errno) || gone;
            if (!gone)
                break;
        }
        if (gone) {
            close();
            break;
        }
    }
    return bytes;
}

bool SerialLine::hungUp() const
{
    if (!isOpen())
        return false;
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
