/*
 * Builds the messages sent to the counter and judges its replies, keeping no state: the last
 * reading and the base are passed in. A reply is checked for its start bytes, then read as a
 * number that filterStep weighs. Its Confirm result calls for a second poll, whose reading goes to
 * confirmJump with the first.
 */
#include "link/counter_protocol.h"

namespace counter
{

namespace
{
constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;
} // namespace

QByteArray pollRequest()
{
    return QByteArrayLiteral("r");
}

bool hasStartBytes(const QByteArray &reply)
{
    return reply.size() >= 2 && reply.at(0) == kLf && reply.at(1) == kCr;
}

bool isPhotocellFrame(const QByteArray &bytes)
{
    return bytes.size() == kPhotocellFrameSize && hasStartBytes(bytes) && bytes.at(2) == 'F';
}

std::optional<qint32> decimal(const QByteArray &chars)
{
    qsizetype i = 0;
    while (i < chars.size() && chars.at(i) == ' ')
        ++i;
    bool negative = false;
    if (i < chars.size() && (chars.at(i) == '+' || chars.at(i) == '-')) {
        negative = chars.at(i) == '-';
        ++i;
    }
    if (i == chars.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < chars.size(); ++i) {
        const char ch = chars.at(i);
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
        // Checked at each digit so value cannot overflow; 2147483648 passes here because its
        // negative still fits a qint32.
        if (value > qint64(0x80000000))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 0x7fffffff)
        return std::nullopt;
    return qint32(value);
}

std::optional<qint32> readingOf(const QByteArray &reply)
{
    return decimal(reply.mid(2, 6));
}

std::optional<qint32> usableReading(const QByteArray &reply, bool hasReading, qint32 base)
{
    const std::optional<qint32> reading = readingOf(reply);
    if (!reading && hasReading)
        return base;
    return reading;
}

QByteArray zeroCommand(const QByteArray &countReply)
{
    return QByteArrayLiteral("c") + countReply.mid(2, 6);
}

FilterStep filterStep(bool hasReading, qint32 lastReading, qint32 a)
{
    if (!hasReading)
        return FilterStep::TakeAsFirst;
    // With a last reading of 100, 110 is taken and 111 needs confirming.
    if (qAbs(qint64(a) - lastReading) <= 10)
        return FilterStep::Take;
    return FilterStep::Confirm;
}

JumpVerdict confirmJump(qint32 lastReading, qint32 a, qint32 c)
{
    JumpVerdict v;
    // From 500, a = 489 and c = 494 differ by 5, so the jump is taken, and 489 < 490 marks a drop;
    // c = 495 would be refused.
    if (qAbs(qint64(a) - c) < 6) {
        v.take = true;
        v.baseToZero = qint64(a) < qint64(lastReading) - 10;
    }
    return v;
}

} // namespace counter
