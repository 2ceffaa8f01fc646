#pragma once

#include "recording/output_files.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class EventLog;
class FileErrors;
class Totals;
struct MonitorTexts;
struct Settings;

// One record: the record line in the event log, the rows of the daily and
// monthly files, then the totals move on to the next period. A record whose
// daily row fails leaves its persons and letters to the next one.
class Recorder
{
public:
    Recorder(Totals &totals, EventLog &log, OutputFiles &files, FileErrors &errors,
             const Settings &settings, const MonitorTexts &texts);

    // The record at `t`; `today` is the clock's date, which names the monthly
    // row to grow. The row as it went into the daily file, or nothing when
    // the daily row failed.
    std::optional<OutputFiles::Row> record(const QDateTime &t, const QDate &today);

private:
    Totals &m_totals;
    EventLog &m_log;
    OutputFiles &m_files;
    FileErrors &m_errors;
    const Settings &m_settings;
    const MonitorTexts &m_texts;
    // The persons and error letters of the records whose daily row failed:
    // they go into the next row that is written.
    qint32 m_unwrittenIncrement = 0;
    QString m_unwrittenLetters;
};
