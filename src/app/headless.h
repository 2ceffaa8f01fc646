#pragma once

#include "monitor/monitor_view.h"
#include "monitor/prompts.h"

#include <QStringList>

class LineStream;

// The monitor without a display, for unattended boxes: event lines go to
// standard output and what a window would show as a box goes to standard
// error (and so to the system journal). Nothing ever waits for a click, nor
// for a reader of either stream.
class HeadlessView : public MonitorView
{
public:
    explicit HeadlessView(LineStream &out) : m_out(out) {}
    QString countText() const override { return m_count; }
    void setCountText(const QString &text) override { m_count = text; }
    void setCaption(const QString &) override {}
    int logLineCount() const override { return m_lines; }
    void appendLogLine(const QString &line) override;
    void deleteFirstLogLine() override { --m_lines; }
    void clearLog() override { m_lines = 0; }
    void bringToFront() override {}

private:
    LineStream &m_out;
    QString m_count;
    int m_lines = 0;
};

class HeadlessPrompts : public Prompts
{
public:
    explicit HeadlessPrompts(LineStream &err) : m_err(err) {}
    // Nobody can answer: a question is taken as No, so nothing irreversible
    // happens unasked.
    bool question(const QString &caption, const QString &text) override;
    void error(const QString &caption, const QString &text) override;
    void fileError(const QString &caption, const QString &text) override;

private:
    LineStream &m_err;
};

// Runs the monitor headless until SIGTERM, SIGINT or SIGHUP; the exit code.
int runHeadless(int argc, char **argv);
