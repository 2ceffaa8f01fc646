#include "recorder.h"

#include "monitor/event_log.h"
#include "monitor/monitor_texts.h"
#include "monitor/totals.h"
#include "recording/error_letters.h"
#include "recording/file_errors.h"
#include "recording/output_files.h"
#include "settings/settings.h"

Recorder::Recorder(Totals &totals, EventLog &log, OutputFiles &files, FileErrors &errors,
                   const Settings &settings, const MonitorTexts &texts)
    : m_totals(totals), m_log(log), m_files(files), m_errors(errors), m_settings(settings),
      m_texts(texts)
{
}

std::optional<OutputFiles::Row> Recorder::record(const QDateTime &t, const QDate &today)
{
    // A period whose daily row failed is in no file yet: this row counts it.
    const OutputFiles::Row row{
        t, m_totals.count(), qint32(quint32(m_totals.increment()) + quint32(m_unwrittenIncrement)),
        letters::merged(m_totals.errorLetters(), m_unwrittenLetters)};
    m_log.addAt(t, QString::number(row.total) + QStringLiteral(" - ") +
                       QString::number(row.increment));
    m_log.flush();
    const OutputFiles::FileStart start{m_settings.location, m_settings.insertLocation,
                                       m_texts.dayHeader, m_texts.monthHeader};
    const OutputFiles::Written written = m_files.writeRecord(row, start, today);
    // The box names the daily file for both.
    if (written != OutputFiles::Written::Both)
        m_errors.report(m_files.dayFile());
    // A missed monthly update waits in the output files; a missed daily row
    // here. The base moves on either way, so that every later reading is
    // judged against the last one recorded, written or not.
    m_unwrittenIncrement = written == OutputFiles::Written::None ? row.increment : 0;
    m_unwrittenLetters = written == OutputFiles::Written::None ? row.letters : QString();
    m_totals.recorded();
    if (written == OutputFiles::Written::None)
        return std::nullopt;
    return row;
}
