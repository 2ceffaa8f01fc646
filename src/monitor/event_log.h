#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Clock;
class FileErrors;
class MonitorView;
class OutputFiles;
class RegionalFormat;

// The event log: lines shown at once on the screen (which keeps the last
// 201) and kept until a flush appends them to the day's log file.
class EventLog
{
public:
    EventLog(const Clock &clock, const RegionalFormat &format, MonitorView &view,
             const OutputFiles &files, FileErrors &errors);

    void add(const QString &line);
    // The clock's current time stamp, " - ", the text.
    void addDated(const QString &text);
    // The time stamp of `t`, " - ", the text.
    void addAt(const QDateTime &t, const QString &text);

    // Appends the lines waiting to the log file. On failure they stay for the
    // next flush and the file error is reported; false then.
    bool flush();
    // A new day's log: the screen is cleared, and lines not flushed are
    // dropped, since the old day's file is closed for good.
    void clearForNewDay();

    QStringList pendingLines() const { return m_pending; }

private:
    const Clock &m_clock;
    const RegionalFormat &m_format;
    MonitorView &m_view;
    const OutputFiles &m_files;
    FileErrors &m_errors;
    QStringList m_pending;
};
