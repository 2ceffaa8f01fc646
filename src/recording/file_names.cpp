#include "file_names.h"

#include "base/text_file.h"

namespace filenames
{

QString trimmedLocation(const QString &location)
{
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

QString withLetter(const QString &logName, const std::function<bool(const QString &)> &exists)
{
    if (!exists(logName))
        return logName;
    const QString stem = logName.chopped(4); // without ".txt"
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString name = stem + QChar(letter) + QStringLiteral(".txt");
        if (!exists(name) || letter == u'Z')
            return name;
    }
    return logName; // not reached
}

} // namespace filenames
