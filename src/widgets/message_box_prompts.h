#pragma once

#include "core/prompts.h"

class QWidget;

// The prompts as Qt message boxes.
class MessageBoxPrompts : public Prompts
{
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    bool question(const QString &caption, const QString &text) override;
    void error(const QString &caption, const QString &text) override;
    void fileError(const QString &caption, const QString &text) override;

private:
    QWidget *m_parent;
};
