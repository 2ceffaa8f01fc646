#include "core/error_letters.h"
#include "core/monitor.h"
#include "link/counter_protocol.h"
#include "link/serial_port.h"

namespace
{

constexpr int kAnsweredIntervalMs = 300;
constexpr int kSilentIntervalMs = 2000;

// A different interval restarts the countdown; the same one changes nothing.
void setInterval(QTimer &timer, int ms)
{
    if (timer.interval() != ms)
        timer.setInterval(ms);
}

// Enabling a running timer must not restart it.
void enable(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}

} // namespace

void Monitor::OpenConfiguredPort()
{
    OpenPort(FPort, FPortName, 1200, 8, 0, 0);
}

// A configured port that is closed (it failed to open, or its device went
// away) is tried again at each tick. The attempt does not block, and only a
// successful one shows in the log.
static void reopenLostPort(Monitor &m)
{
    if (m.FPortName.isEmpty() || m.FPort != kInvalidHandle)
        return;
    m.OpenConfiguredPort();
    if (m.FPort == kInvalidHandle)
        return;
    // A device that hangs up at once would otherwise log its port line at
    // every tick.
    if (PortHungUp(m.FPort)) {
        ClosePort(m.FPort);
        return;
    }
    m.LogPortState();
}

void Monitor::Timer1Timer()
{
    reopenLostPort(*this);

    if (BytesWaiting(FPort) > 0) {
        if (counter::isPhotocellFrame(ReadPort(FPort, counter::kPhotocellFrameSize))) {
            AddDatedLine(MsgPhotocellBlocked);
            FErrorFlags = letters::withPhotocell(FErrorFlags);
        }
    }

    PurgePort(FPort);
    WritePort(FPort, counter::pollRequest());
    const QByteArray reply = ReadPort(FPort, counter::kCountReplySize);

    if (reply.size() < counter::kCountReplySize) {
        setInterval(Timer1, kSilentIntervalMs);
        if (FLinkUp) {
            FLinkUp = false;
            AddDatedLine(MsgNoLink);
        }
        FErrorFlags = letters::withNoLink(FErrorFlags);
        enable(Timer2);
        return;
    }

    setInterval(Timer1, kAnsweredIntervalMs);
    if (!FLinkUp) {
        FLinkUp = true;
        AddDatedLine(MsgLinkRestored);
    }
    if (!counter::hasStartBytes(reply))
        return;

    const qint32 a = counter::readingOf(reply, FBaseCount);
    switch (counter::filterStep(FBaseCount, FLastReading, a)) {
    case counter::FilterStep::TakeAsFirst:
        FCount = a;
        FBaseCount = a;
        FLastReading = a;
        FCountAtZero.reset();
        break;
    case counter::FilterStep::Take:
        FCount = a;
        FCountAtZero.reset();
        break;
    case counter::FilterStep::Confirm: {
        // Asked again without a purge: a real change shows twice in a row, a
        // disturbed reply does not.
        WritePort(FPort, counter::pollRequest());
        const QByteArray second = ReadPort(FPort, counter::kCountReplySize);
        if (second.size() == counter::kCountReplySize) {
            if (!counter::hasStartBytes(second))
                return;
            const qint32 c = counter::readingOf(second, FBaseCount);
            const counter::JumpVerdict verdict = counter::confirmJump(FLastReading, a, c);
            if (verdict.take) {
                FCount = c;
                FCountAtZero.reset();
                if (verdict.baseToZero)
                    FBaseCount = 0;
            }
        }
        break;
    }
    }
    FLastReading = FCount;
    enable(Timer2);
}
