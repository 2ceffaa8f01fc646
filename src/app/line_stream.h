#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>

class QSocketNotifier;

// Lines for a stream that must never hold up the monitor (standard output or
// standard error, read by a journal, a pipe or a terminal): written without
// blocking; what the reader has not taken yet waits in a small bounded queue
// (the kernel's pipe or socket buffer holds the bulk), and lines that do not
// fit are dropped and counted, with one notice once the reader takes lines
// again. A reader that went away (a closed pipe) is given up on. The event
// log file is the record; these lines are a courtesy.
class LineStream : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kDefaultMaxQueuedBytes = 1024;

    // Sets O_NONBLOCK on `fd`; the destructor takes it off again if it was
    // not set before.
    explicit LineStream(int fd, qsizetype maxQueuedBytes = kDefaultMaxQueuedBytes,
                        QObject *parent = nullptr);
    ~LineStream() override;

    // `line` and a line end, whole or not at all. A line always fits an
    // empty queue, however long.
    void writeLine(const QByteArray &line);
    // Waits until the queue is out, the reader is gone or the deadline has
    // passed; true when nothing is left waiting.
    bool drain(QDeadlineTimer deadline);

    qint64 droppedLines() const { return m_dropped; }
    qsizetype queuedBytes() const { return m_queue.size(); }
    bool readerGone() const { return m_gone; }

private:
    bool fits(qsizetype bytes) const;
    void queueNoticeIfDue();
    void writeQueued();

    int m_fd;
    bool m_madeNonBlocking = false;
    qsizetype m_max;
    QByteArray m_queue;
    qint64 m_dropped = 0;
    qint64 m_noticed = 0;
    bool m_gone = false;
    QSocketNotifier *m_notifier = nullptr;
};
