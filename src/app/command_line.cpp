/*
 * Turns the command line into one ProgramMode and holds the fixed texts for help and version. The
 * scan reads nothing but argv, so it can run before any Qt object exists. It collects flags over
 * all arguments and picks the mode afterwards, so the order of the options does not change the
 * result. The texts are string literals: callers print them and must not free them.
 */
#include "command_line.h"

#include "base/version.h"

#include <cstring>

namespace
{

bool is(const char *argument, const char *name)
{
    return std::strcmp(argument, name) == 0;
}

bool isHelp(const char *argument)
{
    return is(argument, "--help") || is(argument, "-h") || is(argument, "-help");
}

bool isVersion(const char *argument)
{
    return is(argument, "--version") || is(argument, "-v");
}

bool isReport(const char *argument)
{
    // The 9 is the length of "--report=", so "--report=week" matches while "--reporter" does not.
    return is(argument, "--report") || std::strncmp(argument, "--report=", 9) == 0;
}

} // namespace

ProgramMode programMode(int argc, char **argv)
{
    bool headless = false;
    bool report = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // Returning here lets the version win wherever it stands: "--headless -v" gives Version.
        if (isVersion(argument))
            return ProgramMode::Version;
        headless = headless || is(argument, "--headless");
        report = report || isReport(argument);
        help = help || isHelp(argument);
    }
    // The report command prints its own usage for --help.
    if (report)
        return ProgramMode::Report;
    // Reached only without a report option, so "--headless --report day" gives Report. Unknown
    // arguments set no flag and leave the mode as it is.
    if (headless)
        return help ? ProgramMode::HeadlessHelp : ProgramMode::Headless;
    return help ? ProgramMode::Help : ProgramMode::Window;
}

const char *programUsage()
{
    return "Usage: talvik90 [--headless | --report ...] [--help] [--version]\n"
           "Counts persons with a TALVIK90 counter on a serial line, shows the count and\n"
           "records it into daily and monthly files.\n"
           "\n"
           "  (no option)   the monitor with its window\n"
           "  --headless    the monitor without a display: event lines on standard output,\n"
           "                problems on standard error (talvik90 --headless --help)\n"
           "  --report      a traffic report into a file (talvik90 --report --help)\n"
           "  -h, --help    this text\n"
           "  -v, --version the program's version\n"
           "\n"
           "Settings: talvik90.ini beside the program, else\n"
           "~/.config/Quendrix/TALVIK90/2.2/talvik90.ini. See talvik90(1).\n";
}

const char *headlessUsage()
{
    return "Usage: talvik90 --headless\n"
           "Runs the monitor without a display until SIGTERM, SIGINT or SIGHUP: it polls\n"
           "the counter and records as the window does. Event lines go to standard\n"
           "output, errors and questions (answered \"no\") to standard error. The exit\n"
           "status is 0 after a signal, 1 when another monitor writes the same files.\n"
           "Settings as for the window (talvik90 --help); [Mqtt] and [Http] publish.\n";
}

const char *versionText()
{
    // The literals join at compile time, so TALVIK90_VERSION has to be a string literal itself.
    return "talvik90 " TALVIK90_VERSION "\n";
}
