#pragma once

#include <QDateTime>

#include <optional>

// The one source of the local date-time. Nothing else asks the system clock,
// so tests can set the time and move it on.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same time as milliseconds since the epoch, when the clock has them
    // cheaply (no time-zone conversion); the record tick looks at it first.
    virtual std::optional<qint64> msecsSinceEpoch() const { return std::nullopt; }
    // Milliseconds since the program was started; 0 when unknown. The first
    // poll counts from there.
    virtual qint64 msSinceProgramStart() const { return 0; }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::optional<qint64> msecsSinceEpoch() const override
    {
        return QDateTime::currentMSecsSinceEpoch();
    }
    qint64 msSinceProgramStart() const override;
};

// A clock that stands still until it is set or advanced.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2007, 5, 14), QTime(8, 3, 12)))
        : m_now(start)
    {
    }
    QDateTime now() const override { return m_now; }
    std::optional<qint64> msecsSinceEpoch() const override { return m_now.toMSecsSinceEpoch(); }
    qint64 msSinceProgramStart() const override { return m_sinceStartMs; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    // How long the program took to come up before the monitor started.
    void setMsSinceProgramStart(qint64 ms) { m_sinceStartMs = ms; }

private:
    QDateTime m_now;
    qint64 m_sinceStartMs = 0;
};
