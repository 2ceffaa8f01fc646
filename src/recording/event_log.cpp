#include "core/app_info.h"
#include "core/monitor.h"
#include "core/monitor_view.h"
#include "core/prompts.h"
#include "recording/text_file.h"

void Monitor::AddLogLine(const QString &line)
{
    // The screen keeps 201 lines: the oldest goes once more than 200 are shown.
    if (m_view.logLineCount() > 200)
        m_view.deleteFirstLogLine();
    m_view.appendLogLine(line);
    FPendingLines.append(line);
}

void Monitor::FlushLog()
{
    const QString folder = textfile::withDelimiter(FFolder);
    textfile::ensureFolder(folder);
    // Without a name (its preparation failed) there is nothing to open: the
    // lines stay pending and the box names the folder they were meant for.
    if (FLogFileName.isEmpty()) {
        ShowFileError(folder);
        return;
    }
    if (!textfile::appendLines(FLogFileName, FPendingLines)) {
        // The lines stay pending; the next flush writes them with the newer ones.
        ShowFileError(FLogFileName);
        return;
    }
    FPendingLines.clear();
}

void Monitor::ShowFileError(const QString &path)
{
    Timer1.stop();
    Timer2.stop();
    m_view.bringToFront();
    m_prompts.fileError(kApplicationTitle, MsgFileError + QStringLiteral(": ") + path);
    Timer1.start();
    Timer2.start();
}
