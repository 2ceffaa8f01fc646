#include "core/app_info.h"
#include "core/clock.h"
#include "core/monitor.h"
#include "core/prompts.h"
#include "link/counter_protocol.h"
#include "link/serial_port.h"
#include "recording/schedule.h"

void Monitor::ZeroCounter()
{
    // No purge and no check that the port is open: a closed port yields no
    // reply, which is the same failure as a silent counter.
    WritePort(FPort, counter::pollRequest());
    const QByteArray reply = ReadPort(FPort, counter::kCountReplySize);
    if (reply.size() < counter::kCountReplySize) {
        m_prompts.error(kBoxCaptionPrefix + MsgError, MsgCounterNotZeroed);
        return;
    }
    // One time for the record and the zero line: that of the reply.
    const QDateTime t = m_clock.now();

    // The start bytes are not examined and the jump filter is not applied:
    // the person asked for this reading.
    const qint32 reading = counter::readingOf(reply, FBaseCount);
    FCount = reading;
    if (counter::noReadingYet(FBaseCount, FLastReading)) {
        FBaseCount = reading;
        FLastReading = reading;
    }
    ShowCount();
    // The record tick takes this second as recorded.
    FLastSlot = schedule::SecondsOfDay(t);
    FLastSlotDay = t.date();
    RecordMeasurement(t);
    FBaseCount = 0;
    FCountAtZero = FCount;

    WritePort(FPort, counter::zeroCommand(reply));
    // Nine bytes confirm; their content is not examined.
    if (ReadPort(FPort, counter::kZeroReplySize).size() == counter::kZeroReplySize)
        AddLogLine(Stamp(t) + QStringLiteral(" - ") + MsgZero);
    else
        m_prompts.error(kBoxCaptionPrefix + MsgError, MsgZeroNotConfirmed);
}
