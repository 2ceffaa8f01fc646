#include "line_stream.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

LineStream::LineStream(int fd, qsizetype maxQueuedBytes, QObject *parent)
    : QObject(parent), m_fd(fd), m_max(maxQueuedBytes)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        m_gone = true; // no such stream (closed at start)
        return;
    }
    if (!(flags & O_NONBLOCK))
        m_madeNonBlocking = ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &LineStream::writeQueued);
}

LineStream::~LineStream()
{
    // The flags belong to the open file, which the program shares with
    // whoever started it (a shell's terminal) and standard output with
    // standard error: only the flag this stream set is taken off, so the
    // order in which two streams on one file end does not matter.
    if (!m_madeNonBlocking)
        return;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
}

void LineStream::writeLine(const QByteArray &line)
{
    if (m_gone)
        return;
    queueNoticeIfDue();
    // While a notice waits for room, later lines are dropped too: the
    // notice comes right after the lines it counts.
    const qsizetype size = line.size() + 1;
    if (m_dropped > m_noticed || !fits(size)) {
        ++m_dropped;
        return;
    }
    m_queue += line;
    m_queue += '\n';
    writeQueued();
}

bool LineStream::fits(qsizetype bytes) const
{
    return m_queue.isEmpty() || m_queue.size() + bytes <= m_max;
}

void LineStream::queueNoticeIfDue()
{
    const qint64 count = m_dropped - m_noticed;
    if (count == 0)
        return;
    const QByteArray notice = "talvik90: " + QByteArray::number(count) +
                              (count == 1 ? " line" : " lines") +
                              " dropped: the reader did not keep up\n";
    if (!fits(notice.size()))
        return;
    m_queue += notice;
    m_noticed = m_dropped;
}

void LineStream::writeQueued()
{
    while (!m_gone) {
        queueNoticeIfDue();
        if (m_queue.isEmpty())
            break;
        const ssize_t n = ::write(m_fd, m_queue.constData(), size_t(m_queue.size()));
        if (n > 0) {
            m_queue.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break; // the notifier says when the reader has taken some
        } else {
            // A closed pipe (EPIPE, with SIGPIPE ignored) or a stream that
            // failed: nobody will read what waits.
            m_gone = true;
            m_queue.clear();
        }
    }
    if (m_notifier)
        m_notifier->setEnabled(!m_gone && !m_queue.isEmpty());
}

bool LineStream::drain(QDeadlineTimer deadline)
{
    writeQueued();
    while (!m_gone && !m_queue.isEmpty() && !deadline.hasExpired()) {
        pollfd p{m_fd, POLLOUT, 0};
        const qint64 left = deadline.isForever() ? -1 : deadline.remainingTime();
        if (::poll(&p, 1, int(qMin<qint64>(left, 60000))) > 0)
            writeQueued();
    }
    return m_queue.isEmpty();
}
