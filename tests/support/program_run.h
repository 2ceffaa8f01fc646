#pragma once

// The one way the end-to-end tests run the built program, as a user would: a
// copy of the binary with its settings file next to it, a temporary
// destination folder, home and configuration folder, the offscreen platform
// (no display at all with --headless), SIGTERM or SIGKILL to end it, and the
// files it wrote read back. A run may own a simulated counter kept at a link
// in its folder, which outlives the program.

#include "base/cp1250.h"
#include "support/counter_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class ProgramRun
{
public:
    explicit ProgramRun(const QString &binary = QStringLiteral(TALVIK90_BINARY))
    {
        for (const char *folder : {"bin", "cwd", "home/.config", "runtime"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        // Qt ignores a runtime folder that others may enter.
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_copied = QFile::copy(binary, program());
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
        closeStandardOutputReader();
    }
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }
    QString program() const { return path(QStringLiteral("bin/talvik90")); }
    QString outFolder() const { return path(QStringLiteral("out")); }

    // --- the simulated counter ---

    // The path the counter is kept at, also across a hang-up: the port to
    // give the program (COM=...).
    QString counterLink() const { return path(QStringLiteral("counter")); }
    // Starts a counter of the run at counterLink(). False (with a warning)
    // when it cannot.
    bool startCounter(talvik90sim::Options options = {})
    {
        options.linkPath = counterLink().toStdString();
        m_counter = std::make_unique<CounterFixture>(std::move(options));
        return m_counter->startCounter();
    }
    CounterFixture &counter() { return *m_counter; }
    // True once the counter has received `more` polls from now on.
    bool seesPolls(long more)
    {
        const long target = m_counter->sim.polls() + more;
        return QTest::qWaitFor([&] { return m_counter->sim.polls() >= target; }, 30000);
    }

    // --- the program ---

    // The settings file next to the program, section Params, with Folder set
    // to the temporary destination unless a line sets it.
    bool writeSettings(const QStringList &lines) const
    {
        QStringList all{QStringLiteral("[Params]")};
        all += lines;
        bool hasFolder = false;
        for (const QString &line : lines)
            hasFolder = hasFolder || line.startsWith(QStringLiteral("Folder="));
        if (!hasFolder)
            all += QStringLiteral("Folder=") + outFolder();
        QFile f(path(QStringLiteral("bin/talvik90.ini")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(cp1250::encode(all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) >
                   0;
    }

    // Starts the copy; "--headless" and "--report" run it with no display at
    // all, as on an unattended box. False when it did not start.
    bool start(const QStringList &arguments = {})
    {
        if (!m_copied)
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (m_noDisplay || arguments.contains(QStringLiteral("--headless")) ||
            arguments.contains(QStringLiteral("--report"))) {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Nothing of the user's own: settings, documents and runtime files
        // all fall in the run's folder.
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(path(QStringLiteral("cwd")));
        // Its complaints show in the test's output (or are kept, when the
        // test reads them); the event lines it prints headless stay in the pipe.
        m_process.setProcessChannelMode(m_keepErrors ? QProcess::SeparateChannels
                                                     : QProcess::ForwardedErrorChannel);
        m_process.start(program(), arguments);
        return m_process.waitForStarted(30000);
    }

    // --- standard output into a pipe of the test's own ---

    // Before start(): the program's standard output goes into a pipe (a FIFO
    // in the run's folder) instead of QProcess's own. The test holds its
    // reading end, reads it without waiting, leaves it unread or closes it.
    // False when it cannot.
    bool pipeStandardOutput()
    {
        const QByteArray fifo = QFile::encodeName(path(QStringLiteral("stdout.fifo")));
        if (::mkfifo(fifo.constData(), 0600) != 0)
            return false;
        // Opened first and without waiting, so the program's end opens at once.
        m_stdoutReader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_stdoutReader < 0)
            return false;
        m_process.setStandardOutputFile(QFile::decodeName(fifo));
        return true;
    }
    // The reading end, -1 once closed.
    int standardOutputReader() const { return m_stdoutReader; }
    // What is in the pipe now, without waiting.
    QByteArray readStandardOutput()
    {
        QByteArray all;
        char buffer[4096];
        ssize_t n = 0;
        while (m_stdoutReader >= 0 && (n = ::read(m_stdoutReader, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }
    // The reader goes away: the program's next write finds nobody.
    void closeStandardOutputReader()
    {
        if (m_stdoutReader >= 0)
            ::close(m_stdoutReader);
        m_stdoutReader = -1;
    }

    // Before start(): standard error is kept for standardError() instead of
    // going to the test's output.
    void keepStandardError() { m_keepErrors = true; }
    // Before start(): no display at all, whatever the arguments.
    void withoutDisplay() { m_noDisplay = true; }
    // What it wrote to standard output (unless piped elsewhere).
    QByteArray standardOutput() { return m_process.readAllStandardOutput(); }
    QByteArray standardError() { return m_process.readAllStandardError(); }
    qint64 pid() const { return m_process.processId(); }
    // Waits for the program to end by itself; its exit code, -1 when it did
    // not end in time or did not end normally.
    int exitCode(int timeoutMs = 30000)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // SIGTERM, as a service manager or a logout sends; then the exit code
    // (-1 when it did not end in time or did not end normally).
    int terminate(int timeoutMs = 30000)
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // SIGKILL, as a power cut would leave the files; true once it has ended.
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(30000);
    }

    // --- the files it wrote ---

    // The names in the destination folder that match a wildcard, sorted.
    QStringList outFiles(const QString &wildcard = QStringLiteral("*")) const
    {
        return QDir(outFolder()).entryList({wildcard}, QDir::Files, QDir::Name);
    }
    // The path of the first file whose name matches, empty when none does.
    QString outFile(const QRegularExpression &name) const
    {
        for (const QString &n : outFiles())
            if (name.match(n).hasMatch())
                return outFolder() + u'/' + n;
        return QString();
    }
    // The lines of every file that matches a wildcard, file after file.
    QStringList outLines(const QString &wildcard) const
    {
        QStringList all;
        for (const QString &n : outFiles(wildcard))
            all += lines(outFolder() + u'/' + n);
        return all;
    }
    // The daily rows written so far: date, time, total, increment, letters.
    // (The monthly rows have no time and so are left out.)
    QList<QStringList> dayRows() const
    {
        QList<QStringList> rows;
        for (const QString &line : outLines(QStringLiteral("*.csv"))) {
            const QStringList fields = line.split(u',');
            if (fields.size() == 5 && fields[1].contains(u':'))
                rows.append(fields);
        }
        return rows;
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The Windows-1250 lines of a file, each with its CR LF taken off.
    static QStringList lines(const QString &file)
    {
        QString text = cp1250::decode(bytes(file));
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }

private:
    QTemporaryDir m_dir;
    bool m_copied = false;
    std::unique_ptr<CounterFixture> m_counter; // stops after the program has ended
    QProcess m_process;
    bool m_keepErrors = false;
    bool m_noDisplay = false;
    int m_stdoutReader = -1;
};
