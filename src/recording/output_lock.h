#pragma once

#include <QString>

// One monitor per set of output files: an exclusive flock(2) on
// "<folder>/<prefix>talvik90.lock", held while the object lives. The lock
// file holds the holder's process id as text, for the message of the one
// refused. The kernel drops the lock when the holder ends, however it ends,
// so a crash never leaves a stale lock; the file itself is never removed
// (a removal would race with a monitor that has it open).
class OutputLock
{
public:
    enum class State {
        None,          // never taken
        Held,          // taken by this object
        HeldElsewhere, // another open file (another monitor) holds it
        Unavailable,   // no lock file can be had here (read-only or missing folder)
    };

    OutputLock() = default;
    ~OutputLock();
    OutputLock(OutputLock &&other) noexcept;
    OutputLock &operator=(OutputLock &&other) noexcept;
    OutputLock(const OutputLock &) = delete;
    OutputLock &operator=(const OutputLock &) = delete;

    // The lock file of the files of `location` in `folder`: the folder as the
    // system resolves it when it exists, so that two spellings of one folder
    // name one file.
    static QString fileFor(const QString &folder, const QString &location);
    // Tries once, without waiting. Creates the folder when missing, as the
    // first output file would.
    static OutputLock take(const QString &folder, const QString &location);

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    QString file() const { return m_file; }
    // The process id the holder wrote, when HeldElsewhere; 0 when unknown.
    qint64 holderPid() const { return m_holderPid; }
    // Why the lock is Unavailable, in the system's words.
    QString reason() const { return m_reason; }

private:
    void release();

    State m_state = State::None;
    int m_fd = -1;
    QString m_file;
    qint64 m_holderPid = 0;
    QString m_reason;
};
