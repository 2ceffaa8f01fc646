#pragma once

#include "core/environment.h"
#include "core/regional_format.h"
#include "link/port_handle.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class Clock;
class MonitorView;
class Prompts;

// The state of the running monitor and its operations. One instance lives
// for the whole run, owned by the main window (or by the headless service).
// The operations are defined in the folder of the subsystem they belong to.
class Monitor : public QObject
{
    Q_OBJECT
public:
    Monitor(Clock &clock, MonitorView &view, Prompts &prompts, const Environment &env,
            const RegionalFormat &format, QObject *parent = nullptr);

    // --- totals and the reading filter ---
    qint32 FCount = 0;
    qint32 FBaseCount = 0;
    qint32 FLastReading = 0;

    // --- output files ---
    QString FLogFileName;
    QString FDayFileName;
    QString FMonthFileName;
    qint32 FLastSlot = 0;
    qint32 FPeriodSeconds = 0;
    QDate FFileDay;
    // The last slot's date: a period of a day or more records at every
    // midnight, not only the first.
    QDate FLastSlotDay;
    // The total that a zeroing read, as long as FCount still holds it: the
    // base is already 0, so that old total must not be recorded a second
    // time. Cleared by the first reading the poll tick takes after the
    // zeroing, or by the record tick once FCount has moved on.
    std::optional<qint32> FCountAtZero;
    // A clock-aligned slot that came before that first reading: recorded,
    // with its own time, as soon as the reading is there.
    std::optional<QDateTime> FHeldSlot;

    // --- message texts (defaults by SetDefaultTexts, replaced by LoadTexts) ---
    QString MsgStopRecording;
    QString MsgWarning;
    QString MsgError;
    QString MsgNoPortSelected;
    QString MsgZeroNotConfirmed;
    QString MsgCounterNotZeroed;
    QString MsgPortError;
    QString MsgPortOpen;
    QString MsgStart;
    QString MsgZero;
    QString MsgDayHeader;
    QString MsgMonthHeader;
    QString MsgLinkRestored;
    QString MsgNoLink;
    QString MsgPhotocellBlocked;

    // --- link and error status ---
    bool FLinkUp = false;
    QString FErrorFlags;
    QStringList FPendingLines;
    QString MsgFileError;
    PortHandle FPort = kInvalidHandle;

    // --- settings in force ---
    QString FPortName;
    qint32 FPeriod = 0;
    qint32 FPeriodUnit = 0;
    QString FFontName;
    QString FLocation;
    bool FInsertLocation = false;
    QString FFolder;

    // --- timers: the poll tick and the record tick ---
    QTimer Timer1;
    QTimer Timer2;

    // --- monitor state (core/monitor.cpp) ---
    qint32 GetIncrement() const;
    void StartMonitoring();
    void ShowCount();

    // --- start-up and shutdown (core/startup.cpp) ---
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    // --- texts (ui/main_texts.cpp) ---
    void SetDefaultTexts();
    void LoadTexts();

    // --- counter link (link/) ---
    void LogPortState();
    void OpenConfiguredPort();
    void Timer1Timer();
    void ZeroCounter();

    // --- recording (recording/) ---
    void Timer2Timer();
    void RecordMeasurement(const QDateTime &now);
    void UpdatePeriodSeconds();
    void PrepareFileNames();
    void CheckDayChange();
    void AddLogLine(const QString &line);
    void FlushLog();
    void WriteSummaryFiles(const QDateTime &now);
    // Both timers off, the application to the front, the file-error box for
    // `path`, both timers on again.
    void ShowFileError(const QString &path);

    // --- settings file (settings/settings_file.cpp) ---
    QString GetSettingsFileName() const;
    QString GetSharedDataFolder() const;
    QString GetDefaultFolder() const;
    void LoadSettings();
    void SavePortSetting();
    // Takes `fontListText` (the settings dialog's font list) as FFontName,
    // then writes the six keys other than COM. Throws WriteError.
    void SaveSettings(const QString &fontListText);

    // --- helpers ---
    QString Stamp(const QDateTime &t) const { return m_format.stamp(t); }
    // Stamp of the clock's current time, " - ", text.
    void AddDatedLine(const QString &text);

    Clock &clock() const { return m_clock; }
    MonitorView &view() const { return m_view; }
    Prompts &prompts() const { return m_prompts; }
    const Environment &environment() const { return m_env; }
    const RegionalFormat &format() const { return m_format; }

private:
    Clock &m_clock;
    MonitorView &m_view;
    Prompts &m_prompts;
    Environment m_env;
    RegionalFormat m_format;
    bool m_closed = false;
};
