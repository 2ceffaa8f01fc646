#include "output_files.h"

#include "base/regional_format.h"
#include "base/text_file.h"
#include "recording/error_letters.h"
#include "recording/file_names.h"
#include "recording/month_rows.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// The location goes into new CSV files only when it is wanted and not blank.
QStringList newFileStart(const OutputFiles::FileStart &start, const QString &header)
{
    const QString trimmed = filenames::trimmedLocation(start.location);
    QStringList lines;
    if (start.insertLocation && !trimmed.isEmpty())
        lines.append(trimmed);
    lines.append(header);
    return lines;
}

} // namespace

void OutputFiles::prepare(const QString &folder, const QString &location, const QDate &day)
{
    m_day = day;
    textfile::ensureFolder(textfile::withDelimiter(folder));
    const filenames::DayFiles files = filenames::make(folder, location, day);
    m_dayFile = files.day;
    m_monthFile = files.month;
    m_log = filenames::withLetter(files.log,
                                  [](const QString &name) { return QFileInfo::exists(name); });
}

OutputFiles::Written OutputFiles::writeRecord(const Row &row, const FileStart &start,
                                              const QDate &today)
{
    textfile::ensureFolder(QFileInfo(m_dayFile).path());
    QStringList dayLines;
    if (!QFileInfo::exists(m_dayFile))
        dayLines = newFileStart(start, start.dayHeader);
    dayLines.append(m_format.date(row.time.date()) + u',' + m_format.time(row.time.time()) + u',' +
                    QString::number(row.total) + u',' + QString::number(row.increment) + u',' +
                    row.letters);
    if (!textfile::appendLines(m_dayFile, dayLines))
        return Written::None;
    return writeMonth({m_monthFile, today, row}, start) ? Written::Both : Written::DayOnly;
}

bool OutputFiles::writeMonth(const MonthUpdate &update, const FileStart &start)
{
    // Updates of one file and date add up, so the waiting list holds one
    // per file and date however long a file stays unwritable.
    auto same = std::find_if(m_missedMonth.begin(), m_missedMonth.end(), [&](const MonthUpdate &m) {
        return m.file == update.file && m.today == update.today;
    });
    if (same != m_missedMonth.end()) {
        same->row.increment = qint32(quint32(same->row.increment) + quint32(update.row.increment));
        same->row.letters = letters::merged(update.row.letters, same->row.letters);
        same->row.total = update.row.total;
        same->row.time = update.row.time;
    } else {
        m_missedMonth.append(update);
    }

    // Each file once, in the order of its first update: an earlier month's
    // file before the current one.
    QList<MonthUpdate> still;
    QStringList done;
    for (const MonthUpdate &first : std::as_const(m_missedMonth)) {
        if (done.contains(first.file))
            continue;
        done.append(first.file);
        QList<MonthUpdate> ofFile;
        for (const MonthUpdate &m : std::as_const(m_missedMonth))
            if (m.file == first.file)
                ofFile.append(m);
        if (!applyToMonthFile(first.file, ofFile, start))
            still += ofFile;
    }
    m_missedMonth = still;
    return m_missedMonth.isEmpty();
}

bool OutputFiles::applyToMonthFile(const QString &file, const QList<MonthUpdate> &updates,
                                   const FileStart &start) const
{
    // The rows begin after the header, which follows the location line when
    // the settings in force put one into new files.
    const QStringList fileStart = newFileStart(start, start.monthHeader);
    bool missing = false;
    std::optional<QStringList> lines = textfile::readLines(file, kMaxMonthFileBytes, &missing);
    if (!lines && !missing)
        return false; // a file that cannot be read is never written over
    if (!lines)
        lines = fileStart;
    for (const MonthUpdate &u : updates) {
        const monthrows::Record record{m_format.date(u.row.time.date()), u.row.total,
                                       u.row.increment, u.row.letters};
        lines = monthrows::withRecord(*lines, fileStart.size(), u.today, m_format, record);
    }
    return textfile::replaceLines(file, *lines);
}
