#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The messages exchanged with the TALVIK90 counter and the rules that read
// them. Every message that comes from the counter starts with LF CR (in that
// order); the host tells them apart by length.
namespace counter
{

inline constexpr int kCountReplySize = 8;     // LF CR and six digits
inline constexpr int kPhotocellFrameSize = 3; // LF CR "F"
inline constexpr int kZeroReplySize = 9;      // counted, never examined

// The poll request: "r".
QByteArray pollRequest();

// Byte 0 is LF and byte 1 is CR.
bool hasStartBytes(const QByteArray &reply);

// Exactly the three bytes LF CR "F".
bool isPhotocellFrame(const QByteArray &bytes);

// `chars` read as a decimal integer: leading blanks, one sign and leading
// zeros are accepted; anything else (or nothing) is no number.
std::optional<qint32> decimal(const QByteArray &chars);

// Bytes 2 to 7 of a count reply read with `decimal`.
std::optional<qint32> readingOf(const QByteArray &reply);

// What a count reply gives the totals, given whether the counter has been
// read before and the base. A reply that is no number stands for the base
// once there is a reading; before, it is no reading at all: a made-up total
// would become the base and be recorded as persons.
std::optional<qint32> usableReading(const QByteArray &reply, bool hasReading, qint32 base);

// "c" followed by bytes 2 to 7 of the count reply, whatever they hold.
QByteArray zeroCommand(const QByteArray &countReply);

// What the jump filter does with a first reading `a`, given whether the
// counter has been read before and the last accepted reading.
enum class FilterStep {
    TakeAsFirst, // no reading yet: count, base and last reading all become a
    Take,        // a step of at most 10: the count becomes a
    Confirm,     // a jump of more than 10: ask once more before believing it
};
FilterStep filterStep(bool hasReading, qint32 lastReading, qint32 a);

// The verdict on a jump from `lastReading` to `a` that the confirming poll
// answered with `c`.
struct JumpVerdict {
    bool take = false;       // the count becomes c
    bool baseToZero = false; // a confirmed drop: the next record counts from 0
};
JumpVerdict confirmJump(qint32 lastReading, qint32 a, qint32 c);

} // namespace counter
