#include "output_files.h"

#include "core/regional_format.h"
#include "recording/file_names.h"
#include "recording/month_rows.h"
#include "recording/text_file.h"

#include <QFileInfo>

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
                                              const QDate &today) const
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
    return writeMonth(row, start, today) ? Written::Both : Written::DayOnly;
}

bool OutputFiles::writeMonth(const Row &row, const FileStart &start, const QDate &today) const
{
    const monthrows::Record record{m_format.date(row.time.date()), row.total, row.increment,
                                   row.letters};
    QStringList lines;
    if (!QFileInfo::exists(m_monthFile)) {
        lines = newFileStart(start, start.monthHeader);
        lines = monthrows::withRecord(lines, lines.size(), row.time.date(), m_format, record);
    } else if (textfile::readLines(m_monthFile, lines)) {
        // The rows begin after the header, which follows the location line
        // when the settings in force put one into new files.
        const qsizetype firstRow = newFileStart(start, start.monthHeader).size();
        lines = monthrows::withRecord(lines, firstRow, today, m_format, record);
    } else {
        return false; // a file that cannot be read is never written over
    }
    return textfile::replaceLines(m_monthFile, lines);
}
