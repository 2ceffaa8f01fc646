#pragma once

#include "base/environment.h"
#include "base/regional_format.h"
#include "monitor/counter_poller.h"
#include "monitor/event_log.h"
#include "monitor/monitor_event.h"
#include "monitor/monitor_texts.h"
#include "monitor/record_schedule.h"
#include "monitor/recorder.h"
#include "monitor/totals.h"
#include "recording/file_errors.h"
#include "recording/output_files.h"
#include "recording/output_lock.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <QObject>
#include <QTimer>

#include <optional>

class Clock;
class MonitorView;
class Prompts;

// The running monitor: builds its parts, owns the poll tick and the record
// tick, and offers what the windows and the headless service call.
class Monitor : public QObject, private FileErrors
{
    Q_OBJECT
public:
    Monitor(Clock &clock, MonitorView &view, Prompts &prompts, const Environment &env,
            const RegionalFormat &format, QObject *parent = nullptr);
    ~Monitor() override;

    // Texts, settings, the lock on the output files, the location and start
    // lines, the day's files, the configured port and its state line; then
    // the poll tick runs. False, with an error box and nothing written, when
    // another monitor holds the lock on these files: the program then ends.
    // `texts` are the language file as read once for the whole program.
    bool start(const language::Texts &texts);
    bool start() { return start(language::Texts::load()); }
    // True once start() has taken the output and runs.
    bool isStarted() const { return m_started; }
    // Asks the person whether to stop recording; true for Yes.
    bool confirmClose();
    // The close line and every line still waiting reach the log file. Once.
    void close();
    // Takes the settings in force: a new port is opened (and saved once it
    // opened), a new location names new files, the rest is saved. Throws
    // profile::WriteError when the settings file cannot be written. Another
    // folder or location is locked first; when another monitor holds it,
    // an error box says so and nothing changes.
    void applySettings(const Settings &settings);
    // Reads the counter, records that reading, and tells the counter to zero.
    // It waits for the counter on the event loop and zeroingFinished() tells
    // the end. A request while a zeroing runs is ignored; one while a poll
    // waits for the counter starts right after that poll.
    void zeroCounter();
    bool isZeroing() const { return m_zeroing; }
    // A dated line of the monitor's own in the event log (a part outside the
    // monitor reports through it), flushed at once.
    void logLine(const QString &text);

    const Settings &settings() const { return m_settings; }
    const Totals &totals() const { return m_totals; }
    const OutputFiles &files() const { return m_files; }
    // The language file's texts as the monitor writes them.
    const MonitorTexts &texts() const { return m_texts; }
    const EventLog &eventLog() const { return m_log; }
    const RecordSchedule &schedule() const { return m_schedule; }
    PortStatus portStatus() const { return m_poller.portStatus(); }
    bool linkUp() const { return m_poller.linkUp(); }
    // The exchange with the counter: idle, or a poll or a zeroing under way.
    CounterPoller::State exchangeState() const { return m_poller.state(); }
    int bytesWaiting() const { return m_poller.bytesWaiting(); }
    QString settingsPath() const { return m_settingsFile.path(); }

    bool isPolling() const { return m_pollTimer.isActive(); }
    int pollIntervalMs() const { return m_pollTimer.interval(); }
    bool isRecording() const { return m_recordTimer.isActive(); }

signals:
    // A record's daily row is on disk: the row as written, with the persons
    // of earlier records whose row failed.
    void recordWritten(const OutputFiles::Row &row);
    // An event log line that matters to a person elsewhere; `text` is the
    // line without its time stamp.
    void eventLogged(MonitorEvent kind, const QDateTime &time, const QString &text);
    void linkChanged(bool up);
    void exchangeStateChanged(CounterPoller::State state);
    // The end of a zeroing that zeroCounter() started, after its error box
    // when it shows one.
    void zeroingFinished(CounterPoller::ZeroingResult result);

public slots:
    // One poll of the counter.
    void pollTick();
    // Shows the count and records what falls due.
    void recordTick();

private:
    void report(const QString &path) override; // FileErrors
    void onPollFinished(const PollOutcome &outcome);
    void onZeroingTotal(const QByteArray &reply);
    void onZeroingFinished(CounterPoller::ZeroingResult result);
    void endZeroing(CounterPoller::ZeroingResult result);
    std::optional<CounterPoller::ZeroingResult> abandonExchange();
    void runWaitingTicks();
    void pauseTicks();
    void resumeTicks();
    void prepareFileNames();
    bool lockOutputOf(const Settings &settings, const QString &consequence);
    bool keepsTheLock();
    void tell(const QString &text);
    void checkDayChange();
    void record(const QDateTime &t);
    void showCount();

    Clock &m_clock;
    MonitorView &m_view;
    Prompts &m_prompts;
    RegionalFormat m_format;
    SettingsFile m_settingsFile;
    Settings m_settings;
    MonitorTexts m_texts;
    Totals m_totals;
    RecordSchedule m_schedule;
    OutputFiles m_files;
    EventLog m_log;
    Recorder m_recorder;
    CounterPoller m_poller;
    QTimer m_pollTimer;
    QTimer m_recordTimer;
    // Ticks and a zeroing that came while an exchange with the counter was
    // under way: they run right after it, in this order.
    bool m_recordWaiting = false;
    bool m_zeroingWaiting = false;
    bool m_pollWaiting = false;
    // From zeroCounter() to zeroingFinished().
    bool m_zeroing = false;
    // The zeroing's reading is recorded, at this time.
    bool m_zeroingRecorded = false;
    QDateTime m_zeroingTime;
    // How the link and the photocell stood when the poll under way began.
    bool m_linkUpBeforePoll = true;
    qint64 m_photocellBlocksBeforePoll = 0;
    bool m_closed = false;
    bool m_started = false;
    // The lock on the files being written, and the lock on the settings'
    // folder and location while the files have not moved there yet (a new
    // folder alone takes effect with the next day's files).
    OutputLock m_lock;
    std::optional<OutputLock> m_nextLock;
    // The lock file was removed or replaced and another monitor holds the
    // new one: said once, and no record is written until the lock is back.
    bool m_lockLostSaid = false;
};
