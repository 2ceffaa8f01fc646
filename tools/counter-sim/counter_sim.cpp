/*
 * Plays a person counter on a pseudo-terminal: it answers "r" with LF, CR and six digits, and "c"
 * plus six characters by zeroing. One thread runs the whole simulation, sleeping until the next
 * deadline, device input or a byte on a wake pipe. Callers queue text commands and block until
 * that thread has executed them, so the device and the queued faults need no lock. Replies go into
 * a byte queue that the thread empties at the pace of a serial line. start() must succeed before
 * commands are taken, and stop() answers those still queued.
 */
#include "counter_sim.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace talvik90sim
{

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;
constexpr int kModulus = 1000000;

// The double modulus brings negative values into range as well: -1 becomes "999999" and 1000000
// becomes "000000".
std::string sixDigits(long value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06ld", ((value % kModulus) + kModulus) % kModulus);
    return buf;
}

std::vector<std::string> words(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The whole text must be a number in the range of long: "12x", an empty text and an overflow all
// fail. The value may be overwritten even then, so use it only on true.
bool toLong(const std::string &text, long &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// The comparison with 0 turns away NaN as well as negative numbers.
bool toDouble(const std::string &text, double &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && value >= 0;
}

// How the counter answers one poll request, when told to answer otherwise
// than normally.
struct Fault {
    enum Kind { Skip, Spike, Raw, BadStart, Short, Slow } kind;
    long value = 0;   // Spike: the total; Short: bytes sent; Slow: the gap in ms
    std::string text; // Raw: the six characters
};

Fault fault(Fault::Kind kind, long value = 0, std::string text = {})
{
    return Fault{kind, value, std::move(text)};
}

// One command on its way to the simulation thread. The caller blocks on the promise, so it has to
// be fulfilled by serveInbox() or, after the thread has ended, by stop().
struct Request {
    std::string line;
    std::promise<std::string> answer;
};

} // namespace

struct CounterSim::Impl {
    Options options;

    // Shared with the callers' threads.
    mutable std::mutex mutex;
    std::deque<Request> inbox;
    // Guarded by the mutex, and empty while the device is closed.
    std::string ptsPath;
    // The counts are atomic so that the public getters can read them from other threads without
    // the mutex.
    std::atomic<int> total{0};
    std::atomic<long> passed{0};
    std::atomic<long> polls{0};
    std::atomic<long> zeros{0};
    std::atomic<bool> stopping{false};
    std::thread thread;
    // Read end and write end of a pipe. A byte written to it ends the simulation thread's wait in
    // ppoll; both are -1 while nothing runs.
    int wake[2] = {-1, -1};

    // The simulation thread's own.
    int master = -1;
    int slave = -1; // held open, so the device end lives between its users
    // The gap is added to the byte's due time only when the byte becomes the front of the queue,
    // so it counts from the byte before it.
    struct OutByte {
        char byte;
        Clock::duration gapBefore;
    };
    std::deque<OutByte> out;
    Clock::time_point nextByteAt{};
    Clock::time_point lastByteAt{};
    double rate = 0;
    Clock::time_point nextPersonAt{};
    std::deque<Fault> faults;
    bool silent = false;
    // Zero commands still to be left unconfirmed. The flag below holds for all of them, and the
    // latest "nozero" sets it.
    int withheldZeros = 0;
    bool withheldZeroStillZeroes = false;
    bool zeroPending = false;
    std::string zeroChars;
    Clock::time_point zeroDeadline{};
    std::optional<Clock::time_point> backAt;

    Clock::duration byteTime() const { return std::chrono::microseconds(options.byteMicros); }

    // Creates the pseudo-terminal, opens both ends, renews the link and publishes the path last.
    // On failure it undoes what was opened, so master is -1 again; the error pointer may be null.
    bool openDevice(std::string *error)
    {
        const auto fail = [&](const char *what) {
            // The text is built before closeDevice(), whose own calls could change errno.
            if (error)
                *error = std::string(what) + ": " + std::strerror(errno);
            closeDevice();
            return false;
        };
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0)
            return fail("posix_openpt");
        if (grantpt(master) != 0 || unlockpt(master) != 0)
            return fail("unlockpt");
        char name[128];
        if (ptsname_r(master, name, sizeof name) != 0)
            return fail("ptsname");
        // On Linux a master with no open slave end reports a hang-up, and ppoll would then return
        // at once each time. Holding this end open avoids that while no user is connected.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (slave < 0)
            return fail(name);
        // Raw from the start, so nothing is echoed or translated before the
        // monitor sets the line up itself.
        termios tio{};
        if (tcgetattr(slave, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(slave, TCSANOW, &tio);
        }
        // Non-blocking, so that a full buffer makes the write in run() return EAGAIN instead of
        // stopping the simulation.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        if (!options.linkPath.empty()) {
            // A new link replaces the old one in a single step.
            const std::string temp = options.linkPath + ".new";
            ::unlink(temp.c_str());
            if (::symlink(name, temp.c_str()) != 0 ||
                ::rename(temp.c_str(), options.linkPath.c_str()) != 0)
                return fail(options.linkPath.c_str());
        }
        std::lock_guard lock(mutex);
        ptsPath = name;
        return true;
    }

    // Also called on a half-opened device and on one already closed. Bytes not yet sent and a
    // half-read zero command are lost with the line, while the total, the waiting faults and the
    // silent state survive a hang-up. It takes the mutex, so the caller must not hold it.
    void closeDevice()
    {
        // The link goes first: its old target may soon be another terminal.
        if (!options.linkPath.empty() && master >= 0)
            ::unlink(options.linkPath.c_str());
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
        slave = master = -1;
        out.clear();
        zeroPending = false;
        std::lock_guard lock(mutex);
        ptsPath.clear();
    }

    // Queues bytes for run() to write one at a time. The gap, if any, comes before the byte at
    // gapIndex; the default index matches no byte. With the line unplugged the bytes are dropped.
    void send(const std::string &bytes, size_t gapIndex = std::string::npos,
              Clock::duration gap = {})
    {
        if (master < 0)
            return;
        // An idle line may send at once, but not sooner than one byte time after the last byte
        // written.
        if (out.empty())
            nextByteAt = std::max(Clock::now(), lastByteAt + byteTime());
        for (size_t i = 0; i < bytes.size(); ++i) {
            const Clock::duration before = i == gapIndex ? gap : Clock::duration{};
            // run() adds a gap when it removes the byte before it. The first byte of an empty
            // queue has none before it, so its gap is added here.
            if (out.empty())
                nextByteAt += before;
            out.push_back({bytes[i], before});
        }
    }

    void passPersons(long n)
    {
        // The six-digit total wraps, so one person after 999999 gives 0, while the number passed
        // keeps growing.
        total = int((total + n) % kModulus);
        passed += n;
    }

    void answerPoll()
    {
        // Counted before the silent check, so unanswered polls show up too. Faults stay queued
        // during silence and apply to the first polls after "speak".
        ++polls;
        if (silent)
            return;
        const std::string normal = std::string{kLf, kCr} + sixDigits(total);
        if (faults.empty()) {
            send(normal);
            return;
        }
        // A copy, because the entry is removed before its values are used.
        const Fault f = faults.front();
        faults.pop_front();
        switch (f.kind) {
        case Fault::Skip:
            break;
        case Fault::Spike:
            // Only the reply carries the false total; the counter's own stays as it is, so the
            // next normal poll returns to it.
            send(std::string{kLf, kCr} + sixDigits(f.value));
            break;
        case Fault::Raw:
            send(std::string{kLf, kCr} + f.text);
            break;
        case Fault::BadStart:
            send(std::string{kCr, kLf} + sixDigits(total));
            break;
        case Fault::Short:
            send(normal.substr(0, size_t(f.value)));
            break;
        case Fault::Slow:
            // Index 4 is the third digit: LF, CR and two digits go out, then comes the gap, then
            // the other four digits.
            send(normal, 4, milliseconds(f.value));
            break;
        }
    }

    // Runs once the six characters after "c" are in. If 1234 is quoted and three more persons have
    // passed, 1237 - 1234 leaves 3, and the confirmation is LF, CR, "c000003". A quote above the
    // total or with a non-digit leaves 0.
    void answerZero()
    {
        ++zeros;
        const bool confirm = withheldZeros == 0;
        // Each withheld confirmation uses up one "nozero", whether or not the total is zeroed.
        if (!confirm)
            --withheldZeros;
        if (confirm || withheldZeroStillZeroes) {
            // Persons who passed after the poll that the command quotes stay
            // counted; a quote that is no total of this counter zeroes it all.
            long quoted = -1;
            if (zeroChars.size() == 6 && std::all_of(zeroChars.begin(), zeroChars.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; }))
                quoted = std::strtol(zeroChars.c_str(), nullptr, 10);
            total = quoted >= 0 && quoted <= total ? int(total - quoted) : 0;
        }
        if (confirm)
            send(std::string{kLf, kCr, 'c'} + sixDigits(total));
    }

    void receive(char byte)
    {
        // Inside a zero command each byte belongs to the quoted total, even an "r" or a "c", so no
        // poll is answered until six are in or the deadline has passed.
        if (zeroPending) {
            zeroChars.push_back(byte);
            if (zeroChars.size() == 6) {
                zeroPending = false;
                answerZero();
            }
            return;
        }
        if (byte == 'r') {
            answerPoll();
        } else if (byte == 'c') {
            zeroPending = true;
            zeroChars.clear();
            // The 500 ms run from the "c" and are not extended by later bytes.
            zeroDeadline = Clock::now() + milliseconds(500);
        }
    }

    void setRate(double personsPerSecond)
    {
        rate = personsPerSecond;
        // The first person comes a full interval from now: at a rate of 2, after 500 ms. At 0 the
        // time is left alone, as run() looks at it only for a positive rate.
        if (rate > 0)
            nextPersonAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(1.0 / rate));
    }

    // Runs on the simulation thread, so it reads that thread's own fields directly; only the path
    // needs the mutex.
    std::string status() const
    {
        std::ostringstream s;
        s << "total=" << sixDigits(total) << " passed=" << passed << " polls=" << polls
          << " zeros=" << zeros << " connected=" << (master >= 0 ? "yes" : "no")
          << " silent=" << (silent ? "yes" : "no") << " pending=" << faults.size() << " device=";
        std::lock_guard lock(mutex);
        s << (options.linkPath.empty() ? ptsPath : options.linkPath);
        return s.str();
    }

    // Gives an empty string for a command carried out, the text asked for by "status" and "help",
    // or a line starting with "error:". A blank line does nothing.
    std::string execute(const std::string &line)
    {
        const std::vector<std::string> w = words(line);
        if (w.empty())
            return {};
        const std::string &cmd = w[0];
        long n = 0;
        const bool hasNumber = w.size() > 1 && toLong(w[1], n);
        const auto bad = [&] { return "error: " + line + " (try help)"; };
        // A second word must be a whole number, except for the three commands that check their own
        // arguments.
        if (w.size() > 1 && !hasNumber && cmd != "rate" && cmd != "raw" && cmd != "nozero")
            return bad();

        if (cmd == "status")
            return status();
        if (cmd == "help")
            return help();
        if (cmd == "photocell") {
            for (long i = 0; i < (hasNumber ? n : 1); ++i)
                send(std::string{kLf, kCr, 'F'});
        } else if (cmd == "silent") {
            silent = true;
        } else if (cmd == "speak") {
            silent = false;
        } else if (cmd == "total" && hasNumber) {
            total = int(((n % kModulus) + kModulus) % kModulus);
        } else if (cmd == "pass") {
            passPersons(hasNumber ? std::max(n, 0L) : 1);
        } else if (cmd == "rate") {
            double r = 0;
            if (w.size() != 2 || !toDouble(w[1], r))
                return bad();
            setRate(r);
        } else if (cmd == "skip") {
            faults.push_back(fault(Fault::Skip));
        } else if (cmd == "spike") {
            // The default is fixed when the command arrives, not at the poll: with a total of 1234
            // it is 1734, even if more persons pass in between.
            faults.push_back(fault(Fault::Spike, hasNumber ? n : total + 500));
        } else if (cmd == "nondigit") {
            faults.push_back(fault(Fault::Raw, 0, "12ab56"));
        } else if (cmd == "raw") {
            // The six characters right after "raw ", blanks included.
            const size_t at = line.find("raw") + 4;
            // For "raw 12ab56" the characters start at index 4, so the line needs at least 10
            // characters; any beyond the six are ignored.
            if (line.size() < at + 6)
                return bad();
            faults.push_back(fault(Fault::Raw, 0, line.substr(at, 6)));
        } else if (cmd == "badstart") {
            faults.push_back(fault(Fault::BadStart));
        } else if (cmd == "short") {
            const long len = hasNumber ? n : 5;
            // Eight bytes would be the complete reply, so 7 is the most; 0 sends nothing.
            if (len < 0 || len > 7)
                return bad();
            faults.push_back(fault(Fault::Short, len));
        } else if (cmd == "slow") {
            faults.push_back(fault(Fault::Slow, hasNumber ? std::max(n, 0L) : 150));
        } else if (cmd == "clear") {
            faults.clear();
        } else if (cmd == "nozero") {
            if (w.size() > 2 || (w.size() == 2 && w[1] != "zeroed"))
                return bad();
            ++withheldZeros;
            withheldZeroStillZeroes = w.size() == 2;
        } else if (cmd == "hangup") {
            closeDevice();
            // A new hang-up cancels a return planned by an earlier one; without a time the line
            // stays down until "back".
            backAt.reset();
            if (hasNumber)
                backAt = Clock::now() + milliseconds(n);
        } else if (cmd == "back") {
            backAt.reset();
            std::string error;
            if (master < 0 && !openDevice(&error))
                return "error: " + error;
        } else {
            return bad();
        }
        return {};
    }

    void serveInbox()
    {
        char drain[64];
        // The pipe is emptied before the queue is looked at. A caller queues first and writes its
        // byte afterwards, so a request that arrives during this call either is found below or
        // leaves a byte that wakes the next ppoll.
        while (::read(wake[0], drain, sizeof drain) > 0) {
        }
        for (;;) {
            Request r;
            {
                std::lock_guard lock(mutex);
                if (inbox.empty())
                    return;
                r = std::move(inbox.front());
                inbox.pop_front();
            }
            // Executed after the lock is released, because the status, hang-up and reopening code
            // takes the same mutex.
            r.answer.set_value(execute(r.line));
        }
    }

    // Each round finds the earliest deadline, sleeps until then or until input arrives, then
    // serves commands, device input and finally whatever has fallen due.
    void run()
    {
        while (!stopping) {
            Clock::time_point now = Clock::now();
            std::optional<Clock::time_point> due;
            const auto consider = [&](Clock::time_point t) {
                if (!due || t < *due)
                    due = t;
            };
            if (!out.empty())
                consider(nextByteAt);
            if (rate > 0)
                consider(nextPersonAt);
            if (backAt)
                consider(*backAt);
            if (zeroPending)
                consider(zeroDeadline);

            pollfd fds[2] = {{wake[0], POLLIN, 0}, {master, POLLIN, 0}};
            const nfds_t count = master >= 0 ? 2 : 1;
            timespec ts{};
            // With no deadline the pointer stays null, and ppoll waits until a descriptor is ready
            // or a signal comes.
            timespec *timeout = nullptr;
            if (due) {
                // A deadline already past gives a zero wait, since ppoll refuses a negative one.
                // Its nanoseconds also keep byte gaps below a millisecond: 1.5 ms becomes 0 s and
                // 1500000 ns.
                const auto left = std::max(Clock::duration{}, *due - now);
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                ts = {time_t(ns / 1000000000), long(ns % 1000000000)};
                timeout = &ts;
            }
            if (ppoll(fds, count, timeout, nullptr) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN)
                serveInbox();
            // Commands served just above may have closed the device, so master is tested again. If
            // they replaced it, the non-blocking read finds nothing and returns -1, and the loop
            // is skipped.
            if (count == 2 && master >= 0 && (fds[1].revents & POLLIN)) {
                char buf[64];
                const ssize_t n = ::read(master, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i)
                    receive(buf[i]);
            }

            now = Clock::now();
            // A late wake-up is caught up on: at 10 persons a second, waking 250 ms after the due
            // time passes three persons in this round.
            while (rate > 0 && now >= nextPersonAt) {
                passPersons(1);
                nextPersonAt += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(1.0 / rate));
            }
            if (backAt && now >= *backAt) {
                // Cleared before the attempt, so a failed reopening is not tried again until
                // another command asks for it.
                backAt.reset();
                if (master < 0)
                    openDevice(nullptr);
            }
            if (zeroPending && now >= zeroDeadline)
                zeroPending = false; // an incomplete command is forgotten
            if (!out.empty() && now >= nextByteAt) {
                // Only EAGAIN keeps the byte for a later try; with another error it is dropped and
                // the queue moves on.
                if (::write(master, &out.front().byte, 1) == 1 || errno != EAGAIN) {
                    out.pop_front();
                    lastByteAt = now;
                    nextByteAt = now + byteTime();
                    if (!out.empty())
                        nextByteAt += out.front().gapBefore;
                } else {
                    nextByteAt = now + byteTime(); // nobody reads: try later
                }
            }
        }
        closeDevice();
    }
};

CounterSim::CounterSim(Options options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    // Brings the starting total into 0 to 999999, the range that the later arithmetic keeps.
    d->total = ((d->options.total % kModulus) + kModulus) % kModulus;
}

CounterSim::~CounterSim()
{
    stop();
}

// Does nothing but return true when already started. A failure closes the pipe again, so start()
// can be called once more.
bool CounterSim::start(std::string *error)
{
    if (d->thread.joinable())
        return true;
    if (pipe2(d->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (!d->openDevice(error)) {
        ::close(d->wake[0]);
        ::close(d->wake[1]);
        d->wake[0] = d->wake[1] = -1;
        return false;
    }
    // Set before the thread exists, because afterwards these fields belong to it alone.
    d->setRate(d->options.personsPerSecond);
    d->stopping = false;
    d->thread = std::thread([this] { d->run(); });
    return true;
}

void CounterSim::stop()
{
    if (!d->thread.joinable())
        return;
    // The flag is set before the wake byte, so the thread sees it when ppoll returns. The pipe is
    // closed only after the join, as the thread still uses it until then.
    d->stopping = true;
    const char byte = 0;
    while (::write(d->wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    d->thread.join();
    ::close(d->wake[0]);
    ::close(d->wake[1]);
    d->wake[0] = d->wake[1] = -1;
    // Callers still waiting for an answer get one.
    std::lock_guard lock(d->mutex);
    // Without this, a caller whose request was queued too late for the thread would wait in
    // command() for good.
    for (Request &r : d->inbox)
        r.answer.set_value("error: stopped");
    d->inbox.clear();
}

// A configured link keeps its name through a hang-up. Without one, the path is empty while
// unplugged and may differ after the return.
std::string CounterSim::devicePath() const
{
    std::lock_guard lock(d->mutex);
    return d->options.linkPath.empty() ? d->ptsPath : d->options.linkPath;
}

// Blocks until the simulation thread has executed the line, so it must not be called from that
// thread.
std::string CounterSim::command(const std::string &line)
{
    std::future<std::string> answer;
    {
        std::lock_guard lock(d->mutex);
        if (!d->thread.joinable() || d->stopping)
            return "error: not running";
        Request r{line, {}};
        // The future is taken before the request, and its promise with it, moves into the queue.
        answer = r.answer.get_future();
        d->inbox.push_back(std::move(r));
    }
    const char byte = 0;
    // Repeated only after a signal. If the pipe is full the write fails, but the bytes already in
    // it wake the thread just as well.
    while (::write(d->wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    return answer.get();
}

int CounterSim::total() const
{
    return d->total;
}

long CounterSim::passed() const
{
    return d->passed;
}

long CounterSim::polls() const
{
    return d->polls;
}

long CounterSim::zeros() const
{
    return d->zeros;
}

std::string CounterSim::help()
{
    // The defaults in brackets repeat the values in execute(), such as 500 for "spike", 5 for
    // "short" and 150 for "slow", so the two have to change together.
    return R"(Commands, one a line on standard input:
  status          total, persons let through, polls and zero commands seen,
                  whether the line is connected or silent, how many of the
                  answers below are still waiting, and the device path
  pass [N]        N persons (1) pass the photocell now
  rate R          R persons a second pass from now on (0 stops them)
  total N         set the running total to N (0 to 999999)
  photocell [N]   send N photocell frames (1): LF CR "F"
  silent          answer no poll request until "speak"
  speak           answer poll requests again
The next poll requests are answered otherwise, one request per command, in
the order given:
  skip            no answer at all
  spike [N]       the total N (the true total + 500) instead of the true one
  nondigit        a total that is no number: "12ab56"
  raw XXXXXX      these six characters as the total (blanks count)
  badstart        CR LF instead of LF CR in front of the total
  short [N]       only the first N bytes (5) of the 8-byte reply
  slow [MS]       a gap of MS ms (150) after the fourth byte of the reply
  clear           forget the answers still waiting to be given
Zeroing:
  nozero          ignore the next zero command: no zeroing, no confirmation
  nozero zeroed   zero at the next zero command but send no confirmation
The line:
  hangup [MS]     pull the adapter out: close the device end, so that its
                  user sees a hang-up, and remove the link; back after MS ms
                  when given, else at "back"
  back            plug it in again: a new device end, the link renewed
  help            this text
  quit            end the program)";
}

} // namespace talvik90sim
