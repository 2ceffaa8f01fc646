/*
 * Every added line takes two paths, to the view and to a pending list; flushing reads just the
 * list, so trimming the screen loses nothing from the file.
 */
#include "event_log.h"

#include "base/clock.h"
#include "base/regional_format.h"
#include "base/text_file.h"
#include "monitor/monitor_view.h"
#include "recording/file_errors.h"
#include "recording/output_files.h"

#include <QFileInfo>

namespace
{
constexpr int kScreenLines = 201;
} // namespace

EventLog::EventLog(const Clock &clock, const RegionalFormat &format, MonitorView &view,
                   const OutputFiles &files, FileErrors &errors)
    : m_clock(clock), m_format(format), m_view(view), m_files(files), m_errors(errors)
{
}

void EventLog::add(const QString &line)
{
    // Trimming before the append holds the cap: at 201 lines the oldest goes, and the new one
    // makes 201 again.
    if (m_view.logLineCount() >= kScreenLines)
        m_view.deleteFirstLogLine();
    m_view.appendLogLine(line);
    m_pending.append(line);
}

void EventLog::addDated(const QString &text)
{
    addAt(m_clock.now(), text);
}

void EventLog::addAt(const QDateTime &t, const QString &text)
{
    add(m_format.stamp(t) + QStringLiteral(" - ") + text);
}

bool EventLog::flush()
{
    const QString file = m_files.logFile();
    if (file.isEmpty())
        return false; // no day prepared yet: the lines wait
    textfile::ensureFolder(QFileInfo(file).path());
    if (!textfile::appendLines(file, m_pending)) {
        m_errors.report(file);
        return false;
    }
    // Reached only after a successful append, so the next flush doesn't write these lines twice.
    m_pending.clear();
    return true;
}

void EventLog::clearForNewDay()
{
    m_view.clearLog();
    // Call this before adding the new day's first line, or that line is dropped too.
    m_pending.clear();
}
