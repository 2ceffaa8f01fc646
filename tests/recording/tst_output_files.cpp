// The rows a record writes: the daily file's row, the monthly file's row for
// today, and what is left when a file cannot be written.
#include "recording/output_files.h"
#include "support/full_disk.h"
#include "support/odd_files.h"
#include "support/test_support.h"

#include <QtTest>

#include <optional>

#include <csignal>
#include <sys/resource.h>

class TestOutputFiles : public QObject
{
    Q_OBJECT
private slots:
    void dayFile_data();
    void dayFile();
    void monthFile_data();
    void monthFile();
    void failures_data();
    void failures();
    void onlyRegularFiles_data();
    void onlyRegularFiles();
    void fullDiskKeepsTheMonthWhole();
    void realFullDiskKeepsTheMonthWhole();
    void fullDiskLeavesNoTornRow_data();
    void fullDiskLeavesNoTornRow();
    void missedMonthUpdateIsCarried_data();
    void missedMonthUpdateIsCarried();
    void unreadableDateAppendsEachTime();
};

namespace
{

const QString kDayHeader = QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy");
const QString kMonthHeader = QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy");
const QDate kToday(2007, 5, 14);

// Lines ended by CR LF, as the program writes them.
QString crlf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The files of 2007-05-14 in the destination "out", for a location.
struct FilesFixture : TempFolder {
    RegionalFormat format;
    OutputFiles files{format};
    OutputFiles::FileStart start;

    explicit FilesFixture(const QString &location = QString(), bool insert = false,
                          const QString &dateFormat = QStringLiteral("yyyy-MM-dd"))
        : format(dateFormat, QStringLiteral("HH:mm:ss"))
    {
        start = {location, insert, kDayHeader, kMonthHeader};
        files.prepare(outPath(), location, kToday);
    }

    // The record at 13:45:00 with the total 130.
    OutputFiles::Written write(qint32 increment = 30, const QString &letters = QString(),
                               qint32 total = 130)
    {
        return writeOn(kToday, increment, letters, total);
    }
    // The record at 13:45:00 of `day`, with the files of that day.
    OutputFiles::Written writeOn(const QDate &day, qint32 increment, const QString &letters,
                                 qint32 total)
    {
        if (day != files.day())
            files.prepare(outPath(), start.location, day);
        const OutputFiles::Row row{QDateTime(day, QTime(13, 45)), total, increment, letters};
        return files.writeRecord(row, start, day);
    }

    // A monthly file of May 2007 with the rows of the 1st to the 13th, ten
    // persons a day.
    QByteArray writeMayRows()
    {
        QStringList rows{kMonthHeader};
        for (int day = 1; day <= 13; ++day)
            rows.append(
                QStringLiteral("2007-05-%1,100,10,%2,").arg(day, 2, 10, QChar('0')).arg(day * 10));
        const QByteArray bytes = cp1250::encode(crlf(rows));
        writeBytes(outPath(QStringLiteral("200705.csv")), bytes);
        return bytes;
    }

    // The files of the destination, to see that no temporary file stays.
    QStringList folderContent() const
    {
        return QDir(outPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

} // namespace

void TestOutputFiles::dayFile_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<qint32>("increment");
    QTest::addColumn<QString>("after");

    const QString row = QStringLiteral("2007-05-14,13:45:00,130,30,C");
    QTest::newRow("new, with the trimmed location")
        << " Wejście A " << true << "" << 30 << crlf({"Wejście A", kDayHeader, row});
    QTest::newRow("new, insert off") << "Wejście A" << false << "" << 30 << crlf({kDayHeader, row});
    QTest::newRow("new, blank location") << " \t" << true << "" << 30 << crlf({kDayHeader, row});
    QTest::newRow("existing: no second header")
        << "Wejście A" << true << crlf({kDayHeader, "2007-05-14,13:30:00,100,10,"}) << 30
        << crlf({kDayHeader, "2007-05-14,13:30:00,100,10,", row});
    QTest::newRow("torn last line gets its end")
        << "" << false << kDayHeader + "\r\n2007-05-14,13:3" << 30
        << crlf({kDayHeader, "2007-05-14,13:3", row});
    QTest::newRow("negative increment")
        << "" << false << "" << -20 << crlf({kDayHeader, "2007-05-14,13:45:00,130,-20,C"});
}

void TestOutputFiles::dayFile()
{
    QFETCH(QString, location);
    QFETCH(bool, insert);
    QFETCH(QString, before);
    QFETCH(qint32, increment);
    QFETCH(QString, after);

    FilesFixture f(location, insert);
    if (!before.isEmpty())
        f.writeCp1250(f.files.dayFile(), before);
    QCOMPARE(f.write(increment, QStringLiteral("C")), OutputFiles::Written::Both);
    QCOMPARE(TempFolder::readBytes(f.files.dayFile()), cp1250::encode(after));
}

// The rules of the rows themselves are in tst_month_rows; here the file:
// the lines a new one begins with, where the rows begin, the line ends and
// the bytes of lines that are no rows.
void TestOutputFiles::monthFile_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<QString>("after");

    const QString loc = QStringLiteral("Wejście A");
    const QString may13 = QStringLiteral("2007-05-13,100,20,70,");

    QTest::newRow("new, location line") << " Wejście A " << true << ""
                                        << "" << crlf({loc, kMonthHeader, "2007-05-14,130,30,30,"});
    QTest::newRow("new, insert off") << loc << false << "C"
                                     << "" << crlf({kMonthHeader, "2007-05-14,130,30,30,C"});
    QTest::newRow("same day replaces the row")
        << loc << true << ""
        << crlf({loc, kMonthHeader, may13, "2007-05-14,100,10,80,", "2007-05-20,1,1,1,"})
        << crlf({loc, kMonthHeader, may13, "2007-05-14,130,40,110,", "2007-05-20,1,1,1,"});
    QTest::newRow("same day, no location line")
        << "" << true << "" << crlf({kMonthHeader, "2007-05-14,100,10,80,"})
        << crlf({kMonthHeader, "2007-05-14,130,40,110,"});
    QTest::newRow("next day appends with the carried month")
        << loc << false << "" << crlf({kMonthHeader, "2007-05-12,90,50,50,", may13})
        << crlf({kMonthHeader, "2007-05-12,90,50,50,", may13, "2007-05-14,130,30,100,"});
    QTest::newRow("LF and CR line ends, last line unended")
        << "" << false << "" << kMonthHeader + "\n" + may13 + "\r2007-05-14,100,10,80,"
        << crlf({kMonthHeader, may13, "2007-05-14,130,40,110,"});
    const QString garbage = QStringLiteral("\x01\x02garbage\x7f") + QChar(0x81) + QChar(0) + "x";
    QTest::newRow("unreadable rows and empty lines are kept")
        << "" << false << "" << crlf({kMonthHeader, garbage, "", may13})
        << crlf({kMonthHeader, garbage, "", may13, "2007-05-14,130,30,100,"});
}

void TestOutputFiles::monthFile()
{
    QFETCH(QString, location);
    QFETCH(bool, insert);
    QFETCH(QString, letters);
    QFETCH(QString, before);
    QFETCH(QString, after);

    FilesFixture f(location, insert);
    if (!before.isEmpty())
        f.writeCp1250(f.files.monthFile(), before);
    QCOMPARE(f.write(30, letters), OutputFiles::Written::Both);
    QCOMPARE(TempFolder::readBytes(f.files.monthFile()), cp1250::encode(after));
    QCOMPARE(f.folderContent(), (QStringList{QFileInfo(f.files.monthFile()).fileName(),
                                             QFileInfo(f.files.dayFile()).fileName()}));
}

void TestOutputFiles::failures_data()
{
    QTest::addColumn<QString>("broken"); // "day", "month", "folder" or "month link"
    QTest::addColumn<OutputFiles::Written>("written");

    QTest::newRow("daily file is a folder") << "day" << OutputFiles::Written::None;
    QTest::newRow("destination cannot be made") << "folder" << OutputFiles::Written::None;
    QTest::newRow("monthly file cannot be read") << "month" << OutputFiles::Written::DayOnly;
    QTest::newRow("monthly file cannot be written")
        << "month link" << OutputFiles::Written::DayOnly;
}

void TestOutputFiles::failures()
{
    QFETCH(QString, broken);
    QFETCH(OutputFiles::Written, written);

    FilesFixture f;
    if (broken == "day")
        QVERIFY(QDir().mkpath(f.files.dayFile()));
    if (broken == "month")
        QVERIFY(QDir().mkpath(f.files.monthFile()));
    if (broken == "month link")
        QVERIFY(QFile::link(f.path("missing/200705.csv"), f.files.monthFile()));
    if (broken == "folder") {
        // Below a plain file, whoever runs the test.
        f.writeBytes(QStringLiteral("blocker"), "x");
        f.files.prepare(f.path(QStringLiteral("blocker/out")), QString(), kToday);
    }

    QCOMPARE(f.write(30, QStringLiteral("C")), written);

    QCOMPARE(TempFolder::readLines(f.files.dayFile()).value(1),
             written == OutputFiles::Written::DayOnly
                 ? QStringLiteral("2007-05-14,13:45:00,130,30,C")
                 : QString());
    if (broken == "day")
        QVERIFY(!QFileInfo::exists(f.files.monthFile())); // the month waits for the day's row
    if (broken == "month link")
        QVERIFY(!QFileInfo::exists(f.path("missing/200705.csv")));
}

// A disk that fills up while the monthly file is written (the file size
// limit cuts the write short) leaves the old file whole and no temporary
// file behind.
void TestOutputFiles::fullDiskKeepsTheMonthWhole()
{
    FilesFixture f;
    QStringList rows{kMonthHeader};
    for (int day = 1; day <= 13; ++day)
        rows.append(
            QStringLiteral("2007-05-%1,100,10,%2,").arg(day, 2, 10, QChar('0')).arg(day * 10));
    const QByteArray before = cp1250::encode(crlf(rows));
    f.writeBytes(f.files.monthFile(), before);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(before.size() + 5);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const OutputFiles::Written written = f.write();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    QCOMPARE(written, OutputFiles::Written::DayOnly);
    QCOMPARE(TempFolder::readBytes(f.files.monthFile()), before);
    QCOMPARE(f.folderContent(), (QStringList{"200705.csv", "20070514.csv"}));
}

// The same on a real full file system: the day's row still fits the daily
// file's last page, the new monthly file finds no room (ENOSPC).
void TestOutputFiles::realFullDiskKeepsTheMonthWhole()
{
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    OutputFiles files(format);
    files.prepare(disk.path(), QString(), kToday);
    const OutputFiles::FileStart start{QString(), false, kDayHeader, kMonthHeader};
    const OutputFiles::Row row{QDateTime(kToday, QTime(13, 45)), 130, 30, QString()};
    QCOMPARE(files.writeRecord(row, start, kToday), OutputFiles::Written::Both);
    const QByteArray before = TempFolder::readBytes(files.monthFile());
    QVERIFY(disk.fill());

    const OutputFiles::Row next{QDateTime(kToday, QTime(14, 0)), 135, 5, QString()};
    QCOMPARE(files.writeRecord(next, start, kToday), OutputFiles::Written::DayOnly);
    QCOMPARE(TempFolder::readBytes(files.monthFile()), before);
    QCOMPARE(disk.entries(), (QStringList{"200705.csv", "20070514.csv"}));
}

void TestOutputFiles::onlyRegularFiles_data()
{
    QTest::addColumn<QString>("which"); // "day" or "month"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<OutputFiles::Written>("written");

    // A folder in their place is in failures().
    for (const QString &kind : {QStringLiteral("FIFO"), QStringLiteral("link to /dev/zero")}) {
        QTest::addRow("daily file: %s", qPrintable(kind))
            << "day" << kind << OutputFiles::Written::None;
        QTest::addRow("monthly file: %s", qPrintable(kind))
            << "month" << kind << OutputFiles::Written::DayOnly;
    }
    // Only the monthly file is read whole.
    QTest::newRow("monthly file: over the cap")
        << "month" << QStringLiteral("over the cap") << OutputFiles::Written::DayOnly;
}

// A FIFO or a device where a file belongs is a file error, never a hang (a
// FIFO blocks the open for reading, and its buffer a writer) nor a read
// without end; a monthly file too large to be ours is never read whole nor
// written over. Whatever lies there stays as it was.
void TestOutputFiles::onlyRegularFiles()
{
    QFETCH(QString, which);
    QFETCH(QString, kind);
    QFETCH(OutputFiles::Written, written);

    FilesFixture f;
    const QString file = which == "day" ? f.files.dayFile() : f.files.monthFile();
    QVERIFY(makeOddFile(file, kind, kMaxMonthFileBytes, cp1250::encode(crlf({kMonthHeader}))));
    std::optional<FifoReader> reader;
    if (kind == QStringLiteral("FIFO"))
        reader.emplace(file);

    QCOMPARE(f.write(), written);

    const QFileInfo after(file);
    if (kind == QStringLiteral("FIFO")) {
        QVERIFY(reader->isOpen());
        QCOMPARE(reader->received(), QByteArray());
        QVERIFY(!after.isFile() && after.exists());
    }
    if (kind == QStringLiteral("link to /dev/zero"))
        QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
    if (kind == QStringLiteral("over the cap"))
        QCOMPARE(after.size(), kMaxMonthFileBytes + 1);
    if (which == "day")
        QVERIFY(!QFileInfo::exists(f.files.monthFile()));
}

void TestOutputFiles::fullDiskLeavesNoTornRow_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("existing daily file") << true;
    QTest::newRow("new daily file") << false;
}

// A disk that fills up in the middle of a daily row (the file size limit cuts
// the append short) leaves the daily file exactly as it was, or none when the
// append made it: a fragment left there would become a row of its own once the
// next append ended it. The month waits for the day's row.
void TestOutputFiles::fullDiskLeavesNoTornRow()
{
    QFETCH(bool, existing);
    FilesFixture f;
    const QString old = QStringLiteral("2007-05-14,13:30:00,100,10,");
    const QByteArray before = existing ? cp1250::encode(crlf({kDayHeader, old})) : QByteArray();
    if (existing)
        f.writeBytes(f.files.dayFile(), before);

    FileSizeLimit limit(before.size() + 10);
    QVERIFY(limit.isSet());
    const OutputFiles::Written cut = f.write(30, QStringLiteral("C"));
    limit.lift();

    QCOMPARE(cut, OutputFiles::Written::None);
    QCOMPARE(QFileInfo::exists(f.files.dayFile()), existing);
    QCOMPARE(TempFolder::readBytes(f.files.dayFile()), before);
    QVERIFY(!QFileInfo::exists(f.files.monthFile()));

    QCOMPARE(f.write(35, QStringLiteral("C"), 135), OutputFiles::Written::Both);
    const QString row = QStringLiteral("2007-05-14,13:45:00,135,35,C");
    QCOMPARE(TempFolder::readLines(f.files.dayFile()),
             existing ? QStringList({kDayHeader, old, row}) : QStringList({kDayHeader, row}));
}

void TestOutputFiles::missedMonthUpdateIsCarried_data()
{
    QTest::addColumn<QDate>("next");      // the day of the record after the missed one
    QTest::addColumn<bool>("stillFull");  // the May file still cannot be written then
    QTest::addColumn<QString>("mayLast"); // the May file's last row in the end
    QTest::addColumn<QString>("june");    // the June file's row in the end, if any

    const QDate may31(2007, 5, 31);
    const QDate june1(2007, 6, 1);
    QTest::newRow("same day: one row holds both") << may31 << false << "2007-05-31,135,35,165,C"
                                                  << "";
    QTest::newRow("next month: the missed row goes to May")
        << june1 << false << "2007-05-31,130,30,160,C"
        << "2007-06-01,135,5,5,";
    QTest::newRow("next month, May still full: June is written, May waits")
        << june1 << true << "2007-05-31,130,30,160,C"
        << "2007-06-01,137,7,7,";
}

// A monthly update that fails (the size limit cuts the new monthly file
// short) is not lost: the next update applies it first, to its own file and
// the row of its own date, so the month always adds up to the daily rows.
void TestOutputFiles::missedMonthUpdateIsCarried()
{
    QFETCH(QDate, next);
    QFETCH(bool, stillFull);
    QFETCH(QString, mayLast);
    QFETCH(QString, june);

    FilesFixture f;
    const QByteArray may = f.writeMayRows();
    const QString mayFile = f.outPath(QStringLiteral("200705.csv"));
    const QString juneFile = f.outPath(QStringLiteral("200706.csv"));

    FileSizeLimit limit(may.size() + 5);
    QVERIFY(limit.isSet());
    const OutputFiles::Written missed = f.writeOn(QDate(2007, 5, 31), 30, QStringLiteral("C"), 130);
    if (!stillFull)
        limit.lift();
    const OutputFiles::Written second = f.writeOn(next, 5, QString(), 135);
    const QByteArray mayMeanwhile = TempFolder::readBytes(mayFile);
    limit.lift();

    QCOMPARE(missed, OutputFiles::Written::DayOnly);
    QCOMPARE(second, stillFull ? OutputFiles::Written::DayOnly : OutputFiles::Written::Both);
    if (stillFull) {
        QCOMPARE(mayMeanwhile, may);
        QCOMPARE(TempFolder::readLines(juneFile),
                 (QStringList{kMonthHeader, "2007-06-01,135,5,5,"}));
        QCOMPARE(f.files.missedMonthUpdates(), 1);
        QCOMPARE(f.writeOn(next, 2, QString(), 137), OutputFiles::Written::Both);
    }
    QCOMPARE(f.files.missedMonthUpdates(), 0);
    const QStringList mayLines = TempFolder::readLines(mayFile);
    QCOMPARE(mayLines.size(), 15);
    QCOMPARE(mayLines.last(), mayLast);
    QCOMPARE(TempFolder::readLines(juneFile).value(1), june);
}

// Dates that do not read back as today (here a format without the year)
// never match: each record appends a row, and the month goes on adding.
void TestOutputFiles::unreadableDateAppendsEachTime()
{
    FilesFixture f(QString(), false, QStringLiteral("dd.MM"));
    QCOMPARE(f.write(30), OutputFiles::Written::Both);
    QCOMPARE(f.write(5, QString(), 135), OutputFiles::Written::Both);
    QCOMPARE(TempFolder::readLines(f.files.monthFile()),
             (QStringList{kMonthHeader, "14.05,130,30,30,", "14.05,135,5,35,"}));
}

QTEST_GUILESS_MAIN(TestOutputFiles)
#include "tst_output_files.moc"
