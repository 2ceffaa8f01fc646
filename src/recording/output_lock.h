#pragma once

#include <QString>

// One monitor per set of output files: an exclusive flock(2) on
// "<folder>/<prefix>talvik90.lock", held while the object lives. The lock
// file holds the holder's process id as text, for the message of the one
// refused. The kernel drops the lock when the holder ends, however it ends,
// so a crash never leaves a stale lock; the file itself is never removed
// (a removal would race with a monitor that has it open).
//
// Only a regular file at the path itself is taken: a symbolic link (followed
// or dangling), a folder, a device or pipe, or a file that cannot be opened
// or locked is Unusable, so that two monitors never lock two different files
// while writing the same output. A holder can check whether its file still
// stands at the path (someone removed or replaced it: a newcomer would then
// lock the new file and write beside it).
class OutputLock
{
public:
    enum class State {
        None,          // never taken
        Held,          // taken by this object
        HeldElsewhere, // another open file (another monitor) holds it
        Unavailable,   // no lock file can be had here (read-only or missing folder)
        Unusable,      // something that is no lockable file stands at the path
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
    // Tries once more at the same path (after stillAtItsPath() said no).
    OutputLock again() const { return takeFile(m_file); }

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    QString file() const { return m_file; }
    // The process id the holder wrote, when HeldElsewhere; 0 when unknown.
    qint64 holderPid() const { return m_holderPid; }
    // Why the lock is Unavailable or Unusable, in the system's words.
    QString reason() const { return m_reason; }
    // While held: whether the path still names the locked file (one stat).
    // False once the file was removed or replaced by another.
    bool stillAtItsPath() const;

private:
    static OutputLock takeFile(const QString &file);
    void release();

    State m_state = State::None;
    int m_fd = -1;
    // The locked file's identity, to compare with what the path names.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QString m_file;
    qint64 m_holderPid = 0;
    QString m_reason;
};
