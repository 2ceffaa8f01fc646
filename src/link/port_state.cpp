/*
 * Logs one of three port states, testing for an empty name before the handle.
 */
#include "core/monitor.h"

void Monitor::LogPortState()
{
    if (FPortName.isEmpty())
        AddLogLine(MsgNoPortSelected);
    else if (FPort == kInvalidHandle)
        AddLogLine(MsgPortError + QStringLiteral(" - ") + FPortName);
    else
        AddLogLine(MsgPortOpen + QStringLiteral(" - ") + FPortName);
}
