#pragma once

#include <QString>

// What the monitor shows on the screen. The main window implements it; the
// headless service and the tests have their own.
class MonitorView
{
public:
    virtual ~MonitorView() = default;

    virtual QString countText() const = 0;
    virtual void setCountText(const QString &text) = 0;
    virtual void setCaption(const QString &caption) = 0;

    virtual int logLineCount() const = 0;
    virtual void appendLogLine(const QString &line) = 0;
    virtual void deleteFirstLogLine() = 0;
    virtual void clearLog() = 0;

    virtual void bringToFront() = 0;
};
