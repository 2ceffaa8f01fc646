#pragma once

// The monitor with its three windows as the program creates them, in a
// temporary folder that is also the current directory (where "lang.dat" and
// "info.dat" are looked for), with a clock that stands still, prompts that
// answer from a script, and a port list the test sets.

#include "settings/profile_file.h"
#include "support/test_support.h"
#include "widgets/monitor_windows.h"
#include "widgets/report_window.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

struct WindowsFixture : TempFolder {
    QString previousCurrent = QDir::currentPath();
    ManualClock clock;
    ScriptedPrompts prompts;
    QStringList ports; // the port list's entries; "COM1" to "COM40" unless changed
    // What the main window reported instead of showing its error box.
    QStringList errorReports;
    std::unique_ptr<MonitorWindows> windows;

    WindowsFixture()
    {
        QDir::setCurrent(dir.path());
        for (int n = 1; n <= 40; ++n)
            ports.append(QStringLiteral("COM") + QString::number(n));
    }
    ~WindowsFixture()
    {
        windows.reset();
        QDir::setCurrent(previousCurrent);
    }

    enum class Ticks { Stopped, Running };

    // Creates the windows in the program's order. With the ticks stopped only
    // what a test does happens, even while it lets the event loop run.
    void start(Ticks ticks = Ticks::Stopped)
    {
        windows = std::make_unique<MonitorWindows>(clock, prompts, environment(), isoFormat(),
                                                   [this] { return ports; });
        mainWindow().setErrorReport([this](const QString &text) { errorReports.append(text); });
        // The program loads the report window's library here; the tests link it.
        windows->setReportOpener([this] { windows->reportWindow().open(); });
        if (ticks == Ticks::Stopped)
            stopTicks();
    }
    void stopTicks()
    {
        for (QTimer *t : monitor().findChildren<QTimer *>())
            t->stop();
    }

    MainWindow &mainWindow() { return windows->mainWindow(); }
    Monitor &monitor() { return windows->monitor(); }
    SettingsDialog &dialog() { return windows->settingsDialog(); }
    AboutWindow &about() { return windows->aboutWindow(); }

    // The main window's own controls: the about window, its child, has a
    // "Memo1" too.
    template <typename T> T *mainControl(const char *name)
    {
        return mainWindow().findChild<T *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    template <typename T> T *dialogControl(const char *name)
    {
        return dialog().findChild<T *>(QString::fromLatin1(name));
    }
    void clickInDialog(const char *button)
    {
        QTest::mouseClick(dialogControl<QPushButton>(button), Qt::LeftButton);
    }

    // Opens the settings with the main window's button, as a person would;
    // `whileShown` runs while the dialog is shown modally and must close it.
    // False when the dialog was not shown modally.
    bool withSettingsOpen(const std::function<void()> &whileShown)
    {
        bool shown = false;
        QTimer::singleShot(0, &dialog(), [&] {
            shown = dialog().isVisible() && dialog().isModal();
            whileShown();
        });
        QTest::mouseClick(mainControl<QPushButton>("btnUstawienia"), Qt::LeftButton);
        return shown && !dialog().isVisible();
    }

    // The settings file's value of `key`, "<missing>" when it has none.
    QString iniValue(const QString &key) const
    {
        return profile::readString(iniPath(), QStringLiteral("Params"), key,
                                   QStringLiteral("<missing>"));
    }
};
