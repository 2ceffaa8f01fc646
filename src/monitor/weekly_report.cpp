#include "weekly_report.h"

#include "base/clock.h"
#include "monitor/monitor.h"
#include "recording/file_names.h"
#include "settings/profile_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace
{

// After Monday's midnight, so the week's last records (Sunday 24:00) are in.
const QTime kDueAfter(0, 5);
// A failed writing is tried again after this long, not at every record.
constexpr int kRetrySecs = 3600;

} // namespace

WeeklyReport::WeeklyReport(Monitor &monitor, const Clock &clock, QString program, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_clock(clock),
      m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
    connect(&monitor, &Monitor::recordWritten, this, &WeeklyReport::recordWritten);
}

WeeklyReport::~WeeklyReport()
{
    // A writing under way ends with the monitor rather than outliving it
    // half-done; its temporary file is never renamed into place.
    if (m_running) {
        m_running->disconnect(this);
        m_running->kill();
        m_running->waitForFinished(5000);
    }
}

std::optional<QDate> WeeklyReport::dueWeek(const QDateTime &now)
{
    const QDate day = now.date();
    if (!day.isValid())
        return std::nullopt;
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    if (day == monday && now.time() < kDueAfter)
        return std::nullopt;
    return monday.addDays(-7);
}

QString WeeklyReport::fileName(const QString &folder, const QString &location, const QDate &monday)
{
    return QDir(folder).filePath(
        QStringLiteral("raport_%1tydzień_%2.pdf")
            .arg(filenames::prefix(location), monday.toString(QStringLiteral("yyyyMMdd"))));
}

void WeeklyReport::recordWritten()
{
    if (m_running)
        return;
    const QDateTime now = m_clock.now();
    const std::optional<QDate> week = dueWeek(now);
    if (!week || *week == m_done || (m_nextTry.isValid() && now < m_nextTry))
        return;
    // A folder set in the INI counts without a restart; while it is off the
    // file is read again only when it changed.
    const QDateTime settingsTime = QFileInfo(m_monitor.settingsPath()).lastModified();
    if (m_offAsOf.isValid() && settingsTime == m_offAsOf)
        return;
    const QString folder = profile::readString(m_monitor.settingsPath(), QLatin1String(kSection),
                                               QLatin1String(kFolderKey), QString())
                               .trimmed();
    if (folder.isEmpty()) {
        m_offAsOf = settingsTime;
        return;
    }
    m_offAsOf = {};
    const QString path = fileName(folder, m_monitor.settings().location, *week);
    if (QFileInfo::exists(path)) {
        m_done = *week;
        return;
    }
    write(*week, path);
}

void WeeklyReport::write(const QDate &monday, const QString &path)
{
    // The daily files of the folder the monitor writes into now.
    const QString dayFile = m_monitor.files().dayFile();
    const QString dataFolder =
        dayFile.isEmpty() ? m_monitor.settings().folder : QFileInfo(dayFile).absolutePath();
    m_running = new QProcess(this);
    m_running->setStandardOutputFile(QProcess::nullDevice());
    // Drawn without a display, whatever the window runs on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_running->setProcessEnvironment(env);
    const QDateTime started = m_clock.now();
    const auto done = [this, monday, path, started](bool written, QString why) {
        m_running->deleteLater();
        m_running = nullptr;
        if (written) {
            m_done = monday;
            m_monitor.logLine(
                tr("Raport tygodniowy zapisany: %1").arg(QDir::toNativeSeparators(path)));
        } else {
            m_nextTry = started.addSecs(kRetrySecs);
            m_monitor.logLine(tr("Nie można zapisać raportu tygodniowego %1: %2")
                                  .arg(QDir::toNativeSeparators(path), why));
        }
        emit finished(written, path);
    };
    connect(m_running, &QProcess::finished, this,
            [this, path, done](int code, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && code == 0 && QFileInfo::exists(path))
                    return done(true, QString());
                // The command's own reason, its last line, without its name.
                QString why = QString::fromLocal8Bit(m_running->readAllStandardError())
                                  .trimmed()
                                  .section(u'\n', -1);
                why.remove(QStringLiteral("talvik90: "));
                done(false, why.isEmpty() ? tr("program zakończony (%1)").arg(code) : why);
            });
    connect(m_running, &QProcess::errorOccurred, this, [this, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(false, m_running->errorString());
    });
    // Values joined to their options: a location or folder that begins with
    // '-' stays a value.
    m_running->start(m_program, {QStringLiteral("--report"), QStringLiteral("week"),
                                 QStringLiteral("--date=") + monday.toString(Qt::ISODate),
                                 QStringLiteral("--folder=") + dataFolder,
                                 QStringLiteral("--location=") + m_monitor.settings().location,
                                 QStringLiteral("--output=") + path});
}
