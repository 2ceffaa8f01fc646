#include "core/clock.h"
#include "core/monitor.h"
#include "recording/file_names.h"
#include "recording/month_rows.h"
#include "recording/text_file.h"

#include <QFileInfo>

namespace
{

// The location goes into new CSV files only when it is wanted and not blank.
QStringList newFileStart(const QString &location, bool insert, const QString &header)
{
    const QString trimmed = filenames::trimmedLocation(location);
    QStringList lines;
    if (insert && !trimmed.isEmpty())
        lines.append(trimmed);
    lines.append(header);
    return lines;
}

} // namespace

void Monitor::WriteSummaryFiles(const QDateTime &now)
{
    textfile::ensureFolder(textfile::withDelimiter(FFolder));

    const QString date = m_format.date(now.date());
    const qint32 increment = GetIncrement();

    QStringList dayLines;
    if (!QFileInfo::exists(FDayFileName))
        dayLines = newFileStart(FLocation, FInsertLocation, MsgDayHeader);
    dayLines.append(date + u',' + m_format.time(now.time()) + u',' + QString::number(FCount) +
                    u',' + QString::number(increment) + u',' + FErrorFlags);
    // Without the day's row the month is not updated either.
    if (!textfile::appendLines(FDayFileName, dayLines)) {
        ShowFileError(FDayFileName);
        return;
    }

    const monthrows::Record record{date, FCount, increment, FErrorFlags};
    QStringList monthLines;
    bool ok = true;
    if (!QFileInfo::exists(FMonthFileName)) {
        monthLines = newFileStart(FLocation, FInsertLocation, MsgMonthHeader);
        monthLines =
            monthrows::withRecord(monthLines, monthLines.size(), now.date(), m_format, record);
    } else if (textfile::readLines(FMonthFileName, monthLines)) {
        // The rows begin after the header, which follows the location line
        // when the settings in force put one into new files.
        const qsizetype firstRow = newFileStart(FLocation, FInsertLocation, MsgMonthHeader).size();
        monthLines =
            monthrows::withRecord(monthLines, firstRow, m_clock.now().date(), m_format, record);
    } else {
        ok = false; // a file that cannot be read is never written over
    }
    if (!ok || !textfile::replaceLines(FMonthFileName, monthLines))
        ShowFileError(FDayFileName); // the box names the daily file for both
}
