#pragma once

#include <memory>
#include <string>

// A TALVIK90 counter at the device end of a pseudo-terminal pair. It runs on
// a thread of its own, so it answers while its user blocks in a read; the
// commands of `command` are carried out on that thread, one at a time, and
// `command` returns once its command has taken effect.
namespace talvik90sim
{

struct Options {
    double personsPerSecond = 0; // persons let through the door, on average
    int total = 0;               // the running total at start, 0 to 999999
    std::string linkPath;        // a symbolic link kept naming the device end
    int byteMicros = 8333;       // one byte on the line: 10 bits at 1200 baud
};

class CounterSim
{
public:
    explicit CounterSim(Options options = {});
    ~CounterSim();
    CounterSim(const CounterSim &) = delete;
    CounterSim &operator=(const CounterSim &) = delete;

    // Opens the pair and starts answering. False (with the reason) on failure.
    bool start(std::string *error = nullptr);
    void stop();

    // The path a program opens: the link when one was asked for, otherwise
    // the device end itself (empty while hung up).
    std::string devicePath() const;

    // Carries out one command line (see `help`); returns its answer, empty
    // for most commands, "error: ..." for a line it does not understand.
    std::string command(const std::string &line);

    int total() const;
    long passed() const; // persons let through since start
    long polls() const;  // poll requests received
    long zeros() const;  // zero commands received

    static std::string help();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace talvik90sim
