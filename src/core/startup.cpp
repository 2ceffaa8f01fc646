#include "core/app_info.h"
#include "core/monitor.h"
#include "core/monitor_view.h"
#include "core/prompts.h"

// The main window's creation, as far as the monitor is concerned. The window
// itself places itself, registers its fonts and turns on double buffering.
void Monitor::FormCreate()
{
    FPendingLines.clear();
    m_view.setCountText(QString());
    LoadTexts();
    FPort = kInvalidHandle;
    LoadSettings();
    m_view.setCaption(kApplicationTitle + QStringLiteral(" : ") + FLocation);
    AddLogLine(FLocation);
    StartMonitoring();
    PrepareFileNames();
    FlushLog();
    ShowCount();
    FLastSlot = -1;
    FLastSlotDay = QDate();
    FLinkUp = true;
    FErrorFlags.clear();
    Timer1.start();
}

bool Monitor::FormCloseQuery()
{
    return m_prompts.question(kBoxCaptionPrefix + MsgWarning, MsgStopRecording);
}

void Monitor::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // A fixed word: the language file does not reach it.
    AddDatedLine(QStringLiteral("Close"));
    FlushLog();
}

void Monitor::FormDestroy()
{
    Timer1.stop();
    Timer2.stop();
    FPendingLines.clear();
}
