#pragma once

#include "base/language_file.h"
#include "monitor/monitor_view.h"
#include "settings/settings.h"

#include <QList>
#include <QWidget>
#include <functional>

class AboutWindow;
class CountLabel;
class Monitor;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SettingsDialog;

// The main window: the large count, the event log and two buttons. It shows
// what the monitor tells it and forwards what the person asks for.
class MainWindow : public QWidget, public MonitorView
{
    Q_OBJECT
public:
    // `texts`: the language file as read once for the program.
    explicit MainWindow(QWidget *parent = nullptr,
                        const language::Texts &texts = language::Texts::load());
    ~MainWindow() override;

    // The monitor it shows and where the dialogs its buttons open come
    // from: each is asked for once, when first needed, so that a window left
    // running never holds (nor maps the code of) dialogs nobody opened.
    void attach(Monitor &monitor, std::function<SettingsDialog &()> settings,
                std::function<AboutWindow &()> about);
    // The settings dialog, made and wired on the first call.
    SettingsDialog &settingsDialog();
    AboutWindow &aboutWindow();
    // What its "Raport" button does: open the traffic report.
    void setReportOpener(std::function<void()> open);
    // Closes as after a Yes to the close question, without asking.
    void closeWithoutAsking();
    // Where a settings file that cannot be written is reported; the
    // application's error box unless set.
    void setErrorReport(std::function<void(const QString &)> report);

    // MonitorView
    QString countText() const override;
    void setCountText(const QString &text) override;
    void setCaption(const QString &caption) override;
    int logLineCount() const override;
    void appendLogLine(const QString &line) override;
    void deleteFirstLogLine() override;
    void clearLog() override;
    void bringToFront() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openSettings();
    void openAbout();
    void openReport();
    void applySettings(const Settings &settings);
    void setCountFont(const QFont &font, const QColor &colour);
    void showCountFace(const QString &face);
    void fitCount();
    void layOut();
    void showTexts(const language::Texts &texts);
    void registerFonts();
    void removeFonts();

    Monitor *m_monitor = nullptr;
    std::function<SettingsDialog &()> m_makeSettings;
    std::function<AboutWindow &()> m_makeAbout;
    SettingsDialog *m_settings = nullptr; // once made
    AboutWindow *m_about = nullptr;       // once made
    std::function<void()> m_openReport;
    std::function<void(const QString &)> m_reportError;

    CountLabel *m_count = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPushButton *m_aboutButton = nullptr;
    QPushButton *m_reportButton = nullptr;

    int m_logLines = 0;
    int m_linesToDrop = 0; // taken off the log with the next appended line
    bool m_closeConfirmed = false;
    bool m_followLog = true; // the log shows its last line with each new one
    QList<int> m_fontIds;    // speculum, VeraMoBd, Couriero; -1 when missing
};
