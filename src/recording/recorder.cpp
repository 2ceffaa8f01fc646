#include "recorder.h"

#include "core/monitor_texts.h"
#include "core/totals.h"
#include "recording/event_log.h"
#include "recording/file_errors.h"
#include "recording/output_files.h"
#include "settings/settings.h"

Recorder::Recorder(Totals &totals, EventLog &log, OutputFiles &files, FileErrors &errors,
                   const Settings &settings, const MonitorTexts &texts)
    : m_totals(totals), m_log(log), m_files(files), m_errors(errors), m_settings(settings),
      m_texts(texts)
{
}

void Recorder::record(const QDateTime &t, const QDate &today)
{
    const OutputFiles::Row row{t, m_totals.count(), m_totals.increment(), m_totals.errorLetters()};
    m_log.addAt(t, QString::number(row.total) + QStringLiteral(" - ") +
                       QString::number(row.increment));
    m_log.flush();
    const OutputFiles::FileStart start{m_settings.location, m_settings.insertLocation,
                                       m_texts.dayHeader, m_texts.monthHeader};
    // The box names the daily file for both.
    if (m_files.writeRecord(row, start, today) != OutputFiles::Written::Both)
        m_errors.report(m_files.dayFile());
    // Also after a file error: the increment of a lost row is not carried on.
    m_totals.recorded();
}
