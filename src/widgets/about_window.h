#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// The about window: a fixed text, replaced whole by "info.dat" when present.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);

    static QStringList builtInText();

private:
    void loadTexts();

    QPlainTextEdit *m_text = nullptr;
};
