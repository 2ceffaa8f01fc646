#pragma once

#include "core/monitor.h"
#include "core/monitor_view.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class Clock;
class Prompts;
class TFUstaw;
class TFInfo;

// The main window: the large count, the event log and two buttons. It owns
// the monitor and only shows what the monitor tells it.
class TForm1 : public QWidget, public MonitorView
{
    Q_OBJECT
public:
    TForm1(Clock &clock, Prompts &prompts, const Environment &env, const RegionalFormat &format,
           QWidget *parent = nullptr);
    ~TForm1() override;

    Monitor &monitor() { return m_monitor; }
    void setDialogs(TFUstaw *settings, TFInfo *info);
    // Closes as after a Yes to the close question, without asking.
    void closeWithoutAsking();

    // MonitorView
    QString countText() const override;
    void setCountText(const QString &text) override;
    void setCaption(const QString &caption) override;
    void setButtonCaption(int slot, const QString &text) override;
    int logLineCount() const override;
    void appendLogLine(const QString &line) override;
    void deleteFirstLogLine() override;
    void clearLog() override;
    void bringToFront() override;

    void btnUstawieniaClick();
    void btnInfoClick();
    void FormResize();

    QLabel *laCount = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnUstawienia = nullptr;
    QPushButton *btnInfo = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void registerFonts();
    void removeFonts();

    Monitor m_monitor;
    TFUstaw *m_settings = nullptr;
    TFInfo *m_info = nullptr;
    int m_logLines = 0;
    int m_linesToDrop = 0; // taken off the log with the next appended line
    bool m_closeConfirmed = false;
    QList<int> m_fontIds; // speculum, VeraMoBd, Couriero; -1 when missing
};
