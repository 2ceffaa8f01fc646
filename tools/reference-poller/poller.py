#!/usr/bin/env python3
"""The monitor's work for a benchmark, in plain Python (standard library).

Polls the counter every 300 ms (purge, "r", eight reply bytes under the read
time-out rule: 70 ms after the last byte, 30 x 8 + 200 ms in all) and at every
whole second of the wall clock appends the record line to the event log and
the row to the daily file (each append synced), and replaces the monthly file
atomically (temporary file synced, renamed, folder synced): the files, lines
and syncs of poller.c, which scripts/bench --compare runs beside it.

Usage: poller.py DEVICE FOLDER PREFIX   (ends on SIGTERM or SIGINT)
"""
import fcntl
import os
import select
import signal
import sys
import termios
import time
import tty

DAY_HEADER = "Data, Godzina, Suma, Przyrost, Błędy".encode("cp1250")
MONTH_HEADER = "Data, Odczyt, Dziś, Miesiąc, Błędy".encode("cp1250")
PREFIX = b""
stopping = False


def stop(*_):
    global stopping
    stopping = True


def open_line(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[2] |= termios.CLOCAL | termios.CREAD
    attrs[4] = attrs[5] = termios.B1200
    attrs[6][termios.VMIN] = 0
    attrs[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    termios.tcflush(fd, termios.TCIOFLUSH)
    return fd


def read_reply(fd, poller, n):
    end = time.monotonic() + (30 * n + 200) / 1000
    last = None
    data = b""
    while len(data) < n:
        deadline = end if last is None else min(end, last + 0.070)
        left = deadline - time.monotonic()
        if left <= 0:
            break
        if not poller.poll(left * 1000):
            continue
        try:
            chunk = os.read(fd, n - len(data))
        except BlockingIOError:
            continue
        if not chunk:
            break
        data += chunk
        last = time.monotonic()
    return data


def append_synced(path, header, line):
    created = not os.path.exists(path)
    with open(path, "ab") as f:
        if created and header:
            f.write(header)
        f.write(line)
        f.flush()
        os.fsync(f.fileno())


def update_month(folder, path, date, reading, increment):
    try:
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")[:-1]
    except FileNotFoundError:
        # New CSV files start with the location (the prefix) and the header.
        lines = [PREFIX, MONTH_HEADER]
    key = date.encode() + b","
    month = 0
    at = None
    for i, line in enumerate(lines[2:], 2):
        fields = line.split(b",")
        if line.startswith(key):
            at = i
            today = int(fields[2]) + increment
            month = int(fields[3]) - int(fields[2]) + today
            break
        if len(fields) >= 4:
            month = int(fields[3])
    row = b"%s,%d,%d,%d," % (date.encode(), reading, increment, month + increment)
    if at is None:
        lines.append(row)
    else:
        lines[at] = b"%s,%d,%d,%d," % (date.encode(), reading, today, month)
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))
        f.flush()
        os.fsync(f.fileno())
    os.rename(temp, path)
    dir_fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(dir_fd)
    finally:
        os.close(dir_fd)


def main():
    if len(sys.argv) != 4:
        print("usage: poller.py DEVICE FOLDER PREFIX", file=sys.stderr)
        return 2
    global PREFIX
    device, folder, prefix = sys.argv[1:]
    PREFIX = prefix.encode("cp1250")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    fd = open_line(device)
    poller = select.poll()
    poller.register(fd, select.POLLIN)
    next_poll = time.monotonic()
    next_record = int(time.time()) + 1
    total = base = None
    while not stopping:
        poll_left = next_poll - time.monotonic()
        record_left = next_record - time.time()
        left = min(poll_left, record_left)
        if left > 0:
            time.sleep(left)
            continue
        if poll_left <= 0:
            next_poll += 0.3
            termios.tcflush(fd, termios.TCIFLUSH)
            os.write(fd, b"r")
            reply = read_reply(fd, poller, 8)
            if len(reply) == 8 and reply[:2] == b"\n\r":
                total = int(reply[2:])
                if base is None:
                    base = total
            continue
        tm = time.localtime(next_record)
        next_record += 1
        date = time.strftime("%Y-%m-%d", tm)
        clock = time.strftime("%H:%M:%S", tm)
        stamp = time.strftime("%Y%m%d", tm)
        count = total or 0
        increment = 0 if base is None else count - base
        base = count
        append_synced(f"{folder}/{prefix}_{stamp}.txt", None,
                      f"{date} {clock} - {count} - {increment}\r\n".encode())
        append_synced(f"{folder}/{prefix}_{stamp}.csv", PREFIX + b"\r\n" + DAY_HEADER + b"\r\n",
                      f"{date},{clock},{count},{increment},\r\n".encode())
        update_month(folder, f"{folder}/{prefix}_{stamp[:6]}.csv", date, count, increment)
    os.close(fd)
    return 0


if __name__ == "__main__":
    sys.exit(main())
