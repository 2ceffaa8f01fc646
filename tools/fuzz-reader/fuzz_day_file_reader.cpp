// A libFuzzer target over the daily-file reader: the input's first byte picks
// the regional formats the file is read with, the rest is the file itself,
// written under a day file's name so that the name's date takes part.
// Built and run by scripts/fuzz-reader, under the address and undefined
// sanitizers; a finding is a crash, a sanitizer report or a broken promise
// of the reader (an invalid date, a time outside the day, a row count that
// disagrees with the rows handed over).
#include "base/regional_format.h"
#include "recording/day_file_reader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

QString scratchFile()
{
    // One file per process: libFuzzer's parallel jobs do not share it.
    static const QString path =
        QStringLiteral("/dev/shm/talvik90-fuzz-%1/Hala_20240305.csv").arg(qint64(::getpid()));
    return path;
}

RegionalFormat formatFor(uint8_t selector)
{
    switch (selector % 3) {
    case 0:
        return RegionalFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    case 1:
        return RegionalFormat(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"),
                              QLocale(QLocale::Polish, QLocale::Poland));
    default:
        return RegionalFormat(QStringLiteral("M/d/yy"), QStringLiteral("h:mm:ss AP"),
                              QLocale(QLocale::English, QLocale::UnitedStates));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QDir().mkpath(QFileInfo(scratchFile()).path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const RegionalFormat format = formatFor(data[0]);
    {
        QFile file(scratchFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    qsizetype handed = 0;
    const std::optional<dayfile::Summary> summary =
        dayfile::read(scratchFile(), format, [&](const dayfile::Row &row) {
            if (!row.date.isValid() || row.secondOfDay < 0 || row.secondOfDay >= 86400) {
                std::fprintf(stderr, "row %lld: date %s, second of day %d\n",
                             static_cast<long long>(handed),
                             qPrintable(row.date.toString(Qt::ISODate)), row.secondOfDay);
                std::abort();
            }
            // The conversion the report makes for its few first and last rows.
            if (handed < 4)
                (void)row.localTime();
            ++handed;
            return true;
        });
    if (summary && summary->rows != handed) {
        std::fprintf(stderr, "%lld rows counted, %lld handed over\n",
                     static_cast<long long>(summary->rows), static_cast<long long>(handed));
        std::abort();
    }
    return 0;
}
