#include "counter_poller.h"

#include "link/counter_protocol.h"
#include "monitor/event_log.h"
#include "monitor/monitor_texts.h"
#include "monitor/totals.h"

namespace
{
constexpr int kAnsweredIntervalMs = 300;
constexpr int kSilentIntervalMs = 2000;
} // namespace

CounterPoller::CounterPoller(Totals &totals, EventLog &log, const MonitorTexts &texts,
                             QObject *parent)
    : QObject(parent), m_totals(totals), m_log(log), m_texts(texts)
{
    connect(&m_line, &SerialLine::readFinished, this, &CounterPoller::onReadFinished);
}

void CounterPoller::setPortName(const QString &name)
{
    cancel();
    m_line.close();
    m_portName = name;
    m_bytesAtOpen.reset();
}

bool CounterPoller::openPort()
{
    if (m_line.isOpen())
        return true;
    if (!m_line.open(m_portName))
        return false;
    m_bytesAtOpen = m_line.bytesReceived();
    return true;
}

void CounterPoller::logPortState()
{
    if (m_portName.isEmpty())
        m_log.add(m_texts.noPortSelected);
    else if (!m_line.isOpen())
        m_log.add(m_texts.portError + QStringLiteral(" - ") + m_portName);
    else
        m_log.add(m_texts.portOpen + QStringLiteral(" - ") + m_portName);
}

PortStatus CounterPoller::portStatus() const
{
    return PortStatus{m_portName, m_line.isOpen(), m_line.lastOpenError()};
}

// A configured port that is closed (it failed to open, or its device went
// away) is tried again at each poll. The attempt does not block, and only a
// successful one shows in the log.
void CounterPoller::reopenLostPort()
{
    if (m_portName.isEmpty() || m_line.isOpen())
        return;
    // A device that reads end of file as soon as it opens (/dev/null) is
    // lost at every poll: its port line once is enough. So a reopen is news
    // only when the port never opened before, or when something came over
    // the line while it was last open (an adapter that answered, pulled out
    // and plugged in again).
    const bool news = !m_bytesAtOpen || m_line.bytesReceived() > *m_bytesAtOpen;
    if (!m_line.open(m_portName))
        return;
    // A device that hangs up at once would otherwise log its port line at
    // every poll. It is not counted as opened: the next reopen is news still.
    if (m_line.hungUp()) {
        m_line.close();
        return;
    }
    m_bytesAtOpen = m_line.bytesReceived();
    if (news)
        logPortState();
}

void CounterPoller::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void CounterPoller::await(Step step, int count)
{
    m_step = step;
    setState(State::WaitingForReply);
    m_line.startRead(count);
}

void CounterPoller::cancel()
{
    if (m_state == State::Idle)
        return;
    ++m_exchange;
    m_line.cancelRead();
    setState(State::Idle);
}

void CounterPoller::startPoll()
{
    if (isBusy())
        return;
    ++m_exchange;
    reopenLostPort();
    if (m_line.bytesWaiting() > 0)
        await(Step::PhotocellCheck, counter::kPhotocellFrameSize);
    else
        sendPollRequest();
}

void CounterPoller::startZeroing()
{
    if (isBusy())
        return;
    ++m_exchange;
    // No purge and no check that the port is open: a closed port yields no
    // reply, which is the same failure as a silent counter.
    m_line.write(counter::pollRequest());
    await(Step::ZeroingTotal, counter::kCountReplySize);
}

void CounterPoller::onReadFinished(const QByteArray &bytes)
{
    if (m_state != State::WaitingForReply)
        return;
    setState(State::Processing);
    switch (m_step) {
    case Step::PhotocellCheck:
        if (counter::isPhotocellFrame(bytes)) {
            m_log.addDated(m_texts.photocellBlocked);
            ++m_photocellBlocks;
            m_totals.notePhotocellBlocked();
        }
        sendPollRequest();
        return;
    case Step::Reply:
        takeReply(bytes);
        return;
    case Step::Confirmation:
        takeConfirmation(bytes);
        return;
    case Step::ZeroingTotal:
        takeZeroingTotal(bytes);
        return;
    case Step::ZeroingConfirmation:
        // Nine bytes confirm; their content is not examined.
        finishZeroing(bytes.size() == counter::kZeroReplySize ? ZeroingResult::Confirmed
                                                              : ZeroingResult::NotConfirmed);
        return;
    }
}

void CounterPoller::sendPollRequest()
{
    m_line.purge();
    m_line.write(counter::pollRequest());
    await(Step::Reply, counter::kCountReplySize);
}

void CounterPoller::takeReply(const QByteArray &reply)
{
    if (reply.size() < counter::kCountReplySize) {
        if (m_linkUp) {
            m_linkUp = false;
            m_log.addDated(m_texts.noLink);
        }
        m_totals.noteNoAnswer();
        finishPoll(PollOutcome{kSilentIntervalMs, true});
        return;
    }

    if (!m_linkUp) {
        m_linkUp = true;
        m_log.addDated(m_texts.linkRestored);
    }
    if (!counter::hasStartBytes(reply)) {
        finishPoll(PollOutcome{kAnsweredIntervalMs, false});
        return;
    }

    const std::optional<qint32> first =
        counter::usableReading(reply, m_totals.hasReading(), m_totals.base());
    // Answered, but nothing read: the next real reading is still the first.
    if (!first) {
        finishPoll(PollOutcome{kAnsweredIntervalMs, true});
        return;
    }
    const qint32 a = *first;
    switch (counter::filterStep(m_totals.hasReading(), m_totals.lastReading(), a)) {
    case counter::FilterStep::TakeAsFirst:
    case counter::FilterStep::Take:
        m_totals.takeReading(a);
        break;
    case counter::FilterStep::Confirm:
        // Asked again without a purge: a real change shows twice in a row, a
        // disturbed reply does not.
        m_firstReading = a;
        m_line.write(counter::pollRequest());
        await(Step::Confirmation, counter::kCountReplySize);
        return;
    }
    m_totals.pollEnded();
    finishPoll(PollOutcome{kAnsweredIntervalMs, true});
}

void CounterPoller::takeConfirmation(const QByteArray &second)
{
    if (second.size() == counter::kCountReplySize) {
        if (!counter::hasStartBytes(second)) {
            finishPoll(PollOutcome{kAnsweredIntervalMs, false});
            return;
        }
        // There is a reading here: a reply that is no number is the base.
        const qint32 c = counter::readingOf(second).value_or(m_totals.base());
        const counter::JumpVerdict verdict =
            counter::confirmJump(m_totals.lastReading(), m_firstReading, c);
        if (verdict.take)
            m_totals.takeConfirmedJump(c, verdict.baseToZero);
    }
    m_totals.pollEnded();
    finishPoll(PollOutcome{kAnsweredIntervalMs, true});
}

void CounterPoller::takeZeroingTotal(const QByteArray &reply)
{
    if (reply.size() < counter::kCountReplySize) {
        finishZeroing(ZeroingResult::NotZeroed);
        return;
    }
    const quint64 exchange = m_exchange;
    emit totalRead(reply);
    // Recording the reading may show a file error box, and the program may
    // close or take another port meanwhile.
    if (exchange != m_exchange || m_state != State::Processing)
        return;
    m_line.write(counter::zeroCommand(reply));
    await(Step::ZeroingConfirmation, counter::kZeroReplySize);
}

// Idle first: whoever hears of the end may start the next exchange.
void CounterPoller::finishPoll(const PollOutcome &outcome)
{
    setState(State::Idle);
    emit pollFinished(outcome);
}

void CounterPoller::finishZeroing(ZeroingResult result)
{
    setState(State::Idle);
    emit zeroingFinished(result);
}
