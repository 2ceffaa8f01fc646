#pragma once

#include "link/serial_line.h"

#include <QByteArray>
#include <QString>

#include <optional>

class EventLog;
class Totals;
struct MonitorTexts;

// What the poll tick's timers are to do after one poll.
struct PollOutcome {
    int pollIntervalMs = 300; // 300 while the counter answers, 2000 while it is silent
    bool recordTickOn = true; // the record tick is to run (started when it is not)
};

// The configured port as the settings dialog shows it.
struct PortStatus {
    QString name; // empty: no port chosen
    bool open = false;
    QString openError; // the system's reason of the last failed open
};

// The counter at the other end of the serial line: one poll at a time, with
// the photocell check, the jump filter, the link state and the error
// letters, and the two exchanges of a zeroing. Owns the line; touches no
// timer.
class CounterPoller
{
public:
    CounterPoller(Totals &totals, EventLog &log, const MonitorTexts &texts);

    // Closes the line and takes `name` as the configured port.
    void setPortName(const QString &name);
    // Opens the configured port (nothing happens when it is open); true when
    // it is open.
    bool openPort();
    // Logs the port's state: none chosen, failed, or open.
    void logPortState();
    PortStatus portStatus() const;
    bool linkUp() const { return m_linkUp; }
    // Photocell frames logged so far.
    qint64 photocellBlocks() const { return m_photocellBlocks; }
    int bytesWaiting() const { return m_line.bytesWaiting(); }

    PollOutcome poll();

    // A zeroing's first exchange: the poll request without a purge and its
    // eight-byte reply, or nothing when the counter did not answer in full.
    std::optional<QByteArray> requestTotal();
    // A zeroing's second exchange: the zero command built from that reply;
    // true when the counter confirmed it.
    bool zero(const QByteArray &countReply);

private:
    void reopenLostPort();

    Totals &m_totals;
    EventLog &m_log;
    const MonitorTexts &m_texts;
    SerialLine m_line;
    QString m_portName;
    // The line's byte total when the configured port last opened; none while
    // it has not opened since it was configured.
    std::optional<qint64> m_bytesAtOpen;
    bool m_linkUp = true;
    qint64 m_photocellBlocks = 0;
};
