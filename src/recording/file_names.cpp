/*
 * Builds the names of the day, month and log files and recognises such names again. make and
 * ownFileKind have to agree: a changed date pattern, separator or extension in one needs the same
 * change in the other. withLetter leaves the existence test to its caller.
 */
#include "file_names.h"

#include "base/text_file.h"

#include <QRegularExpression>

namespace filenames
{

QString trimmedLocation(const QString &location)
{
    // Code units up to 32 go, so tabs and other control characters are cut as well as spaces; a
    // no-break space (160) stays.
    qsizetype begin = 0;
    qsizetype end = location.size();
    while (begin < end && location.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && location.at(end - 1).unicode() <= 32)
        --end;
    return location.mid(begin, end - begin);
}

QString prefix(const QString &location)
{
    QString trimmed = trimmedLocation(location);
    // A slash would start a subfolder: "A/B" becomes "AB_".
    trimmed.remove(u'/');
    return trimmed.isEmpty() ? QString() : trimmed + u'_';
}

DayFiles make(const QString &folder, const QString &location, const QDate &date)
{
    const QString base = textfile::withDelimiter(folder) + prefix(location);
    return DayFiles{base + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"),
                    base + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv"),
                    base + date.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".csv")};
}

QString lockName()
{
    return QStringLiteral("talvik90.lock");
}

QString cursorName()
{
    return QStringLiteral("mqtt-cursor");
}

OwnFile ownFileKind(const QString &fileName)
{
    // A prefix is a location and "_", or nothing.
    static const QRegularExpression dated(
        QStringLiteral("^(?:.*_)?(\\d{8}|\\d{6})(?:\\.csv|([A-Z]?)\\.txt)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = dated.match(fileName);
    if (m.hasMatch()) {
        const QString digits = m.captured(1);
        const bool csv = fileName.endsWith(QStringLiteral(".csv"));
        // The pattern checks digits only; "20241301.csv" matches it but has no month 13, so it
        // ends as None.
        if (digits.size() == 8 && QDate::fromString(digits, QStringLiteral("yyyyMMdd")).isValid())
            return csv ? OwnFile::Day : OwnFile::EventLog;
        // "01" completes the month to a date that can be checked.
        if (digits.size() == 6 && csv &&
            QDate::fromString(digits + QStringLiteral("01"), QStringLiteral("yyyyMMdd")).isValid())
            return OwnFile::Month;
    }
    for (const auto &[name, kind] :
         {std::pair{lockName(), OwnFile::Lock}, std::pair{cursorName(), OwnFile::Cursor}}) {
        // The "_" keeps a name that merely ends in the same letters from matching.
        if (fileName == name || (fileName.endsWith(u'_' + name)))
            return kind;
    }
    return OwnFile::None;
}

QString withLetter(const QString &logName, const std::function<bool(const QString &)> &exists)
{
    if (!exists(logName))
        return logName;
    // Needs a four-character extension: a taken "20240131.txt" leads to "20240131A.txt".
    const QString stem = logName.chopped(4); // without ".txt"
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString name = stem + QChar(letter) + QStringLiteral(".txt");
        // The Z name is returned even when taken, so the result may exist.
        if (!exists(name) || letter == u'Z')
            return name;
    }
    return logName; // not reached
}

} // namespace filenames
