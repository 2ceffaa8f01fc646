#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QFrame;

// The about window: a fixed text, replaced whole by "info.dat" when present.
class TFInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFInfo(QWidget *parent = nullptr);

    void LoadTexts();
    static QStringList builtInText();

    QPushButton *Button1 = nullptr;
    QFrame *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
};
