#pragma once

// Runs the built program as a user would: a copy of the binary with its
// settings file next to it, a temporary destination folder, the offscreen
// platform, and SIGTERM to close it.

#include "core/cp1250.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

class ProgramRun
{
public:
    explicit ProgramRun(const QString &binary = QStringLiteral(TALVIK90_BINARY))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir.path()).mkpath(QStringLiteral("cwd"));
        m_program = path(QStringLiteral("bin/talvik90"));
        QFile::copy(binary, m_program);
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }
    QString outFolder() const { return path(QStringLiteral("out")); }
    QString program() const { return m_program; }

    // The settings file next to the program, section Params, with Folder set
    // to the temporary destination unless a line sets it.
    void writeSettings(const QStringList &lines) const
    {
        QStringList all{QStringLiteral("[Params]")};
        all += lines;
        if (!lines.join(u'\n').contains(QStringLiteral("Folder=")))
            all += QStringLiteral("Folder=") + outFolder();
        QFile f(path(QStringLiteral("bin/talvik90.ini")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(cp1250::encode(all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    bool start(const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (arguments.contains(QStringLiteral("--headless"))) {
            // No display at all, as on an unattended box.
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(path(QStringLiteral("cwd")));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(m_program, arguments);
        return m_process.waitForStarted(10000);
    }

    // SIGTERM, then the exit code (-1 when it did not end in time).
    int terminate(int timeoutMs = 20000)
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QProcess &process() { return m_process; }

    // The Windows-1250 lines of a file, each with its CR LF taken off.
    static QStringList lines(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = cp1250::decode(f.readAll());
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }

    QStringList outFiles(const QString &pattern = QStringLiteral("*")) const
    {
        return QDir(outFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    QString m_program;
    QProcess m_process;
};
