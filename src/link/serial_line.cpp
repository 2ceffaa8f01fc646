#include "link/serial_line.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>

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

// Starts a single-shot timer that fires no earlier than `deadlineNs`.
void startUntil(QTimer &timer, qint64 deadlineNs)
{
    const qint64 leftNs = deadlineNs - nowNs();
    timer.start(leftNs <= 0 ? 0 : int((leftNs + 999999) / 1000000));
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

SerialLine::SerialLine(QObject *parent) : QObject(parent)
{
    for (QTimer *timer : {&m_totalTimer, &m_gapTimer}) {
        timer->setSingleShot(true);
        // The rule counts in milliseconds: a coarse timer may be 5 % late.
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_totalTimer, &QTimer::timeout, this, &SerialLine::onTimeout);
    connect(&m_gapTimer, &QTimer::timeout, this, &SerialLine::onTimeout);
}

SerialLine::~SerialLine()
{
    close();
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
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialLine::onReadable);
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
    stopWaiting();
    m_reading = false;
    m_bytes.clear();
    // Off before the descriptor goes: its number may soon name another file.
    // Deleted later, since a hang-up closes the line from the notifier's own
    // signal.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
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
    // This does not hold the event loop: the line has no flow control, so the
    // driver sends what it queued on its own at the line's speed, and the
    // counter's messages are 1 or 7 bytes, each followed by a wait for the
    // reply; the queue takes them at once. Only a peer that takes no bytes
    // at all for hours (a pseudo-terminal that nobody reads) could fill it;
    // the wait for room, as a blocking write would wait, then ends after 2 s.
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

void SerialLine::startRead(int count)
{
    // One read at a time: a new one replaces one still waiting.
    stopWaiting();
    m_reading = true;
    m_wanted = qMax(count, 0);
    m_bytes.clear();
    m_slept = false;
    m_sleeping = false;
    m_lastByteNs = 0;
    const qint64 start = nowNs();
    if (!isOpen() || m_wanted == 0) {
        // Nothing to wait for: the read yields nothing, from the event loop
        // all the same, so that a caller never sees its own call return into
        // its handler.
        m_totalEndNs = start;
        m_totalTimer.start(0);
        return;
    }
    m_totalEndNs = start + (qint64(m_multiplierMs) * m_wanted + m_constantMs) * 1000000;
    startUntil(m_totalTimer, m_totalEndNs);
    // Bytes already waiting count at once: the notifier fires for them on
    // the next pass of the event loop.
    m_notifier->setEnabled(true);
}

void SerialLine::cancelRead()
{
    stopWaiting();
    m_reading = false;
    m_bytes.clear();
}

void SerialLine::stopWaiting()
{
    m_totalTimer.stop();
    m_gapTimer.stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_sleeping = false;
}

// One read of what has come, up to what the read still wants. Bytes read
// right after the wait for the rest of a reply (`dateByLine`) are dated when
// the line brought them, one byte time after another from the last byte
// seen, never later than now.
SerialLine::Take SerialLine::takeBytes(bool dateByLine)
{
    // Asked first: with no byte waiting, a read on a terminal set to return
    // at once yields 0 bytes, which must not be taken for its end of file.
    pollfd p{m_fd, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0)
        return errno == EINTR ? Take::Nothing : Take::Ended;
    if (ready == 0)
        return Take::Nothing;
    if (!(p.revents & POLLIN))
        return Take::Gone; // hung up, or an error on the line
    char buffer[256];
    const int want = int(qMin<qsizetype>(m_wanted - m_bytes.size(), sizeof buffer));
    const ssize_t n = ::read(m_fd, buffer, want);
    if (n > 0) {
        m_bytes.append(buffer, n);
        m_bytesReceived += n;
        const qint64 now = nowNs();
        m_lastByteNs = dateByLine ? std::min(now, m_lastByteNs + n * kByteNs) : now;
        return Take::Bytes;
    }
    // End of file on a terminal that said it had bytes, or an error: the
    // device went away.
    const bool gone = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (n == 0 || (n < 0 && isGoneError(errno)))
        return Take::Gone;
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
        return gone ? Take::Gone : Take::Nothing;
    return gone ? Take::Gone : Take::Ended;
}

void SerialLine::onReadable()
{
    if (!m_reading) {
        m_notifier->setEnabled(false);
        return;
    }
    switch (takeBytes(false)) {
    case Take::Gone:
        close();
        [[fallthrough]];
    case Take::Ended:
        finishRead();
        return;
    case Take::Nothing:
    case Take::Bytes:
        continueRead();
        return;
    }
}

// A timer of the read: the end of the wait for the rest of a reply, the gap
// after the last byte or the total time. What came meanwhile and waits
// unread is taken first, without waiting: the event loop may come to the
// timer after the notifier would have brought those bytes, and they came
// before the timer was looked at. Then the rule decides.
void SerialLine::onTimeout()
{
    if (!m_reading)
        return;
    if (!isOpen() || m_bytes.size() >= m_wanted) {
        finishRead();
        return;
    }
    const bool afterRest = std::exchange(m_sleeping, false);
    switch (takeBytes(afterRest)) {
    case Take::Gone:
        close();
        [[fallthrough]];
    case Take::Ended:
        finishRead();
        return;
    case Take::Nothing:
    case Take::Bytes:
        continueRead();
        return;
    }
}

// Decides, after bytes or a timer, whether the read has ended, and otherwise
// what it waits for next.
void SerialLine::continueRead()
{
    if (!isOpen() || m_bytes.size() >= m_wanted) {
        finishRead();
        return;
    }
    const qint64 now = nowNs();
    if (now >= m_totalEndNs) {
        finishRead();
        return;
    }
    // A timer may fire a little before its millisecond: set it again.
    if (!m_totalTimer.isActive())
        startUntil(m_totalTimer, m_totalEndNs);
    if (m_bytes.isEmpty()) {
        m_notifier->setEnabled(true);
        return;
    }
    const qint64 gapEnd = m_lastByteNs + qint64(m_intervalMs) * 1000000;
    if (now >= gapEnd) {
        finishRead();
        return;
    }
    // The rest of a reply comes a byte time after each byte: waking for
    // every one (8.3 ms apart) is what a monitor left running for months
    // pays most for. So once the first bytes are in, the notifier rests until
    // the rest is due and the rest is read in one go; only a reply still
    // short then is waited for byte by byte. The rule's result stays the
    // same: the rest ends no later than the gap after the last byte seen and
    // no later than the total time, so every byte that came during it came
    // less than the gap after the one before it (the gap rule cannot have
    // fired meanwhile) and within the total time. A reply complete after the
    // rest, as every normal one is, is what waking for each byte would have
    // read. For a reply still short, the bytes read after the rest are dated
    // when the line brought them (see takeBytes): that is when a counter that
    // sends without a pause sends them, and the gap after them counts from
    // there, as it did when each byte woke the read.
    if (!m_slept) {
        m_slept = true;
        m_sleeping = true;
        m_notifier->setEnabled(false);
        const qint64 restDue = m_lastByteNs + (m_wanted - m_bytes.size()) * kByteNs + kByteNs / 2;
        startUntil(m_gapTimer, std::min({restDue, gapEnd, m_totalEndNs}));
        return;
    }
    m_notifier->setEnabled(true);
    startUntil(m_gapTimer, gapEnd);
}

void SerialLine::finishRead()
{
    stopWaiting();
    m_reading = false;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    emit readFinished(bytes);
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
