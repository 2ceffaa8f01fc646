// talvik90-sim: a TALVIK90 counter on a pseudo-terminal, for running and
// testing the monitor without the device.

#include "counter_sim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace
{

// The link to remove when a signal ends the program; a signal handler may only
// call unlink and _exit.
char g_linkPath[4096];

// Removes the link by hand because _exit runs no destructors, so the simulator's own clean-up does
// not take place on this path.
void onSignal(int)
{
    // Without --link the buffer stays empty, and there is nothing to remove.
    if (g_linkPath[0])
        unlink(g_linkPath);
    _exit(0);
}

// Goes to standard output when asked for with --help and to standard error after a bad argument;
// the list of commands comes from the simulator itself.
void usage(std::FILE *to)
{
    std::fprintf(to,
                 "Usage: talvik90-sim [--rate R] [--total N] [--link PATH]\n"
                 "\n"
                 "Plays the TALVIK90 people counter on a pseudo-terminal pair. The first\n"
                 "line on standard output is the path of the device end: give it to the\n"
                 "monitor as its port (COM=<path> in talvik90.ini). The counter answers the\n"
                 "poll request \"r\" with LF CR and its six-digit total, and the zero command\n"
                 "\"c\" + six characters with 9 bytes (LF CR \"c\" and the new total); every\n"
                 "byte takes 8.3 ms, as at 1200 baud. A zero command takes off the total it\n"
                 "quotes, so persons who passed since that poll stay counted.\n"
                 "\n"
                 "  --rate R     R persons a second pass the photocell (default 0.5)\n"
                 "  --total N    the total at start (default 0)\n"
                 "  --link PATH  keep a symbolic link at PATH naming the device end; it\n"
                 "               survives a hang-up, so the monitor finds the counter\n"
                 "               again at the same name (the link is printed instead)\n"
                 "  --help       this text\n"
                 "\n"
                 "The program runs until a signal or \"quit\" (the end of standard input\n"
                 "leaves it running). Answers to commands go to standard output.\n"
                 "\n"
                 "%s\n",
                 talvik90sim::CounterSim::help().c_str());
}

} // namespace

int main(int argc, char **argv)
{
    talvik90sim::Options options;
    options.personsPerSecond = 0.5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // in the usage text with status 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--rate" && hasValue) {
            options.personsPerSecond = std::strtod(argv[++i], nullptr);
        } else if (arg == "--total" && hasValue) {
            options.total = std::atoi(argv[++i]);
        } else if (arg == "--link" && hasValue) {
            options.linkPath = argv[++i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    // The comparison is >= because the terminating zero needs a place too: 4095 characters is the
    // longest path that the strcpy below can take.
    if (options.linkPath.size() >= sizeof g_linkPath) {
        std::fprintf(stderr, "talvik90-sim: link path too long\n");
        return 2;
    }
    // Filled before the handlers are installed and before the simulator starts, so a signal finds
    // the whole path whenever the link can exist.
    std::strcpy(g_linkPath, options.linkPath.c_str());
    std::signal(SIGTERM, onSignal);
    // A signal ignored by whoever started us (a script's background job,
    // nohup) stays ignored.
    for (int sig : {SIGINT, SIGHUP})
        if (std::signal(sig, SIG_IGN) != SIG_IGN)
            std::signal(sig, onSignal);

    talvik90sim::CounterSim sim(options);
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "talvik90-sim: %s\n", error.c_str());
        return 1;
    }
    // std::endl flushes, so a script reading through a pipe gets the path before the loop below
    // blocks on input.
    std::cout << sim.devicePath() << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        // Handled here and not passed to the simulator; returning from main destroys `sim`, unlike
        // the way out through a signal.
        if (line == "quit" || line == "exit")
            return 0;
        const std::string answer = sim.command(line);
        if (!answer.empty())
            std::cout << answer << std::endl;
    }
    // Reached at the end of standard input: the simulator goes on answering on its own thread, and
    // this one sleeps until a signal ends the program.
    for (;;)
        pause();
}
