#include "monitor.h"

#include "base/app_info.h"
#include "base/clock.h"
#include "link/counter_protocol.h"
#include "monitor/monitor_view.h"
#include "monitor/prompts.h"
#include "recording/file_names.h"

namespace
{

constexpr int kFirstPollIntervalMs = 300;
constexpr int kRecordTickMs = 100;

// A different interval restarts the countdown; the same one changes nothing.
void setInterval(QTimer &timer, int ms)
{
    if (timer.interval() != ms)
        timer.setInterval(ms);
}

// The box of a monitor refused because another one writes the files that
// `settings` name.
QString heldElsewhereText(const OutputLock &lock, const Settings &settings,
                          const QString &consequence)
{
    const QString who = lock.holderPid() > 0
                            ? QStringLiteral("Inny monitor (pid %1)").arg(lock.holderPid())
                            : QStringLiteral("Inny monitor");
    const QString location = filenames::trimmedLocation(settings.location);
    const QString where = location.isEmpty() ? QStringLiteral("bez lokalizacji")
                                             : QStringLiteral("lokalizacja „%1”").arg(location);
    return QStringLiteral("%1 zapisuje już pliki w folderze %2, %3. %4")
        .arg(who, settings.folder, where, consequence);
}

// Enabling a running timer must not restart it.
void enable(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}

} // namespace

Monitor::Monitor(Clock &clock, MonitorView &view, Prompts &prompts, const Environment &env,
                 const RegionalFormat &format, QObject *parent)
    : QObject(parent), m_clock(clock), m_view(view), m_prompts(prompts), m_format(format),
      m_settingsFile(env), m_files(m_format), m_log(clock, m_format, view, m_files, *this),
      m_recorder(m_totals, m_log, m_files, *this, m_settings, m_texts),
      m_poller(m_totals, m_log, m_texts)
{
    m_pollTimer.setObjectName(QStringLiteral("pollTimer"));
    m_recordTimer.setObjectName(QStringLiteral("recordTimer"));
    // Children, so that window tests find them by name; as members they are
    // gone before QObject would delete its children.
    m_pollTimer.setParent(this);
    m_recordTimer.setParent(this);
    m_pollTimer.setInterval(kFirstPollIntervalMs);
    m_recordTimer.setInterval(kRecordTickMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &Monitor::pollTick);
    connect(&m_recordTimer, &QTimer::timeout, this, &Monitor::recordTick);
}

Monitor::~Monitor()
{
    m_pollTimer.stop();
    m_recordTimer.stop();
}

bool Monitor::start(const language::Texts &texts)
{
    m_view.setCountText(QString());
    m_texts = MonitorTexts::from(texts);
    m_settings = m_settingsFile.load();
    // Before the first line or file: two monitors on the same files would
    // interleave their rows and undo each other's monthly updates.
    if (!lockOutputOf(m_settings, QStringLiteral("Ten program zostanie zamknięty.")))
        return false;
    m_started = true;
    m_schedule.setPeriodSeconds(m_settings.periodSeconds());
    m_view.setCaption(kApplicationTitle + QStringLiteral(" : ") + m_settings.location);
    m_log.add(m_settings.location);
    m_totals.start();
    m_log.addDated(m_texts.start);
    prepareFileNames();
    m_log.flush();
    showCount();
    m_schedule.reset();
    m_pollTimer.start();

    m_poller.setPortName(m_settings.port);
    if (!m_settings.port.isEmpty())
        m_poller.openPort();
    m_poller.logPortState();
    return true;
}

bool Monitor::confirmClose()
{
    return m_prompts.question(kBoxCaptionPrefix + m_texts.warning, m_texts.stopRecording);
}

void Monitor::close()
{
    // A monitor that never started has no log to close.
    if (m_closed || !m_started)
        return;
    m_closed = true;
    // Nothing may follow the close line: an overdue record tick would.
    m_pollTimer.stop();
    m_recordTimer.stop();
    // A fixed word: the language file does not reach it.
    m_log.addDated(QStringLiteral("Close"));
    m_log.flush();
}

void Monitor::applySettings(const Settings &settings)
{
    if (!lockOutputOf(settings, QStringLiteral("Ustawienia pozostają bez zmian.")))
        return;
    if (settings.port != m_settings.port) {
        m_settings.port = settings.port;
        m_poller.setPortName(settings.port);
        m_poller.openPort();
        m_poller.logPortState();
        if (m_poller.portStatus().open)
            m_settingsFile.savePort(settings.port);
        m_log.flush();
    }
    const bool newLocation = settings.location != m_settings.location;
    const QString port = m_settings.port;
    m_settings = settings;
    m_settings.port = port;
    m_schedule.setPeriodSeconds(m_settings.periodSeconds());
    if (newLocation) {
        pauseTicks();
        m_view.setCaption(kApplicationTitle + QStringLiteral(" : ") + m_settings.location);
        prepareFileNames();
        resumeTicks();
    }
    m_settingsFile.save(m_settings);
}

void Monitor::zeroCounter()
{
    const std::optional<QByteArray> reply = m_poller.requestTotal();
    if (!reply) {
        m_prompts.error(kBoxCaptionPrefix + m_texts.error, m_texts.counterNotZeroed);
        return;
    }
    // One time for the record and the zero line: that of the reply.
    const QDateTime t = m_clock.now();
    // The start bytes are not examined and the jump filter is not applied:
    // the person asked for this reading. A reply that is no number before any
    // reading is none: the record and the zero go ahead with the count as it is.
    const std::optional<qint32> reading =
        counter::usableReading(*reply, m_totals.hasReading(), m_totals.base());
    if (reading)
        m_totals.takeZeroingReading(*reading);
    showCount();
    // The record tick takes this second as recorded.
    m_schedule.markRecorded(t);
    record(t);
    m_totals.zeroed();

    if (m_poller.zero(*reply)) {
        m_log.addAt(t, m_texts.zero);
        emit eventLogged(MonitorEvent::Zeroing, t, m_texts.zero);
    } else
        m_prompts.error(kBoxCaptionPrefix + m_texts.error, m_texts.zeroNotConfirmed);
}

void Monitor::logLine(const QString &text)
{
    m_log.addDated(text);
    m_log.flush();
}

void Monitor::pollTick()
{
    const bool wasUp = m_poller.linkUp();
    const qint64 photocellBlocks = m_poller.photocellBlocks();
    const PollOutcome outcome = m_poller.poll();
    if (m_poller.photocellBlocks() != photocellBlocks)
        emit eventLogged(MonitorEvent::PhotocellBlocked, m_clock.now(), m_texts.photocellBlocked);
    if (m_poller.linkUp() != wasUp) {
        emit eventLogged(m_poller.linkUp() ? MonitorEvent::LinkRestored : MonitorEvent::LinkLost,
                         m_clock.now(), m_poller.linkUp() ? m_texts.linkRestored : m_texts.noLink);
        emit linkChanged(m_poller.linkUp());
    }
    setInterval(m_pollTimer, outcome.pollIntervalMs);
    if (outcome.recordTickOn)
        enable(m_recordTimer);
}

void Monitor::recordTick()
{
    showCount();
    const bool held = m_totals.holdsOldTotal();
    const bool changed = m_totals.base() != m_totals.count();
    // The local time only when something may be due: most ticks find their
    // second looked at already.
    const std::optional<qint64> before = m_clock.msecsSinceEpoch();
    if (before && !m_schedule.mayBeDue(*before, held, changed))
        return;
    const QDateTime now = m_clock.now();
    const std::optional<qint64> after = m_clock.msecsSinceEpoch();
    const bool steady = before && after && *after >= *before;
    const QList<QDateTime> due = m_schedule.due(now, held, changed, steady ? before : std::nullopt);
    for (const QDateTime &t : due)
        record(t);
}

void Monitor::report(const QString &path)
{
    // The poll's countdown is paused, not started again: file errors at every
    // record (a full disk) would hold off a poll slower than the records for
    // good. The next poll sets its interval again.
    const int pollLeftMs = m_pollTimer.isActive() ? m_pollTimer.remainingTime() : -1;
    emit eventLogged(MonitorEvent::FileError, m_clock.now(),
                     m_texts.fileError + QStringLiteral(": ") + path);
    pauseTicks();
    m_view.bringToFront();
    m_prompts.fileError(kApplicationTitle, m_texts.fileError + QStringLiteral(": ") + path);
    resumeTicks();
    if (pollLeftMs >= 0 && m_pollTimer.isActive())
        m_pollTimer.start(pollLeftMs);
}

void Monitor::pauseTicks()
{
    m_pollTimer.stop();
    m_recordTimer.stop();
}

void Monitor::resumeTicks()
{
    // A file error while closing must not start them again.
    if (m_closed)
        return;
    m_pollTimer.start();
    m_recordTimer.start();
}

bool Monitor::lockOutputOf(const Settings &settings, const QString &consequence)
{
    const QString wanted = OutputLock::fileFor(settings.folder, settings.location);
    // Back to the files in use, or no change: the lock in force covers them.
    if (m_lock.state() != OutputLock::State::None && wanted == m_lock.file()) {
        m_nextLock.reset();
        return true;
    }
    if (m_nextLock && wanted == m_nextLock->file())
        return true;
    OutputLock lock = OutputLock::take(settings.folder, settings.location);
    if (lock.state() == OutputLock::State::HeldElsewhere) {
        m_prompts.error(kBoxCaptionPrefix + m_texts.error,
                        heldElsewhereText(lock, settings, consequence));
        return false;
    }
    // A folder that cannot hold a lock file cannot hold the output files
    // either: the monitor goes on without the lock, and the file error box
    // reports the folder as before.
    m_nextLock = std::move(lock);
    return true;
}

void Monitor::prepareFileNames()
{
    // The files move to the settings' folder and location: so does the lock.
    if (m_nextLock) {
        m_lock = std::move(*m_nextLock);
        m_nextLock.reset();
    } else if (!m_lock.held()) {
        // The folder may have come back since (a disk mounted again).
        OutputLock again = OutputLock::take(m_settings.folder, m_settings.location);
        if (again.held())
            m_lock = std::move(again);
    }
    m_files.prepare(m_settings.folder, m_settings.location, m_clock.now().date());
}

void Monitor::checkDayChange()
{
    if (m_clock.now().date() == m_files.day())
        return;
    pauseTicks();
    m_log.clearForNewDay();
    m_log.add(m_settings.location);
    prepareFileNames();
    resumeTicks();
}

void Monitor::record(const QDateTime &t)
{
    // A record after midnight belongs to the new day's files.
    checkDayChange();
    if (const std::optional<OutputFiles::Row> row = m_recorder.record(t, m_clock.now().date()))
        emit recordWritten(*row);
}

void Monitor::showCount()
{
    const QString text = QString::number(m_totals.count());
    if (text != m_view.countText())
        m_view.setCountText(text);
}
