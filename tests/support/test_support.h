#pragma once

// Shared pieces of the tests: a view that keeps what the monitor shows,
// prompts that answer from a script, file errors kept in a list, a temporary
// folder with file helpers, and a monitor set up in one.

#include "base/clock.h"
#include "base/cp1250.h"
#include "base/environment.h"
#include "base/regional_format.h"
#include "monitor/monitor.h"
#include "monitor/monitor_view.h"
#include "monitor/prompts.h"
#include "recording/file_errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

class RecordingView : public MonitorView
{
public:
    QString count;
    int countWrites = 0;
    QString caption;
    QStringList log;
    int broughtToFront = 0;

    QString countText() const override { return count; }
    void setCountText(const QString &text) override
    {
        count = text;
        ++countWrites;
    }
    void setCaption(const QString &c) override { caption = c; }
    int logLineCount() const override { return int(log.size()); }
    void appendLogLine(const QString &line) override { log.append(line); }
    void deleteFirstLogLine() override { log.removeFirst(); }
    void clearLog() override { log.clear(); }
    void bringToFront() override { ++broughtToFront; }

    // The event lines shown so far, each without its time stamp.
    QStringList texts() const
    {
        QStringList result;
        for (const QString &line : log) {
            const qsizetype dash = line.indexOf(QStringLiteral(" - "));
            const bool dated = dash > 0 && line.at(0).isDigit();
            result.append(dated ? line.mid(dash + 3) : line);
        }
        return result;
    }
};

class ScriptedPrompts : public Prompts
{
public:
    struct Box {
        QString kind; // "question", "error" or "fileError"
        QString caption;
        QString text;
    };
    QList<Box> shown;
    QList<bool> answers; // answers to the questions, in order; Yes when empty
    // Called while a box is shown, as a person would look at the program then.
    std::function<void()> whileShown;

    bool question(const QString &caption, const QString &text) override
    {
        record(QStringLiteral("question"), caption, text);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void error(const QString &caption, const QString &text) override
    {
        record(QStringLiteral("error"), caption, text);
    }
    void fileError(const QString &caption, const QString &text) override
    {
        record(QStringLiteral("fileError"), caption, text);
    }

private:
    void record(const QString &kind, const QString &caption, const QString &text)
    {
        shown.append({kind, caption, text});
        if (whileShown)
            whileShown();
    }
};

// File errors as a part reports them, for tests of a part without a monitor.
class RecordedFileErrors : public FileErrors
{
public:
    QStringList paths;
    void report(const QString &path) override { paths.append(path); }
};

// The formats every test writes with: "yyyy-MM-dd" and "HH:mm:ss".
inline RegionalFormat isoFormat()
{
    return RegionalFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
}

// A temporary folder with the program's place ("bin/talvik90"), its settings
// file next to it, and the destination "out".
struct TempFolder {
    QTemporaryDir dir;

    TempFolder() { QDir(dir.path()).mkpath(QStringLiteral("bin")); }

    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    QString iniPath() const { return path(QStringLiteral("bin/talvik90.ini")); }
    QString outPath(const QString &name = QString()) const
    {
        return name.isEmpty() ? path(QStringLiteral("out")) : path(QStringLiteral("out/") + name);
    }

    Environment environment() const
    {
        Environment env;
        env.programPath = path(QStringLiteral("bin/talvik90"));
        env.configBase = path(QStringLiteral("config"));
        env.documentsBase = path(QStringLiteral("documents"));
        return env;
    }

    // Writes a file from UTF-8 text converted to Windows-1250; a relative
    // path lies in the folder.
    void writeCp1250(const QString &file, const QString &text) const
    {
        writeBytes(file, cp1250::encode(text));
    }
    void writeBytes(const QString &file, const QByteArray &bytes) const
    {
        const QString p = file.startsWith(u'/') ? file : path(file);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    // A lang.dat of `lines` lines "Tekst 0", "Tekst 1", ... (none when
    // negative), so that a test sees which line a window took.
    void writeNumberedLanguageFile(int lines) const
    {
        if (lines < 0)
            return;
        QStringList texts;
        for (int n = 0; n < lines; ++n)
            texts.append(QStringLiteral("Tekst ") + QString::number(n));
        writeBytes(QStringLiteral("lang.dat"), texts.join(QStringLiteral("\r\n")).toLatin1());
    }
    static QByteArray readBytes(const QString &absolute)
    {
        QFile f(absolute);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A file's Windows-1250 lines, each with its CR LF taken off.
    static QStringList readLines(const QString &absolute)
    {
        QString text = cp1250::decode(readBytes(absolute));
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }

    // Settings next to the program: section Params with the given lines, and
    // the destination folder "out" unless a line sets one.
    void writeSettings(const QStringList &lines) const
    {
        QStringList all{QStringLiteral("[Params]")};
        all += lines;
        bool hasFolder = false;
        for (const QString &l : lines)
            hasFolder = hasFolder || l.startsWith(QStringLiteral("Folder="));
        if (!hasFolder)
            all += QStringLiteral("Folder=") + outPath();
        writeCp1250(QStringLiteral("bin/talvik90.ini"), all.join(QStringLiteral("\r\n")) + "\r\n");
    }
};

// A monitor on a temporary folder, with a clock that stands still, a view
// and prompts of the tests. `start` writes the settings and starts it; the
// ticks then run only when a test lets the event loop run.
struct MonitorFixture : TempFolder {
    ManualClock clock;
    RecordingView view;
    ScriptedPrompts prompts;
    std::unique_ptr<Monitor> monitor;

    // A new monitor on `useClock` (the fixture's own by default), not started.
    Monitor &make(Clock *useClock = nullptr)
    {
        monitor = std::make_unique<Monitor>(useClock ? *useClock : clock, view, prompts,
                                            environment(), isoFormat());
        return *monitor;
    }
    // Writes the settings and starts a new monitor on them.
    Monitor &start(const QStringList &settingsLines = {}, Clock *useClock = nullptr)
    {
        writeSettings(settingsLines);
        make(useClock).start();
        return *monitor;
    }
    // Stops both ticks as a file error's box does, so that only what a test
    // calls happens even while it waits on the event loop.
    void stopTicks()
    {
        for (const char *name : {"pollTimer", "recordTimer"})
            monitor->findChild<QTimer *>(QLatin1String(name))->stop();
    }
    // Waits until no exchange with the counter is under way; false when one
    // still is after `timeoutMs`.
    bool waitUntilIdle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] { return monitor->exchangeState() == CounterPoller::State::Idle; }, timeoutMs);
    }
    // One poll tick as the poll timer runs it, waited for; the ticks are
    // stopped again after it, since a poll turns the record tick on.
    void pollOnce()
    {
        monitor->pollTick();
        waitUntilIdle();
        stopTicks();
    }
    // A zeroing from start to end (its box included); false when it did not
    // end within `timeoutMs`.
    bool zeroOnce(int timeoutMs = 10000)
    {
        QSignalSpy done(monitor.get(), &Monitor::zeroingFinished);
        monitor->zeroCounter();
        return !done.isEmpty() || done.wait(timeoutMs);
    }
    // Polls until `done` holds; false when it does not within `timeoutMs`. A
    // poll may time out on a busy machine, so a test waits for the state it
    // needs rather than counting polls.
    bool pollUntil(const std::function<bool()> &done, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                pollOnce();
                return done();
            },
            timeoutMs);
    }
};
