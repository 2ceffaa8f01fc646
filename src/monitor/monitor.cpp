#include "monitor.h"

#include "base/app_info.h"
#include "base/clock.h"
#include "link/counter_protocol.h"
#include "monitor/monitor_view.h"
#include "monitor/prompts.h"
#include "recording/file_names.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr int kFirstPollIntervalMs = 300;
constexpr int kRecordTickMs = 100;

// A different interval restarts the countdown; the same one changes nothing.
// True when it restarted.
bool setInterval(QTimer &timer, int ms)
{
    if (timer.interval() == ms)
        return false;
    timer.setInterval(ms);
    return true;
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

// The box of a lock file that cannot be taken for what it is.
QString unusableText(const OutputLock &lock, const QString &consequence)
{
    return QStringLiteral("Plik blokady %1 nie nadaje się do użycia: %2. %3")
        .arg(lock.file(), lock.reason(), consequence);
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
    connect(&m_poller, &CounterPoller::stateChanged, this, &Monitor::exchangeStateChanged);
    connect(&m_poller, &CounterPoller::pollFinished, this, &Monitor::onPollFinished);
    connect(&m_poller, &CounterPoller::totalRead, this, &Monitor::onZeroingTotal);
    connect(&m_poller, &CounterPoller::zeroingFinished, this, &Monitor::onZeroingFinished);
}

Monitor::~Monitor()
{
    m_pollTimer.stop();
    m_recordTimer.stop();
    // Nobody hears of an exchange that ends with the monitor.
    m_poller.disconnect(this);
    m_poller.cancel();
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
    // The first poll falls its interval after the program started: loading
    // the window counts in it. The poll sets the interval again.
    m_pollTimer.start(int(std::clamp<qint64>(kFirstPollIntervalMs - m_clock.msSinceProgramStart(),
                                             0, kFirstPollIntervalMs)));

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
    // Nothing may follow the close line: an overdue record tick would, and
    // so would the end of an exchange with the counter.
    m_pollTimer.stop();
    m_recordTimer.stop();
    m_recordWaiting = false;
    m_pollWaiting = false;
    if (const std::optional<CounterPoller::ZeroingResult> zeroing = abandonExchange())
        endZeroing(*zeroing);
    // A fixed word: the language file does not reach it.
    m_log.addDated(QStringLiteral("Close"));
    m_log.flush();
}

void Monitor::applySettings(const Settings &settings)
{
    if (!lockOutputOf(settings, QStringLiteral("Ustawienia pozostają bez zmian.")))
        return;
    if (settings.port != m_settings.port) {
        // What waits for the old port's counter ends here; a zeroing says
        // how far it came once the new port is in force.
        const std::optional<CounterPoller::ZeroingResult> zeroing = abandonExchange();
        m_settings.port = settings.port;
        m_poller.setPortName(settings.port);
        m_poller.openPort();
        m_poller.logPortState();
        if (m_poller.portStatus().open)
            m_settingsFile.savePort(settings.port);
        m_log.flush();
        if (zeroing)
            endZeroing(*zeroing);
        runWaitingTicks();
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
    if (m_zeroing)
        return;
    m_zeroing = true;
    m_zeroingRecorded = false;
    // After the poll under way, as when the poll held the event loop.
    if (m_poller.isBusy())
        m_zeroingWaiting = true;
    else
        m_poller.startZeroing();
}

// The counter answered the zeroing's poll request: the reading is recorded
// before the zero command goes out.
void Monitor::onZeroingTotal(const QByteArray &reply)
{
    // One time for the record and the zero line: that of the reply.
    const QDateTime t = m_clock.now();
    m_zeroingTime = t;
    m_zeroingRecorded = true;
    // The start bytes are not examined and the jump filter is not applied:
    // the person asked for this reading. A reply that is no number before any
    // reading is none: the record and the zero go ahead with the count as it is.
    const std::optional<qint32> reading =
        counter::usableReading(reply, m_totals.hasReading(), m_totals.base());
    if (reading)
        m_totals.takeZeroingReading(*reading);
    showCount();
    // The record tick takes this second as recorded.
    m_schedule.markRecorded(t);
    record(t);
    m_totals.zeroed();
}

void Monitor::onZeroingFinished(CounterPoller::ZeroingResult result)
{
    if (result == CounterPoller::ZeroingResult::Confirmed) {
        m_log.addAt(m_zeroingTime, m_texts.zero);
        emit eventLogged(MonitorEvent::Zeroing, m_zeroingTime, m_texts.zero);
    }
    runWaitingTicks();
    endZeroing(result);
}

// The error box of a zeroing that failed, then its end. The ticks run on
// while the box shows, as they always did.
void Monitor::endZeroing(CounterPoller::ZeroingResult result)
{
    using Result = CounterPoller::ZeroingResult;
    if (result == Result::NotZeroed)
        m_prompts.error(kBoxCaptionPrefix + m_texts.error, m_texts.counterNotZeroed);
    else if (result == Result::NotConfirmed)
        m_prompts.error(kBoxCaptionPrefix + m_texts.error, m_texts.zeroNotConfirmed);
    m_zeroing = false;
    emit zeroingFinished(result);
}

// Ends the exchange under way without its outcome, and the zeroing that
// waited for it. The zeroing's result, when one ran: how far it came.
std::optional<CounterPoller::ZeroingResult> Monitor::abandonExchange()
{
    m_poller.cancel();
    m_zeroingWaiting = false;
    if (!m_zeroing)
        return std::nullopt;
    if (m_closed)
        return CounterPoller::ZeroingResult::Cancelled;
    return m_zeroingRecorded ? CounterPoller::ZeroingResult::NotConfirmed
                             : CounterPoller::ZeroingResult::NotZeroed;
}

// What came while the counter was being waited for: the record tick, then a
// zeroing, then the poll tick (which a zeroing leaves waiting until its end).
void Monitor::runWaitingTicks()
{
    if (m_poller.isBusy())
        return;
    if (std::exchange(m_recordWaiting, false))
        recordTick();
    // A file error's box in the record lets the timers run meanwhile.
    if (m_poller.isBusy())
        return;
    if (std::exchange(m_zeroingWaiting, false)) {
        m_poller.startZeroing();
        return;
    }
    if (std::exchange(m_pollWaiting, false))
        pollTick();
}

void Monitor::logLine(const QString &text)
{
    m_log.addDated(text);
    m_log.flush();
}

void Monitor::pollTick()
{
    // A tick while the counter is being waited for runs once right after,
    // as it did when the exchange held the event loop.
    if (m_poller.isBusy()) {
        m_pollWaiting = true;
        return;
    }
    m_pollWaiting = false;
    m_linkUpBeforePoll = m_poller.linkUp();
    m_photocellBlocksBeforePoll = m_poller.photocellBlocks();
    m_poller.startPoll();
}

void Monitor::onPollFinished(const PollOutcome &outcome)
{
    if (m_poller.photocellBlocks() != m_photocellBlocksBeforePoll)
        emit eventLogged(MonitorEvent::PhotocellBlocked, m_clock.now(), m_texts.photocellBlocked);
    if (m_poller.linkUp() != m_linkUpBeforePoll) {
        emit eventLogged(m_poller.linkUp() ? MonitorEvent::LinkRestored : MonitorEvent::LinkLost,
                         m_clock.now(), m_poller.linkUp() ? m_texts.linkRestored : m_texts.noLink);
        emit linkChanged(m_poller.linkUp());
    }
    // A new interval starts the countdown from now: a tick that fell due
    // during the poll is gone, as it was when the poll held the event loop.
    if (setInterval(m_pollTimer, outcome.pollIntervalMs))
        m_pollWaiting = false;
    if (outcome.recordTickOn)
        enable(m_recordTimer);
    runWaitingTicks();
}

void Monitor::recordTick()
{
    // Never between the two readings of a poll or between a zeroing's record
    // and its zero command: right after the exchange instead.
    if (m_poller.isBusy()) {
        m_recordWaiting = true;
        return;
    }
    m_recordWaiting = false;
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
    // A link, a folder or a file that cannot be locked in the lock's place:
    // another monitor could lock something else and write the same files.
    if (lock.state() == OutputLock::State::Unusable) {
        m_prompts.error(kBoxCaptionPrefix + m_texts.error, unusableText(lock, consequence));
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
    // A row not written stays counted: the next written row carries it.
    if (!keepsTheLock())
        return;
    if (const std::optional<OutputFiles::Row> row = m_recorder.record(t, m_clock.now().date()))
        emit recordWritten(*row);
}

bool Monitor::keepsTheLock()
{
    // Without a lock from the start (a folder that cannot hold one) the file
    // errors speak; a lock still standing at its path costs one stat.
    if (!m_lock.held() || m_lock.stillAtItsPath())
        return true;
    // Removed or replaced: a newcomer may lock the new file and write the
    // same files. Take the path's file again; while another monitor holds
    // it, write nothing, so that no row is written twice.
    OutputLock again = m_lock.again();
    if (again.held()) {
        m_lock = std::move(again);
        m_lockLostSaid = false;
        tell(QStringLiteral("Plik blokady %1 został usunięty lub zastąpiony: blokada wzięta "
                            "ponownie.")
                 .arg(m_lock.file()));
        return true;
    }
    if (!m_lockLostSaid) {
        m_lockLostSaid = true;
        const QString who =
            again.holderPid() > 0 ? QStringLiteral("inny monitor (pid %1)").arg(again.holderPid())
            : again.state() == OutputLock::State::HeldElsewhere ? QStringLiteral("inny monitor")
                                                                : again.reason();
        tell(QStringLiteral("Plik blokady %1 został usunięty lub zastąpiony (%2): rekordy nie są "
                            "zapisywane, dopóki blokady nie da się wziąć ponownie.")
                 .arg(m_lock.file(), who));
    }
    return false;
}

void Monitor::tell(const QString &text)
{
    m_log.addDated(text);
    m_log.flush();
    pauseTicks();
    m_prompts.error(kBoxCaptionPrefix + m_texts.error, text);
    resumeTicks();
}

void Monitor::showCount()
{
    const QString text = QString::number(m_totals.count());
    if (text != m_view.countText())
        m_view.setCountText(text);
}
