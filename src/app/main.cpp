#include "app/command_line.h"
#include "app/headless.h"
#include "app/parts.h"

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    // A reader of standard output or error that goes away (`| head`, a
    // stopped journal) must not end the monitor: a write then fails with
    // EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    switch (programMode(argc, argv)) {
    case ProgramMode::Version:
        std::fputs(versionText(), stdout);
        return 0;
    case ProgramMode::Help:
        std::fputs(programUsage(), stdout);
        return 0;
    case ProgramMode::HeadlessHelp:
        std::fputs(headlessUsage(), stdout);
        return 0;
    case ProgramMode::Headless:
        // Unattended boxes run the same monitor without a display (Qt Core only).
        return runHeadless(argc, argv);
    case ProgramMode::Report:
        // The traffic report, written to a file without a window.
        if (auto run = reinterpret_cast<parts::ReportMain>(
                parts::entry(parts::kReport, parts::kReportMain)))
            return run(argc, argv);
        return 1;
    case ProgramMode::Window:
        break;
    }
    if (auto run =
            reinterpret_cast<parts::WindowMain>(parts::entry(parts::kWindow, parts::kWindowMain)))
        return run(argc, argv);
    return 1;
}
