#pragma once

#include "link/serial_line.h"

#include <QByteArray>
#include <QObject>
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

// The counter at the other end of the serial line: one exchange at a time,
// a poll (the photocell check, the jump filter, the link state and the error
// letters) or a zeroing (its two exchanges). Owns the line; touches no
// timer of the monitor.
//
// An exchange never blocks: it is a small state machine that sends, waits
// for the reply on the event loop (WaitingForReply), and handles it
// (Processing), which either ends it (Idle, with its finished signal) or
// sends the next request of the same exchange.
class CounterPoller : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,            // no exchange: a poll or a zeroing may start
        WaitingForReply, // a request went out (or a photocell frame is read)
        Processing,      // a reply is handled
    };
    Q_ENUM(State)

    enum class ZeroingResult {
        Confirmed,    // the counter confirmed the zero command
        NotZeroed,    // no full reply to the poll request: nothing changed
        NotConfirmed, // recorded and told to zero, but no confirmation came
        Cancelled,    // the monitor closed before it came to an end
    };
    Q_ENUM(ZeroingResult)

    CounterPoller(Totals &totals, EventLog &log, const MonitorTexts &texts,
                  QObject *parent = nullptr);

    // Ends the exchange in flight (see cancel()), closes the line and takes
    // `name` as the configured port.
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

    State state() const { return m_state; }
    bool isBusy() const { return m_state != State::Idle; }

    // Starts one poll; pollFinished() brings what the timers are to do.
    // Only while idle.
    void startPoll();
    // Starts a zeroing: the poll request without a purge and its eight-byte
    // reply; with a full reply, totalRead() (handled before anything else
    // goes out), then the zero command built from that reply and its
    // confirmation. zeroingFinished() tells the end. Only while idle.
    void startZeroing();
    // Ends the exchange in flight without its outcome: no line, no finished
    // signal. The bytes of a late reply are purged by the next poll.
    void cancel();

signals:
    void stateChanged(CounterPoller::State state);
    void pollFinished(const PollOutcome &outcome);
    // A zeroing's reply to the poll request, eight bytes, not examined.
    void totalRead(const QByteArray &countReply);
    void zeroingFinished(CounterPoller::ZeroingResult result);

private:
    // What the reply awaited belongs to.
    enum class Step {
        PhotocellCheck,
        Reply,
        Confirmation,
        ZeroingTotal,
        ZeroingConfirmation,
    };

    void reopenLostPort();
    void setState(State state);
    void await(Step step, int count);
    void onReadFinished(const QByteArray &bytes);
    void sendPollRequest();
    void takeReply(const QByteArray &reply);
    void takeConfirmation(const QByteArray &second);
    void takeZeroingTotal(const QByteArray &reply);
    void finishPoll(const PollOutcome &outcome);
    void finishZeroing(ZeroingResult result);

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

    State m_state = State::Idle;
    Step m_step = Step::Reply;
    // The first reading of a poll whose jump the second request is to confirm.
    qint32 m_firstReading = 0;
    // Counts exchanges, so that one cancelled while its reply is handled
    // goes no further.
    quint64 m_exchange = 0;
};
