#pragma once

// Shared pieces of the tests: a view that keeps what the monitor shows, prompts
// that answer from a script, and a monitor set up in a temporary folder.

#include "core/clock.h"
#include "core/cp1250.h"
#include "core/monitor.h"
#include "core/monitor_view.h"
#include "core/prompts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class RecordingView : public MonitorView
{
public:
    QString count;
    int countWrites = 0;
    QString caption;
    QStringList buttonCaptions{QStringLiteral("Ustawienia"), QStringLiteral("Info")};
    QStringList log;
    int broughtToFront = 0;

    QString countText() const override { return count; }
    void setCountText(const QString &text) override
    {
        count = text;
        ++countWrites;
    }
    void setCaption(const QString &c) override { caption = c; }
    void setButtonCaption(int slot, const QString &text) override { buttonCaptions[slot] = text; }
    int logLineCount() const override { return int(log.size()); }
    void appendLogLine(const QString &line) override { log.append(line); }
    void deleteFirstLogLine() override { log.removeFirst(); }
    void clearLog() override { log.clear(); }
    void bringToFront() override { ++broughtToFront; }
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

// A monitor whose program, settings, documents and destination folders all lie
// in one temporary folder, with the formats "yyyy-MM-dd" and "HH:mm:ss".
struct MonitorFixture {
    QTemporaryDir dir;
    ManualClock clock;
    RecordingView view;
    ScriptedPrompts prompts;
    std::unique_ptr<Monitor> monitor;

    MonitorFixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        Environment env;
        env.programPath = path(QStringLiteral("bin/talvik90"));
        env.configBase = path(QStringLiteral("config"));
        env.documentsBase = path(QStringLiteral("documents"));
        monitor = std::make_unique<Monitor>(
            clock, view, prompts, env,
            RegionalFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")));
        monitor->SetDefaultTexts();
    }

    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    // The settings file next to the program.
    QString iniPath() const { return path(QStringLiteral("bin/talvik90.ini")); }

    // Writes a file from UTF-8 text converted to Windows-1250.
    void writeCp1250(const QString &relative, const QString &text) const
    {
        writeBytes(relative, cp1250::encode(text));
    }
    void writeBytes(const QString &relative, const QByteArray &bytes) const
    {
        const QString p = relative.startsWith(u'/') ? relative : path(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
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
    // the destination folder in the temporary folder unless a line sets one.
    void writeSettings(const QStringList &lines) const
    {
        QStringList all{QStringLiteral("[Params]")};
        all += lines;
        bool hasFolder = false;
        for (const QString &l : lines)
            hasFolder = hasFolder || l.startsWith(QStringLiteral("Folder="));
        if (!hasFolder)
            all += QStringLiteral("Folder=") + path(QStringLiteral("out"));
        writeCp1250(QStringLiteral("bin/talvik90.ini"), all.join(QStringLiteral("\r\n")) + "\r\n");
    }
};
