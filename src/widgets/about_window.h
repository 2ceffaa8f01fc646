#pragma once

#include "base/language_file.h"

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// The about window: a fixed text, replaced whole by "info.dat" when present.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    // `texts`: the language file as read once for the program.
    explicit AboutWindow(QWidget *parent = nullptr,
                         const language::Texts &texts = language::Texts::load());

    static QStringList builtInText();

private:
    void showTexts(const language::Texts &texts);

    QPlainTextEdit *m_text = nullptr;
};
