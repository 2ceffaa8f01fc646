#include "link/serial_port.h"

#include <QFile>
#include <QHash>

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

struct ReadTimeouts {
    quint32 multiplierMs = 30;
    quint32 constantMs = 200;
    quint32 intervalMs = 70;
};

// The driver keeps no read time-outs of this kind, so they live here, one set
// per open descriptor. Only the GUI thread reads the port.
QHash<int, ReadTimeouts> &timeoutsByHandle()
{
    static QHash<int, ReadTimeouts> table;
    return table;
}

QString &lastOpenError()
{
    static QString text;
    return text;
}

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

speed_t speedFor(quint32 baudRate)
{
    switch (baudRate) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B1200;
    }
}

tcflag_t sizeFor(quint8 byteSize)
{
    switch (byteSize) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// The line as the counter needs it: raw bytes, no flow control of any kind,
// the receiver on, modem lines not watched.
void applyLine(termios &tio, quint32 baudRate, quint8 byteSize, quint8 parity, quint8 stopBits)
{
    cfmakeraw(&tio);
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= sizeFor(byteSize) | CLOCAL | CREAD;
    // Line-control codes: parity 0 none, 1 odd, 2 even; stop bits 0 one,
    // anything else two.
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits != 0)
        tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speedFor(baudRate));
    cfsetospeed(&tio, speedFor(baudRate));
}

bool isGoneError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

} // namespace

QString DevicePathForPortName(const QString &name)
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

bool OpenPort(PortHandle &handle, const QString &name, quint32 baudRate, quint8 byteSize,
              quint8 parity, quint8 stopBits)
{
    if (handle != kInvalidHandle)
        return true;
    const QString path = DevicePathForPortName(name);
    if (path.isEmpty()) {
        handle = kInvalidHandle;
        lastOpenError() = QString::fromLocal8Bit(strerror(ENOENT));
        return false;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        handle = kInvalidHandle;
        lastOpenError() = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Only a character device can be the line: a regular file or a pipe named
    // by mistake must not receive poll requests.
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        handle = kInvalidHandle;
        lastOpenError() = QString::fromLocal8Bit(strerror(ENOTTY));
        return false;
    }
    // Exclusive use: the lock keeps out every other opener, root included;
    // TIOCEXCL refuses further opens of the terminal itself.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        handle = kInvalidHandle;
        lastOpenError() = QString::fromLocal8Bit(strerror(error == EWOULDBLOCK ? EBUSY : error));
        return false;
    }
    ioctl(fd, TIOCEXCL);
    handle = fd;
    timeoutsByHandle().insert(fd, ReadTimeouts());

    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        lastOpenError() = QString::fromLocal8Bit(strerror(errno));
        return false; // the handle stays open with the line as it was
    }
    applyLine(tio, baudRate, byteSize, parity, stopBits);
    tcsetattr(fd, TCSANOW, &tio);
    // DTR and RTS inactive; a pseudo-terminal has no modem lines and refuses.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    SetReadTimeouts(fd, 30, 200, 70);
    // A freshly opened port starts with empty queues.
    tcflush(fd, TCIOFLUSH);
    return true;
}

void ClosePort(PortHandle &handle)
{
    if (handle == kInvalidHandle)
        return;
    // The exclusive mark belongs to the terminal, not to this descriptor: clear
    // it, or nobody (this program included) could open the port again while
    // another descriptor keeps the terminal alive.
    ioctl(handle, TIOCNXCL);
    timeoutsByHandle().remove(handle);
    // Linux releases the descriptor even when close reports an error, so the
    // number must not be kept: it may soon name another file.
    ::close(handle);
    handle = kInvalidHandle;
}

int BytesWaiting(PortHandle handle)
{
    if (handle == kInvalidHandle)
        return 0;
    int count = 0;
    if (ioctl(handle, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void SetReadTimeouts(PortHandle handle, quint32 totalMultiplierMs, quint32 totalConstantMs,
                     quint32 intervalMs)
{
    if (handle == kInvalidHandle)
        return;
    timeoutsByHandle().insert(handle, ReadTimeouts{totalMultiplierMs, totalConstantMs, intervalMs});
}

void PurgePort(PortHandle handle)
{
    if (handle != kInvalidHandle)
        tcflush(handle, TCIFLUSH);
}

int WritePort(PortHandle &handle, const QByteArray &bytes)
{
    if (handle == kInvalidHandle)
        return 0;
    // The descriptor does not block; wait for room as a blocking write would,
    // but never for ever: a line without flow control drains on its own.
    constexpr qint64 kMaxWaitNs = 2'000'000'000;
    const qint64 start = nowNs();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(handle, bytes.constData() + written, bytes.size() - written);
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
            pollfd p{handle, POLLOUT, 0};
            const timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
            ppoll(&p, 1, &ts, nullptr);
            continue;
        }
        if (n < 0 && isGoneError(errno))
            ClosePort(handle);
        break;
    }
    return int(written);
}

QByteArray ReadPort(PortHandle &handle, int count)
{
    QByteArray bytes;
    if (handle == kInvalidHandle || count <= 0)
        return bytes;
    const ReadTimeouts t = timeoutsByHandle().value(handle);
    const qint64 start = nowNs();
    const qint64 totalEnd = start + (qint64(t.multiplierMs) * count + t.constantMs) * 1000000;
    qint64 lastByte = 0;
    char buffer[256];
    while (bytes.size() < count) {
        qint64 end = totalEnd;
        if (!bytes.isEmpty())
            end = qMin(end, lastByte + qint64(t.intervalMs) * 1000000);
        const qint64 left = end - nowNs();
        if (left <= 0)
            break;
        pollfd p{handle, POLLIN, 0};
        const timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
        const int ready = ppoll(&p, 1, &ts, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue; // the loop head decides whether time is up
        bool gone = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (p.revents & POLLIN) {
            const int want = int(qMin<qsizetype>(count - bytes.size(), sizeof buffer));
            const ssize_t n = ::read(handle, buffer, want);
            if (n > 0) {
                bytes.append(buffer, n);
                lastByte = nowNs();
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // End of file on a terminal, or an error: the device went away.
            gone = n == 0 || isGoneError(errno) || gone;
            if (!gone)
                break;
        }
        if (gone) {
            ClosePort(handle);
            break;
        }
    }
    return bytes;
}

bool PortHungUp(PortHandle handle)
{
    if (handle == kInvalidHandle)
        return false;
    pollfd p{handle, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

QString LastOpenError()
{
    return lastOpenError();
}
