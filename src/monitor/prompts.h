#pragma once

#include <QString>

// The modal boxes that ask or tell the person at the screen. The default
// implementation uses QMessageBox; tests script the answers, and the headless
// service writes to standard error and never waits.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // Warning icon, Yes and No; true for Yes.
    virtual bool question(const QString &caption, const QString &text) = 0;
    // The same for a step that cannot be undone (zeroing the counter): No is
    // the default, so a stray Enter does nothing.
    virtual bool questionDefaultNo(const QString &caption, const QString &text)
    {
        return question(caption, text);
    }
    // Error icon and OK.
    virtual void error(const QString &caption, const QString &text) = 0;
    // A file that could not be written: OK only, centred on the screen.
    virtual void fileError(const QString &caption, const QString &text) = 0;
};
