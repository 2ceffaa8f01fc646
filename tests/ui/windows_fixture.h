#pragma once

// The three windows as the program creates them, in a temporary folder that
// is also the current directory (where "lang.dat" and "info.dat" are looked
// for), with a clock that stands still and prompts that answer from a script.

#include "core/clock.h"
#include "core/cp1250.h"
#include "core/regional_format.h"
#include "settings/settings_dialog.h"
#include "support/test_support.h"
#include "ui/about_window.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

struct WindowsFixture {
    QTemporaryDir dir;
    QString previousCurrent = QDir::currentPath();
    ManualClock clock;
    ScriptedPrompts prompts;
    QStringList ports; // the port list's entries; "COM1" to "COM40" unless set
    TForm1 *form = nullptr;
    TFUstaw *settings = nullptr;
    TFInfo *info = nullptr;

    WindowsFixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir::setCurrent(dir.path());
        for (int n = 1; n <= 40; ++n)
            ports.append(QStringLiteral("COM") + QString::number(n));
    }
    ~WindowsFixture()
    {
        delete form; // owns the dialogs
        QDir::setCurrent(previousCurrent);
    }

    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    QString iniPath() const { return path(QStringLiteral("bin/talvik90.ini")); }

    void writeBytes(const QString &relative, const QByteArray &bytes) const
    {
        QFile f(path(relative));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Settings next to the program, destination folder "out" unless given.
    void writeSettings(QStringList lines) const
    {
        if (!lines.join(u'\n').contains(QStringLiteral("Folder=")))
            lines += QStringLiteral("Folder=") + path(QStringLiteral("out"));
        lines.prepend(QStringLiteral("[Params]"));
        writeBytes(QStringLiteral("bin/talvik90.ini"),
                   cp1250::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QString fileText(const QString &absolute) const
    {
        QFile f(absolute);
        return f.open(QIODevice::ReadOnly) ? cp1250::decode(f.readAll()) : QString();
    }

    // Creates the windows in the program's order and stops the ticks, so that
    // only what a test does happens.
    void start()
    {
        Environment env;
        env.programPath = path(QStringLiteral("bin/talvik90"));
        env.configBase = path(QStringLiteral("config"));
        env.documentsBase = path(QStringLiteral("documents"));
        form = new TForm1(clock, prompts, env,
                          RegionalFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")));
        settings = new TFUstaw(form->monitor(), form->laCount, form, [this] { return ports; });
        info = new TFInfo(form);
        form->setDialogs(settings, info);
        stopTicks();
    }
    void stopTicks()
    {
        form->monitor().Timer1.stop();
        form->monitor().Timer2.stop();
    }
    Monitor &monitor() { return form->monitor(); }

    template <typename T> T *control(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
};

// A pseudo-terminal pair: the program opens the device end, the test holds
// the other end open.
struct PseudoTerminal {
    int master = -1;
    QString device;

    PseudoTerminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            device = QString::fromLocal8Bit(ptsname(master));
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
    }
};
