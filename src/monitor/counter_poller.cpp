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

CounterPoller::CounterPoller(Totals &totals, EventLog &log, const MonitorTexts &texts)
    : m_totals(totals), m_log(log), m_texts(texts)
{
}

void CounterPoller::setPortName(const QString &name)
{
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

PollOutcome CounterPoller::poll()
{
    reopenLostPort();

    if (m_line.bytesWaiting() > 0) {
        if (counter::isPhotocellFrame(m_line.read(counter::kPhotocellFrameSize))) {
            m_log.addDated(m_texts.photocellBlocked);
            ++m_photocellBlocks;
            m_totals.notePhotocellBlocked();
        }
    }

    m_line.purge();
    m_line.write(counter::pollRequest());
    const QByteArray reply = m_line.read(counter::kCountReplySize);

    if (reply.size() < counter::kCountReplySize) {
        if (m_linkUp) {
            m_linkUp = false;
            m_log.addDated(m_texts.noLink);
        }
        m_totals.noteNoAnswer();
        return PollOutcome{kSilentIntervalMs, true};
    }

    if (!m_linkUp) {
        m_linkUp = true;
        m_log.addDated(m_texts.linkRestored);
    }
    if (!counter::hasStartBytes(reply))
        return PollOutcome{kAnsweredIntervalMs, false};

    const std::optional<qint32> first =
        counter::usableReading(reply, m_totals.hasReading(), m_totals.base());
    // Answered, but nothing read: the next real reading is still the first.
    if (!first)
        return PollOutcome{kAnsweredIntervalMs, true};
    const qint32 a = *first;
    switch (counter::filterStep(m_totals.hasReading(), m_totals.lastReading(), a)) {
    case counter::FilterStep::TakeAsFirst:
    case counter::FilterStep::Take:
        m_totals.takeReading(a);
        break;
    case counter::FilterStep::Confirm: {
        // Asked again without a purge: a real change shows twice in a row, a
        // disturbed reply does not.
        m_line.write(counter::pollRequest());
        const QByteArray second = m_line.read(counter::kCountReplySize);
        if (second.size() == counter::kCountReplySize) {
            if (!counter::hasStartBytes(second))
                return PollOutcome{kAnsweredIntervalMs, false};
            // There is a reading here: a reply that is no number is the base.
            const qint32 c = counter::readingOf(second).value_or(m_totals.base());
            const counter::JumpVerdict verdict = counter::confirmJump(m_totals.lastReading(), a, c);
            if (verdict.take)
                m_totals.takeConfirmedJump(c, verdict.baseToZero);
        }
        break;
    }
    }
    m_totals.pollEnded();
    return PollOutcome{kAnsweredIntervalMs, true};
}

std::optional<QByteArray> CounterPoller::requestTotal()
{
    // No purge and no check that the port is open: a closed port yields no
    // reply, which is the same failure as a silent counter.
    m_line.write(counter::pollRequest());
    const QByteArray reply = m_line.read(counter::kCountReplySize);
    if (reply.size() < counter::kCountReplySize)
        return std::nullopt;
    return reply;
}

bool CounterPoller::zero(const QByteArray &countReply)
{
    m_line.write(counter::zeroCommand(countReply));
    // Nine bytes confirm; their content is not examined.
    return m_line.read(counter::kZeroReplySize).size() == counter::kZeroReplySize;
}
