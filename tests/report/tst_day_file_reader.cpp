// Reading a daily file back: the header and location rules in any language,
// the regional formats, broken lines, the repeated hour of the autumn clock
// change (TZ=Europe/Warsaw), and files that are not regular files.
#include "day_files.h"

#include "base/regional_format.h"
#include "recording/day_file_reader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// The tests put exact bytes into a temporary folder, read them back with dayfile::read and compare
// what comes out. readFile collects the rows handed to the callback, both as text and as they
// came, beside the returned summary. readsRows drives this from a table of file contents, while
// the other slots write small files through dayfiles::write or call the reader directly. kIso must
// match the date format that dayfiles::write uses by default, or those files would not parse.
const RegionalFormat kIso(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));

// Puts a whole row into one string, so that comparing two string lists checks each field at once.
// 10:00:00 with total 9, increment 4 and letters FC gives "2024-03-04 36000 9 4 FC". Empty letters
// become "-", and " R" is added only for a repeated hour.
QString shown(const dayfile::Row &row)
{
    return QStringLiteral("%1 %2 %3 %4 %5%6")
        .arg(row.date.toString(Qt::ISODate))
        .arg(row.secondOfDay)
        .arg(row.total)
        .arg(row.increment)
        .arg(row.letters.isEmpty() ? QStringLiteral("-") : row.letters)
        .arg(row.repeatedHour ? QStringLiteral(" R") : QString());
}

// The summary stays empty when the reader refuses the file. rows and raw are filled together, so
// the same index means the same row in both.
struct Read {
    std::optional<dayfile::Summary> summary;
    QStringList rows;
    QList<dayfile::Row> raw;
};

// A negative stopAfter reads to the end. Otherwise the callback returns false once that many rows
// are held: with 2, the first row gives 1 < 2 and goes on, the second gives 2 < 2 and stops. The
// row is stored before the test, so the one that reaches the limit is kept.
Read readFile(const QString &path, const RegionalFormat &format, int stopAfter = -1)
{
    Read r;
    r.summary = dayfile::read(path, format, [&](const dayfile::Row &row) {
        r.rows.append(shown(row));
        r.raw.append(row);
        return stopAfter < 0 || r.rows.size() < stopAfter;
    });
    return r;
}

} // namespace

class TestDayFileReader : public QObject
{
    Q_OBJECT

private slots:
    void readsRows_data();
    void readsRows();
    void repeatedHourHasItsOffset();
    void onlyRegularFiles();
    void stopsWhenAsked();
};

// The values of a row must be streamed in the order of these columns. readsRows fetches them by
// name, with the same types.
void TestDayFileReader::readsRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("torn");

    const QString iso = QStringLiteral("yyyy-MM-dd");
    const QString hms = QStringLiteral("HH:mm:ss");
    const QString c = QStringLiteral("C");
    // The totals run on as the monitor's do: 5, then 5 + 4 = 9. The first row ends in a comma
    // because its letters field is empty.
    const QByteArray rows = "2024-03-04,00:15:00,5,5,\r\n2024-03-04,10:00:00,9,4,FC\r\n";
    // Times are expected as seconds of the day: 00:15:00 is 15 * 60 = 900 and 10:00:00 is 36000.
    const QStringList twoRows{QStringLiteral("2024-03-04 900 5 5 -"),
                              QStringLiteral("2024-03-04 36000 9 4 FC")};

    QTest::newRow("location line and Polish header")
        << dayfiles::bytesOf({QStringLiteral("Hala Łódź"), dayfiles::kPolishHeader}) + rows << iso
        << hms << c << twoRows << QStringLiteral("Hala Łódź") << dayfiles::kPolishHeader << 0
        << false;
    QTest::newRow("English header alone")
        << "Date, Time, Total, Increment, Errors\r\n" + rows << iso << hms << c << twoRows
        << QString() << QStringLiteral("Date, Time, Total, Increment, Errors") << 0 << false;
    // The first line already parses as a row, so neither a location nor a header may be taken from
    // it.
    QTest::newRow("no header at all")
        << rows << iso << hms << c << twoRows << QString() << QString() << 0 << false;
    // With no row to end the opening lines, they must still come out as location and header, and
    // not be counted as skipped.
    QTest::newRow("header of a file without rows")
        << dayfiles::bytesOf({QStringLiteral("Hala"), dayfiles::kPolishHeader}) << iso << hms << c
        << QStringList() << QStringLiteral("Hala") << dayfiles::kPolishHeader << 0 << false;
    // A write torn by a power cut: no line end, the field cut short.
    QTest::newRow("torn last line")
        << "Data\r\n" + rows + "2024-03-04,10:15:00,12,3" << iso << hms << c << twoRows << QString()
        << QStringLiteral("Data") << 1 << true;
    // All five fields are there and the total fits, 9 + 3 = 12. Only the missing line end tells
    // that the line is torn, so it must be counted as skipped and not be handed out as a row.
    QTest::newRow("torn last line that would parse")
        << "Data\r\n" + rows + "2024-03-04,10:15:00,12,3," << iso << hms << c << twoRows
        << QString() << QStringLiteral("Data") << 1 << true;
    // A torn line that a later append closed, and other lines that are no row.
    QTest::newRow("lines that do not parse")
        << QByteArray("Data\r\n2024-03-04,00:15:00,5,5,\r\n2024-03-04,00:3\r\n"
                      "2024-03-04,25:00:00,1,1,\r\n2024-03-04,00:45:00,x,1,\r\n"
                      "2024-03-04,00:45:00,1,1,Q\r\n\r\n2024-03-04,10:00:00,9,4,FC\r\n")
        << iso << hms << c << twoRows << QString() << QStringLiteral("Data") << 5 << false;
    QTest::newRow("lines ended by LF alone")
        << QByteArray("Data\n2024-03-04,00:15:00,5,5,\n2024-03-04,10:00:00,9,4,FC\n") << iso << hms
        << c << twoRows << QString() << QStringLiteral("Data") << 0 << false;
    // The hour has one digit here: 7:05:09 is 7 * 3600 + 5 * 60 + 9 = 25509.
    QTest::newRow("Polish regional format")
        << dayfiles::bytesOf({QStringLiteral("Kraków"), dayfiles::kPolishHeader,
                              QStringLiteral("04.03.2024,7:05:09,5,5,F")})
        << QStringLiteral("dd.MM.yyyy") << QStringLiteral("H:mm:ss") << QStringLiteral("pl_PL")
        << QStringList{QStringLiteral("2024-03-04 25509 5 5 F")} << QStringLiteral("Kraków")
        << dayfiles::kPolishHeader << 0 << false;
    // 1:05:09 PM is 13:05:09, or 47109 seconds, and 12:00:00 AM is second 0. The second row thus
    // steps back in time on the same date, which is expected to mark it as repeated even on a day
    // without a clock change.
    QTest::newRow("12-hour clock, two-digit year")
        << QByteArray("Date\r\n3/4/24,1:05:09 PM,5,5,\r\n3/4/24,12:00:00 AM,6,1,\r\n")
        << QStringLiteral("M/d/yy") << QStringLiteral("h:mm:ss AP") << QStringLiteral("en_US")
        << QStringList{QStringLiteral("2024-03-04 47109 5 5 -"),
                       QStringLiteral("2024-03-04 0 6 1 - R")}
        << QString() << QStringLiteral("Date") << 0 << false;
    // A row without its date before any date was read (a fuzzer's find): no
    // row, only the line before the first row, as any such line.
    QTest::newRow("row without a date")
        << ",00:15:00,5,5,\r\n" + rows << iso << hms << c << twoRows << QString()
        << QStringLiteral(",00:15:00,5,5,") << 0 << false;
    QTest::newRow("year before the era")
        << dayfiles::bytesOf({QStringLiteral("Data"), QStringLiteral("04.03.2024,7:05:09,5,5,"),
                              QStringLiteral("04.03.-2024,7:10:00,6,1,")})
        << QStringLiteral("dd.MM.yyyy") << QStringLiteral("H:mm:ss") << QStringLiteral("pl_PL")
        << QStringList{QStringLiteral("2024-03-04 25509 5 5 -")} << QString()
        << QStringLiteral("Data") << 1 << false;
    // A line longer than the reader's block is one bad line: a row on the
    // same line after a block of junk is no row of its own.
    QTest::newRow("row after a block of junk on its line")
        << "Data\r\n2024-03-04,00:15:00,5,5,\r\n" + QByteArray(1 << 20, 'x') +
               "2024-03-04,09:00:00,1005,1000,\r\n2024-03-04,10:00:00,9,4,FC\r\n"
        << iso << hms << c << twoRows << QString() << QStringLiteral("Data") << 1 << false;
    // Two megabytes and ten bytes without a line end count as one skipped line, and as torn.
    QTest::newRow("overlong last line without its end")
        << "Data\r\n" + rows + QByteArray((1 << 21) + 10, 'x') << iso << hms << c << twoRows
        << QString() << QStringLiteral("Data") << 1 << true;
    // The autumn change: 02:00 to 03:00 comes twice.
    QTest::newRow("repeated hour")
        << "Data\r\n" +
               dayfiles::bytesOf(dayfiles::rowsOf(
                   QDate(2024, 10, 27), {QStringLiteral("02:30:00,1"), QStringLiteral("02:45:00,1"),
                                         QStringLiteral("02:00:00,1"), QStringLiteral("02:45:00,1"),
                                         QStringLiteral("03:00:00,1")}))
        << iso << hms << c
        << QStringList{QStringLiteral("2024-10-27 9000 1 1 -"),
                       QStringLiteral("2024-10-27 9900 2 1 -"),
                       QStringLiteral("2024-10-27 7200 3 1 - R"),
                       QStringLiteral("2024-10-27 9900 4 1 - R"),
                       QStringLiteral("2024-10-27 10800 5 1 -")}
        << QString() << QStringLiteral("Data") << 0 << false;
}

void TestDayFileReader::readsRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dateFormat);
    QFETCH(QString, timeFormat);
    QFETCH(QString, locale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("20240304.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const RegionalFormat format(dateFormat, timeFormat, QLocale(locale));
    const Read r = readFile(path, format);
    // This check comes first because the lines below dereference the summary.
    QVERIFY(r.summary);
    QTEST(r.rows, "rows");
    QTEST(r.summary->location, "location");
    QTEST(r.summary->header, "header");
    QTEST(int(r.summary->skippedLines), "skipped");
    QTEST(r.summary->tornLastLine, "torn");
    // The reader's own count must agree with the number of times it called back.
    QCOMPARE(r.summary->rows, r.rows.size());
}

// The same wall time twice in a row must already count as the second pass, although the clock does
// not step back between the two rows.
void TestDayFileReader::repeatedHourHasItsOffset()
{
    QTemporaryDir dir;
    QVERIFY(dayfiles::write(dir.path(), QString(), QDate(2024, 10, 27),
                            {QStringLiteral("02:30:00,1"), QStringLiteral("02:30:00,1"),
                             QStringLiteral("03:00:00,1")}));
    const Read r = readFile(dir.filePath(QStringLiteral("20241027.csv")), kIso);
    QCOMPARE(r.raw.size(), 3);
    QCOMPARE(r.raw[0].localTime().toString(Qt::ISODate),
             QStringLiteral("2024-10-27T02:30:00+02:00"));
    QCOMPARE(r.raw[1].localTime().toString(Qt::ISODate),
             QStringLiteral("2024-10-27T02:30:00+01:00"));
    QCOMPARE(r.raw[2].localTime().toString(Qt::ISODate),
             QStringLiteral("2024-10-27T03:00:00+01:00"));
    // 02:30 at +02:00 is 00:30 UTC and 02:30 at +01:00 is 01:30 UTC, an hour apart. 03:00 at
    // +01:00 is 02:00 UTC, another 1800 seconds on.
    QCOMPARE(r.raw[1].epochSecond - r.raw[0].epochSecond, 3600);
    QCOMPARE(r.raw[2].epochSecond - r.raw[1].epochSecond, 1800);
    // A day without a change: the plain offset.
    QVERIFY(
        dayfiles::write(dir.path(), QString(), QDate(2024, 7, 1), {QStringLiteral("12:00:00,1")}));
    const Read summer = readFile(dir.filePath(QStringLiteral("20240701.csv")), kIso);
    QCOMPARE(summer.raw.at(0).localTime().toString(Qt::ISODate),
             QStringLiteral("2024-07-01T12:00:00+02:00"));
    QCOMPARE(summer.raw.at(0).epochSecond,
             QDateTime(QDate(2024, 7, 1), QTime(12, 0)).toSecsSinceEpoch());
}

void TestDayFileReader::onlyRegularFiles()
{
    QTemporaryDir dir;
    bool missing = false;
    const auto none = [](const dayfile::Row &) { return true; };
    QVERIFY(!dayfile::read(dir.filePath(QStringLiteral("none.csv")), kIso, none, &missing));
    QVERIFY(missing);
    // missing is still true from the call before, so this also checks that the reader sets it
    // back: a folder exists, but is not a regular file.
    QVERIFY(!dayfile::read(dir.path(), kIso, none, &missing));
    QVERIFY(!missing);
    // A FIFO in the file's place must not block the reader.
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang
    // the test here.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!dayfile::read(fifo, kIso, none, &missing));
    QVERIFY(!missing);
}

// Stopping early is not a failure: the summary still comes back, and its count includes the row at
// which the callback returned false, 2 of the 3 written.
void TestDayFileReader::stopsWhenAsked()
{
    QTemporaryDir dir;
    QVERIFY(dayfiles::write(dir.path(), QString(), QDate(2024, 3, 4),
                            {QStringLiteral("00:15:00,1"), QStringLiteral("00:30:00,1"),
                             QStringLiteral("00:45:00,1")}));
    const Read r = readFile(dir.filePath(QStringLiteral("20240304.csv")), kIso, 2);
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.summary->rows, 2);
}

QTEST_GUILESS_MAIN(TestDayFileReader)
#include "tst_day_file_reader.moc"
