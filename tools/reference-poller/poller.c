/* The smallest program that does what the monitor does for a benchmark:
 * polls the counter every 300 ms (purge, "r", eight reply bytes under the
 * read time-out rule: 70 ms after the last byte, 30 x 8 + 200 ms in all) and
 * at every whole second of the wall clock appends the record line to the
 * event log and the row to the daily file (each append synced), and replaces
 * the monthly file atomically (temporary file synced, renamed, folder
 * synced). Files, lines and syncs as the monitor writes them with a period of
 * one second under the C locale (scripts/bench --compare). Plain on purpose:
 * it waits for each reply byte as a plain reading of the rule would.
 *
 * Usage: poller DEVICE FOLDER PREFIX        (ends on SIGTERM or SIGINT) */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t stopping = 0;

static void stop(int sig)
{
    (void)sig;
    stopping = 1;
}

static long long now_ns(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int open_line(const char *path)
{
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    flock(fd, LOCK_EX | LOCK_NB);
    struct termios tio;
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        cfsetispeed(&tio, B1200);
        cfsetospeed(&tio, B1200);
        tcsetattr(fd, TCSANOW, &tio);
    }
    tcflush(fd, TCIOFLUSH);
    return fd;
}

/* Up to n bytes: ends with n, 70 ms after the last byte, or 30 x n + 200 ms
 * after the start. */
static int read_reply(int fd, char *buf, int n)
{
    const long long end = now_ns(CLOCK_MONOTONIC) + (30LL * n + 200) * 1000000LL;
    long long last = 0;
    int got = 0;
    while (got < n) {
        long long deadline = end;
        if (got > 0 && last + 70000000LL < deadline)
            deadline = last + 70000000LL;
        const long long left = deadline - now_ns(CLOCK_MONOTONIC);
        if (left <= 0)
            break;
        struct pollfd p = {fd, POLLIN, 0};
        struct timespec ts = {left / 1000000000LL, left % 1000000000LL};
        const int ready = ppoll(&p, 1, &ts, NULL);
        if (ready <= 0)
            continue;
        const ssize_t r = read(fd, buf + got, (size_t)(n - got));
        if (r > 0) {
            got += (int)r;
            last = now_ns(CLOCK_MONOTONIC);
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return got;
}

static int append_synced(const char *path, const char *header, const char *line)
{
    int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    const int created = fd < 0;
    if (created)
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    int ok = 1;
    if (created && header)
        ok = write(fd, header, strlen(header)) == (ssize_t)strlen(header);
    ok = ok && write(fd, line, strlen(line)) == (ssize_t)strlen(line) && fsync(fd) == 0;
    return (close(fd) == 0 && ok) ? 0 : -1;
}

/* Today's row (date, reading, today, month, letters) replaces its line or is
 * appended; the file goes through a synced temporary file and a rename. */
static int update_month(const char *folder, const char *path, const char *header,
                        const char *date, int reading, int increment)
{
    static char old[1 << 20];
    static char out[(1 << 20) + 256];
    size_t size = 0;
    FILE *in = fopen(path, "rb");
    if (in) {
        size = fread(old, 1, sizeof old - 1, in);
        fclose(in);
    } else {
        size = (size_t)snprintf(old, sizeof old, "%s", header);
    }
    old[size] = 0;
    long today = 0, month = 0, before = 0;
    char *row = NULL;
    size_t date_len = strlen(date);
    for (char *line = old; *line;) {
        char *eol = strstr(line, "\r\n");
        char *next = eol ? eol + 2 : line + strlen(line);
        if (strncmp(line, date, date_len) == 0 && line[date_len] == ',') {
            row = line;
            sscanf(line + date_len + 1, "%*d,%ld,%ld", &today, &month);
            month -= today;
            break;
        }
        if (sscanf(line, "%*[^,],%*d,%*d,%ld", &before) == 1)
            month = before;
        line = next;
    }
    today += increment;
    month += today;
    size_t n = 0;
    if (row) {
        char *eol = strstr(row, "\r\n");
        char *rest = eol ? eol + 2 : row + strlen(row);
        n = (size_t)(row - old);
        memcpy(out, old, n);
        n += (size_t)sprintf(out + n, "%s,%d,%ld,%ld,\r\n", date, reading, today, month);
        memcpy(out + n, rest, strlen(rest));
        n += strlen(rest);
    } else {
        memcpy(out, old, size);
        n = size + (size_t)sprintf(out + size, "%s,%d,%ld,%ld,\r\n", date, reading, today, month);
    }
    char temp[4200];
    snprintf(temp, sizeof temp, "%s.tmp", path);
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    int ok = write(fd, out, n) == (ssize_t)n && fsync(fd) == 0;
    ok = close(fd) == 0 && ok && rename(temp, path) == 0;
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ok = fsync(dir) == 0 && ok;
        close(dir);
    }
    return ok ? 0 : -1;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s DEVICE FOLDER PREFIX\n", argv[0]);
        return 2;
    }
    const char *folder = argv[2];
    const char *prefix = argv[3];
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = stop;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    const int fd = open_line(argv[1]);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    /* New CSV files start with the location (the prefix) and the header. */
    char day_header[512], month_header[512];
    snprintf(day_header, sizeof day_header, "%s\r\nData, Godzina, Suma, Przyrost, B\xb3\xea" "dy\r\n",
             prefix);
    snprintf(month_header, sizeof month_header,
             "%s\r\nData, Odczyt, Dzi\x9c, Miesi\xb9" "c, B\xb3\xea" "dy\r\n", prefix);
    long long next_poll = now_ns(CLOCK_MONOTONIC);
    long long next_record = (now_ns(CLOCK_REALTIME) / 1000000000LL + 1) * 1000000000LL;
    int total = -1, base = -1;
    while (!stopping) {
        const long long poll_left = next_poll - now_ns(CLOCK_MONOTONIC);
        const long long record_left = next_record - now_ns(CLOCK_REALTIME);
        const long long left = poll_left < record_left ? poll_left : record_left;
        if (left > 0) {
            struct timespec ts = {left / 1000000000LL, left % 1000000000LL};
            nanosleep(&ts, NULL);
            continue;
        }
        if (poll_left <= 0) {
            next_poll += 300000000LL;
            tcflush(fd, TCIFLUSH);
            if (write(fd, "r", 1) == 1) {
                char reply[9] = {0};
                if (read_reply(fd, reply, 8) == 8 && reply[0] == '\n' && reply[1] == '\r') {
                    total = atoi(reply + 2);
                    if (base < 0)
                        base = total;
                }
            }
            continue;
        }
        const time_t t = (time_t)(next_record / 1000000000LL);
        next_record += 1000000000LL;
        struct tm tm;
        localtime_r(&t, &tm);
        char date[16], clock[16], stamp[16], line[128], path[4096];
        strftime(date, sizeof date, "%Y-%m-%d", &tm);
        strftime(clock, sizeof clock, "%H:%M:%S", &tm);
        strftime(stamp, sizeof stamp, "%Y%m%d", &tm);
        const int count = total < 0 ? 0 : total;
        const int increment = base < 0 ? 0 : count - base;
        base = count;

        snprintf(line, sizeof line, "%s %s - %d - %d\r\n", date, clock, count, increment);
        snprintf(path, sizeof path, "%s/%s_%s.txt", folder, prefix, stamp);
        append_synced(path, NULL, line);
        snprintf(line, sizeof line, "%s,%s,%d,%d,\r\n", date, clock, count, increment);
        snprintf(path, sizeof path, "%s/%s_%s.csv", folder, prefix, stamp);
        append_synced(path, day_header, line);
        snprintf(path, sizeof path, "%s/%s_%.6s.csv", folder, prefix, stamp);
        update_month(folder, path, month_header, date, count, increment);
    }
    close(fd);
    return 0;
}
