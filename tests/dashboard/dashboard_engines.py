"""Real engines for the dashboard's browser tests and its screenshots: a
PostgreSQL cluster on a Unix socket, a Mosquitto broker on 127.0.0.1, the
collector and the dashboard programs, each in a temporary folder and stopped
by stop() (also when a test fails)."""
import datetime
import json
import os
import pathlib
import pwd
import shutil
import socket
import subprocess
import tempfile
import time

PG_BIN = "/usr/lib/postgresql/15/bin/"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Engines:
    def __init__(self, build_dir):
        self.build = pathlib.Path(build_dir)
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="talvik90-dash-"))
        self.pg_dir = self.dir / "pg"
        self.pg_dir.mkdir()
        self.as_postgres = os.geteuid() == 0
        if self.as_postgres:
            pw = pwd.getpwnam("postgres")
            os.chmod(self.dir, 0o755)
            os.chown(self.pg_dir, pw.pw_uid, pw.pw_gid)
        self.procs = []
        self.pg_started = False
        self.broker_port = free_port()
        self.http_port = free_port()
        self.collector = None
        self.dashboard = None

    # --- PostgreSQL ---
    def _pg(self, *args):
        cmd = list(args)
        if self.as_postgres:
            cmd = ["runuser", "-u", "postgres", "--"] + cmd
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                       cwd=self.pg_dir)

    def connection(self):
        return f"host={self.pg_dir} user=talvik90test dbname=talvik90"

    def start_postgres(self, extra_conf=""):
        data = self.pg_dir / "data"
        self._pg(PG_BIN + "initdb", "-D", str(data), "-U", "talvik90test", "--auth=trust",
                 "--no-sync", "-E", "UTF8", "--locale=C.UTF-8")
        with open(data / "postgresql.conf", "a") as f:
            f.write(f"listen_addresses = ''\nunix_socket_directories = '{self.pg_dir}'\n"
                    f"fsync = off\n{extra_conf}")
        self._pg(PG_BIN + "pg_ctl", "-D", str(data), "-l", str(self.pg_dir / "server.log"), "-w",
                 "-t", "60", "start")
        self.pg_started = True
        self.psql("CREATE DATABASE talvik90", db="postgres")

    def psql(self, sql, db="talvik90"):
        """Rows of a query, fields joined by '|'."""
        out = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
                              str(self.pg_dir), "-U", "talvik90test", "-d", db, "-c", sql],
                             check=True, capture_output=True, text=True).stdout
        return [line for line in out.splitlines() if line != ""]

    def value(self, sql):
        rows = self.psql(sql)
        return rows[0] if rows else None

    # --- broker ---
    def start_broker(self):
        conf = self.dir / "mosquitto.conf"
        user = "user root\n" if os.geteuid() == 0 else ""
        conf.write_text(f"listener {self.broker_port} 127.0.0.1\nallow_anonymous true\n"
                        f"persistence true\npersistence_location {self.dir}/\n"
                        f"max_queued_messages 1000000\nlog_dest stderr\n{user}")
        log = open(self.dir / "broker.log", "ab")
        self.procs.append(subprocess.Popen(["/usr/sbin/mosquitto", "-c", str(conf)],
                                           stderr=log, stdout=log))
        if not wait_for(lambda: self._accepts(self.broker_port), 20):
            raise RuntimeError("broker did not start")

    @staticmethod
    def _accepts(port):
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", port)) == 0

    def publish(self, topic, payloads, retain=False):
        """QoS 1, one line a message; returns when the broker has them."""
        args = ["mosquitto_pub", "-h", "127.0.0.1", "-p", str(self.broker_port), "-q", "1",
                "-t", topic]
        if retain:
            args.append("-r")
        if isinstance(payloads, (bytes, str)):
            subprocess.run(args + ["-m", payloads], check=True, timeout=30)
        else:
            subprocess.run(args + ["-l"], input="\n".join(payloads) + "\n", text=True, check=True,
                           timeout=60)

    # --- programs ---
    def ini(self):
        path = self.dir / "collect.ini"
        path.write_text(f"[Broker]\nHost=127.0.0.1\nPort={self.broker_port}\n"
                        f"ClientId=dash-test\nKeepalive=60\n[Database]\n"
                        f"Connection=\"{self.connection()}\"\n[Batch]\nSize=500\nDelayMs=100\n"
                        f"[Alarms]\nOfflinePeriods=1000\n[Dashboard]\nListen=127.0.0.1\n"
                        f"Port={self.http_port}\n")
        return path

    def start_collector(self):
        log = open(self.dir / "collect.log", "ab")
        self.collector = subprocess.Popen(
            [str(self.build / "src/talvik90-collect"), "-c", str(self.ini())],
            stderr=log, stdout=log)
        self.procs.append(self.collector)
        if not wait_for(lambda: "broker (alarms) connected" in self.log("collect.log"), 30):
            raise RuntimeError("collector did not connect:\n" + self.log("collect.log"))

    def add_user(self, name, password, role):
        subprocess.run([str(self.build / "src/talvik90-dashboard"), "-c",
                        str(self.ini()), "--add-user", name, "--role", role],
                       input=password + "\n", text=True, check=True, capture_output=True)

    def start_dashboard(self, env=None):
        log = open(self.dir / "dashboard.log", "ab")
        self.dashboard = subprocess.Popen(
            [str(self.build / "src/talvik90-dashboard"), "-c", str(self.ini())],
            stderr=log, stdout=log, env=env)
        self.procs.append(self.dashboard)
        if not wait_for(lambda: "listening on" in self.log("dashboard.log"), 30):
            raise RuntimeError("dashboard did not start:\n" + self.log("dashboard.log"))
        return f"http://127.0.0.1:{self.http_port}"

    def log(self, name):
        path = self.dir / name
        return path.read_text(errors="replace") if path.exists() else ""

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(10)
        if self.pg_started:
            try:
                self._pg(PG_BIN + "pg_ctl", "-D", str(self.pg_dir / "data"), "-m", "fast", "-w",
                         "stop")
            except subprocess.CalledProcessError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)


def record(t, total, increment, errors="", location=""):
    return json.dumps({"time": t.isoformat(timespec="seconds"), "total": total,
                       "increment": increment, "errors": errors, "location": location,
                       "period_s": 900})


# The fixture: four counters in three sites, every 10 minutes of today up to
# now and the same weekday a week before (fewer persons then).
FIXTURE = {"bldA-door1": ("Wejście główne", 3), "bldA-door2": ("Wejście boczne", 1),
           "bldB-door1": ("Hala", 2), "bldC-door1": ("Stare wejście", 1)}


def publish_fixture(engines, now=None):
    now = now or datetime.datetime.now().astimezone()
    midnight = now.replace(hour=0, minute=0, second=0, microsecond=0)
    steps = max(6, int((now - midnight).total_seconds() // 600))
    for counter, (location, rate) in FIXTURE.items():
        lines = []
        total = 0
        for day_back, factor in ((7, 1), (0, 2)):
            start = midnight - datetime.timedelta(days=day_back)
            for i in range(steps):
                inc = rate * factor * (1 + (i * 7) % 5)
                total += inc
                lines.append(record(start + datetime.timedelta(minutes=10 * i), total, inc,
                                    location=location))
        engines.publish(f"talvik90/{counter}/record", lines)
        engines.publish(f"talvik90/{counter}/availability", "online", retain=True)
    return sum(2 * steps for _ in FIXTURE)
