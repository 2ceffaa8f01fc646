#pragma once

#include "monitor/prompts.h"

class QWidget;

// The prompts as Qt message boxes. Questions and error boxes belong to the
// window the person is looking at: the modal window in front (the settings
// dialog that asks to zero), else the active window, else the parent given
// here (the main window). The file error box is centred on the screen.
class MessageBoxPrompts : public Prompts
{
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    bool question(const QString &caption, const QString &text) override;
    bool questionDefaultNo(const QString &caption, const QString &text) override;
    void error(const QString &caption, const QString &text) override;
    void fileError(const QString &caption, const QString &text) override;

private:
    bool ask(const QString &caption, const QString &text, int defaultButton);
    // The window a box belongs to, by the rule above.
    QWidget *boxParent() const;

    QWidget *m_parent;
};
