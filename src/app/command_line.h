#pragma once

// What the program is asked to do, told from its arguments before anything
// else starts: a help or the version are printed without a display, without
// Qt and without touching a file.
enum class ProgramMode {
    Window,   // the monitor with its window (the default)
    Headless, // --headless: the monitor without a display
    Report,   // --report ...: a traffic report into a file
    Help,     // --help or -h with no mode
    HeadlessHelp,
    Version, // --version or -v, in any mode
};

ProgramMode programMode(int argc, char **argv);

// The texts for --help, --headless --help and --version, each ending with a
// line end.
const char *programUsage();
const char *headlessUsage();
const char *versionText();
