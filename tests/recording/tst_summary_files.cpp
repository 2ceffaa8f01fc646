// The daily and monthly CSV files of each record.
#include "recording/month_rows.h"
#include "recording/recording_setup.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Checks how one record adds a row to the daily CSV file and merges its increment into the monthly
// one, down to line ends and encoding. prepare() puts a new monitor into a known state; a test
// then writes any earlier file under the names found in FDayFileName and FMonthFileName, and calls
// WriteSummaryFiles or the whole RecordMeasurement. The daily row comes first, and the monthly
// file is touched only once that row is written. A failure in either file ends in one prompt. The
// splitRow tests cover the field reader by itself.
class TestSummaryFiles : public QObject
{
    Q_OBJECT
private slots:
    void splitRow_data();
    void splitRow();
    void dayFile_data();
    void dayFile();
    void monthFile_data();
    void monthFile();
    void failures_data();
    void failures();
    void fullDiskKeepsTheMonthWhole();
    void unreadableDateAppendsEachTime();
};

namespace
{

const QString kDayHeader = QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy");
// The fields of a monthly row are the date, the total, the day's sum of increments, the month's
// sum of increments and the error letters. So "2007-05-14,130,40,110," means 40 counted that day
// and 110 in the month so far.
const QString kMonthHeader = QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy");

// Lines ended by CR LF, as the program writes them.
QString crlf(const QStringList &lines)
{
    // The last line gets its CR LF too, and an empty string in the list becomes an empty line in
    // the file.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A monitor at 2007-05-14 13:45:00 whose record has the total 130, the
// increment 30 and the given letters.
void prepare(MonitorFixture &f, const QString &location, bool insert, const QString &letters,
             const QString &dateFormat = QStringLiteral("yyyy-MM-dd"))
{
    // The clock goes first, so that the monitor built and prepared below gets files named for this
    // day, such as 20070514.csv and 200705.csv.
    f.clock.set(QDateTime(QDate(2007, 5, 14), QTime(13, 45)));
    const RegionalFormat format(dateFormat, QStringLiteral("HH:mm:ss"));
    // The new monitor is complete before the assignment destroys the old one, so the old one's
    // environment() can still be read here. A reference to the monitor taken before prepare()
    // would dangle, which is why the tests bind `m` after it.
    f.monitor =
        std::make_unique<Monitor>(f.clock, f.view, f.prompts, f.monitor->environment(), format);
    prepareRecording(f, 15, 1, location, insert);
    f.monitor->FCount = 130;
    f.monitor->FBaseCount = 100;
    f.monitor->FErrorFlags = letters;
}

// The files of the destination folder, to see that no temporary file stays.
QStringList folderContent(const MonitorFixture &f)
{
    // entryList sorts by name unless told otherwise, so callers can compare with a fixed list: the
    // month's "200705.csv" comes before the day's "20070514.csv", as "." sorts before "1".
    return QDir(f.path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

// Commas, blanks and control characters all end a field, but blanks next to a comma add no field
// of their own. Quotes keep commas and blanks inside a field.
void TestSummaryFiles::splitRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("five fields") << "2007-05-14,130,40,110,FC"
                                 << QStringList{"2007-05-14", "130", "40", "110", "FC"};
    // A row without error letters ends in a comma, so this empty fifth field is what gives it the
    // full five.
    QTest::newRow("final comma gives an empty field")
        << "2007-05-14,130,40,110," << QStringList{"2007-05-14", "130", "40", "110", ""};
    // Unlike the bare final comma above, a comma followed by a blank gives no empty last field.
    QTest::newRow("comma and blank at the end") << "a, " << QStringList{"a"};
    QTest::newRow("blank ends a field") << "a b,c" << QStringList{"a", "b", "c"};
    // The literal is cut in two because a hex escape takes in every hex digit after it: "\x01c"
    // would be the single character 0x1C.
    QTest::newRow("control character ends a field") << "a\tb\x01"
                                                       "c"
                                                    << QStringList{"a", "b", "c"};
    // The header also splits into five fields, so the number of fields alone does not tell it from
    // a row.
    QTest::newRow("default header")
        << kMonthHeader << QStringList{"Data", "Odczyt", "Dziś", "Miesiąc", "Błędy"};
    QTest::newRow("blanks around a comma") << "  a ,  b" << QStringList{"a", "b"};
    QTest::newRow("two commas give an empty field") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("blanks between two commas") << "a, ,b" << QStringList{"a", "", "b"};
    QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
    QTest::newRow("quoted comma and blank") << "\"14 05,2007\",1" << QStringList{"14 05,2007", "1"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    // A closing quote ends the field even without a comma, so "cd" becomes a field of its own.
    QTest::newRow("text after a closing quote") << "\"ab\"cd,e" << QStringList{"ab", "cd", "e"};
    QTest::newRow("unclosed quote") << "\"abc" << QStringList{"abc"};
    // With semicolons the whole line is one field, so it cannot pass for a row of five.
    QTest::newRow("other separator") << "2007-05-14;1;2;3;" << QStringList{"2007-05-14;1;2;3;"};
    // An empty line gives no fields at all, not one empty field.
    QTest::newRow("empty line") << "" << QStringList{};
    QTest::newRow("blanks only") << " \t " << QStringList{};
    // What follows the NUL is dropped, the ",c" included.
    QTest::newRow("NUL ends the text")
        << QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c") << QStringList{"a", "b"};
}

void TestSummaryFiles::splitRow()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(monthrows::split(line), fields);
}

void TestSummaryFiles::dayFile_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<qint32>("base");
    QTest::addColumn<QString>("after");

    // The increment is 130 - 100 = 30, from the total and base that prepare() sets, and C is the
    // letter dayFile() passes.
    const QString row = QStringLiteral("2007-05-14,13:45:00,130,30,C");
    QTest::newRow("new, with the trimmed location")
        << " Wejście A " << true << "" << 100 << crlf({"Wejście A", kDayHeader, row});
    QTest::newRow("new, insert off")
        << "Wejście A" << false << "" << 100 << crlf({kDayHeader, row});
    // A location of blanks counts as none, so no empty line is put above the header even with
    // insert on.
    QTest::newRow("new, blank location") << " \t" << true << "" << 100 << crlf({kDayHeader, row});
    // The location line and the header belong to a new file only; this one gets neither, although
    // insert is on.
    QTest::newRow("existing: no second header")
        << "Wejście A" << true << crlf({kDayHeader, "2007-05-14,13:30:00,100,10,"}) << 100
        << crlf({kDayHeader, "2007-05-14,13:30:00,100,10,", row});
    // The last line was cut off before its CR LF. The missing line end is written first, or the
    // new row would run on as "13:32007-05-14".
    QTest::newRow("torn last line gets its end")
        << "" << false << kDayHeader + "\r\n2007-05-14,13:3" << 100
        << crlf({kDayHeader, "2007-05-14,13:3", row});
    // A total below the base gives 130 - 150 = -20, which is written as it is and not raised to 0.
    QTest::newRow("negative increment")
        << "" << false << "" << 150 << crlf({kDayHeader, "2007-05-14,13:45:00,130,-20,C"});
}

void TestSummaryFiles::dayFile()
{
    QFETCH(QString, location);
    QFETCH(bool, insert);
    QFETCH(QString, before);
    QFETCH(qint32, base);
    QFETCH(QString, after);

    MonitorFixture f;
    prepare(f, location, insert, QStringLiteral("C"));
    Monitor &m = *f.monitor;
    m.FBaseCount = base;
    // An empty `before` means that no file exists, which is not the same as an empty file. It is
    // written after prepare(), which sets the file's name.
    if (!before.isEmpty())
        f.writeCp1250(m.FDayFileName, before);
    m.WriteSummaryFiles(f.clock.now());
    QCOMPARE(MonitorFixture::readBytes(m.FDayFileName), cp1250::encode(after));
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestSummaryFiles::monthFile_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<QString>("after");

    const QString iso = QStringLiteral("yyyy-MM-dd");
    const QString loc = QStringLiteral("Wejście A");
    // The month's sum of 70 in this row is what the rows below carry on from.
    const QString may13 = QStringLiteral("2007-05-13,100,20,70,");

    QTest::newRow("new, location line") << " Wejście A " << true << iso << ""
                                        << "" << crlf({loc, kMonthHeader, "2007-05-14,130,30,30,"});
    QTest::newRow("new, insert off") << loc << false << iso << "C"
                                     << "" << crlf({kMonthHeader, "2007-05-14,130,30,30,C"});
    // The day's row is rewritten where it stands: the total becomes 130, the day 10 + 30 = 40 and
    // the month 80 + 30 = 110. The rows before and after it, even one of a later date, stay as
    // they are.
    QTest::newRow("same day replaces the row")
        << loc << true << iso << ""
        << crlf({loc, kMonthHeader, may13, "2007-05-14,100,10,80,", "2007-05-20,1,1,1,"})
        << crlf({loc, kMonthHeader, may13, "2007-05-14,130,40,110,", "2007-05-20,1,1,1,"});
    QTest::newRow("same day, no location line")
        << "" << true << iso << "" << crlf({kMonthHeader, "2007-05-14,100,10,80,"})
        << crlf({kMonthHeader, "2007-05-14,130,40,110,"});
    // The month goes on from the last row, 70 + 30 = 100, not from the sum of the rows, 50 + 70.
    // The day's sum starts again at 30.
    QTest::newRow("next day appends with the carried month")
        << loc << false << iso << "" << crlf({kMonthHeader, "2007-05-12,90,50,50,", may13})
        << crlf({kMonthHeader, "2007-05-12,90,50,50,", may13, "2007-05-14,130,30,100,"});
    // Letters of the old row and of the new record are joined, each once and with F first,
    // whichever came earlier.
    QTest::newRow("letters C + F give FC")
        << "" << false << iso << "F" << crlf({kMonthHeader, "2007-05-14,100,10,80,C"})
        << crlf({kMonthHeader, "2007-05-14,130,40,110,FC"});
    QTest::newRow("letters F + C give FC")
        << "" << false << iso << "C" << crlf({kMonthHeader, "2007-05-14,100,10,80,F"})
        << crlf({kMonthHeader, "2007-05-14,130,40,110,FC"});
    // A record without letters does not clear those the day already has.
    QTest::newRow("FC stays") << "" << false << iso << ""
                              << crlf({kMonthHeader, "2007-05-14,100,10,80,FC"})
                              << crlf({kMonthHeader, "2007-05-14,130,40,110,FC"});
    // Four fields are enough to match the day; the rewritten row gets its final comma.
    QTest::newRow("row without its final comma")
        << "" << false << iso << "" << crlf({kMonthHeader, "2007-05-14,100,10,80"})
        << crlf({kMonthHeader, "2007-05-14,130,40,110,"});
    // The quotes are gone once the row is split, so the date matches, and the row is written back
    // without them.
    QTest::newRow("quoted date") << "" << false << iso << ""
                                 << crlf({kMonthHeader, "\"2007-05-14\",100,10,80,"})
                                 << crlf({kMonthHeader, "2007-05-14,130,40,110,"});
    // Three rows bear today's date but split into 1, 6 and 3 fields, so none is updated. The month
    // is carried from may13, 70 + 30 = 100, and not from the 999.
    const QStringList odd{kMonthHeader, may13, "2007-05-14;100;10;80;", "2007-05-14,100,10,999,C,x",
                          "2007-05-14,100,10"};
    QTest::newRow("rows of 3 or 6 fields neither match nor carry")
        << "" << false << iso << "" << crlf(odd)
        << crlf(odd + QStringList{"2007-05-14,130,30,100,"});
    // The blanks split the old date, so its row has seven fields and neither matches nor carries.
    // Each record then appends a row, and the month starts again at 30.
    QTest::newRow("date format with blanks")
        << "" << false << "dd MM yyyy"
        << "" << crlf({kMonthHeader, "14 05 2007,100,10,80,"})
        << crlf({kMonthHeader, "14 05 2007,100,10,80,", "14 05 2007,130,30,30,"});
    // A lone LF, a lone CR and a missing last line end are all read as ends of lines; the
    // rewritten file has CR LF throughout.
    QTest::newRow("LF and CR line ends, last line unended")
        << "" << false << iso << "" << kMonthHeader + "\n" + may13 + "\r2007-05-14,100,10,80,"
        << crlf({kMonthHeader, may13, "2007-05-14,130,40,110,"});
    // Control characters, U+0081 and a NUL have to come through the rewrite unchanged, since the
    // whole monthly file is compared byte by byte.
    const QString garbage = QStringLiteral("\x01\x02garbage\x7f") + QChar(0x81) + QChar(0) + "x";
    QTest::newRow("unreadable rows and empty lines are kept")
        << "" << false << iso << "" << crlf({kMonthHeader, garbage, "", may13})
        << crlf({kMonthHeader, garbage, "", may13, "2007-05-14,130,30,100,"});
}

void TestSummaryFiles::monthFile()
{
    QFETCH(QString, location);
    QFETCH(bool, insert);
    QFETCH(QString, dateFormat);
    QFETCH(QString, letters);
    QFETCH(QString, before);
    QFETCH(QString, after);

    MonitorFixture f;
    prepare(f, location, insert, letters, dateFormat);
    Monitor &m = *f.monitor;
    if (!before.isEmpty())
        f.writeCp1250(m.FMonthFileName, before);
    m.WriteSummaryFiles(f.clock.now());
    QCOMPARE(MonitorFixture::readBytes(m.FMonthFileName), cp1250::encode(after));
    QCOMPARE(folderContent(f), (QStringList{QFileInfo(m.FMonthFileName).fileName(),
                                            QFileInfo(m.FDayFileName).fileName()}));
    QVERIFY(f.prompts.shown.isEmpty());
}

// dayRowWritten tells whether the daily row was already in its file when the failure came: true
// where only the monthly file is broken.
void TestSummaryFiles::failures_data()
{
    QTest::addColumn<QString>("broken"); // "day", "month", "folder" or "month link"
    QTest::addColumn<bool>("dayRowWritten");

    QTest::newRow("daily file is a folder") << "day" << false;
    QTest::newRow("destination cannot be made") << "folder" << false;
    QTest::newRow("monthly file cannot be read") << "month" << true;
    QTest::newRow("monthly file cannot be written") << "month link" << true;
}

void TestSummaryFiles::failures()
{
    QFETCH(QString, broken);
    QFETCH(bool, dayRowWritten);

    MonitorFixture f;
    prepare(f, QString(), false, QStringLiteral("C"));
    Monitor &m = *f.monitor;
    // A folder standing at the file's path makes opening that file fail.
    if (broken == "day")
        QDir().mkpath(m.FDayFileName);
    if (broken == "month")
        QDir().mkpath(m.FMonthFileName);
    // The link points into a folder that does not exist, so there is nothing to read and no file
    // can be made at its target.
    if (broken == "month link")
        QFile::link(f.path("missing/200705.csv"), m.FMonthFileName);
    // A plain file stands where the parent folder should be, so the destination cannot be created.
    // The two file names were set by prepare() and have to be moved along with FFolder.
    if (broken == "folder") {
        f.writeBytes(QStringLiteral("blocker"), "x");
        m.FFolder = f.path(QStringLiteral("blocker/out"));
        m.FDayFileName = m.FFolder + QStringLiteral("/20070514.csv");
        m.FMonthFileName = m.FFolder + QStringLiteral("/200705.csv");
    }
    bool timersOffWhileShown = false;
    // Runs while the prompt is up. Both timers must be stopped then, or a tick could start another
    // record before this one has ended.
    f.prompts.whileShown = [&] {
        timersOffWhileShown = !m.Timer1.isActive() && !m.Timer2.isActive();
    };

    m.RecordMeasurement(f.clock.now());

    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("fileError"));
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 v2.2.9"));
    // The message names the daily file even when it is the monthly one that failed.
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Błąd pliku: ") + m.FDayFileName);
    QVERIFY(timersOffWhileShown);
    QVERIFY(m.Timer1.isActive() && m.Timer2.isActive());
    // Index 1 is the row below the header. value() gives an empty string where there is no such
    // line, which matches the expectation for a row that was not written.
    QCOMPARE(MonitorFixture::readLines(m.FDayFileName).value(1),
             dayRowWritten ? QStringLiteral("2007-05-14,13:45:00,130,30,C") : QString());
    if (broken == "day")
        QVERIFY(!QFileInfo::exists(m.FMonthFileName)); // the month waits for the day's row
    // The record goes on: the lost increment is not carried into the next one.
    QCOMPARE(m.FBaseCount, 130);
    QVERIFY(m.FErrorFlags.isEmpty());
    m.Timer1.stop();
    m.Timer2.stop();
}

// A disk that fills up while the monthly file is written (the file size
// limit cuts the write short) leaves the old file whole and no temporary
// file behind.
void TestSummaryFiles::fullDiskKeepsTheMonthWhole()
{
    MonitorFixture f;
    prepare(f, QString(), false, QString());
    Monitor &m = *f.monitor;
    QStringList rows{kMonthHeader};
    // Thirteen days of 10 each, zero-padded as "2007-05-01", with the month's sum growing from 10
    // to 130.
    for (int day = 1; day <= 13; ++day)
        rows.append(
            QStringLiteral("2007-05-%1,100,10,%2,").arg(day, 2, 10, QChar('0')).arg(day * 10));
    const QByteArray before = cp1250::encode(crlf(rows));
    f.writeBytes(m.FMonthFileName, before);

    // Going over the size limit raises SIGXFSZ, which ends the process by default; ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // The new row, "2007-05-14,130,30,160," and its CR LF, needs 24 more bytes, so 5 cut it short,
    // while the much shorter daily file still fits. Only the soft limit is lowered, because an
    // unprivileged process could not raise the hard one again.
    limited.rlim_cur = rlim_t(before.size() + 5);
    setrlimit(RLIMIT_FSIZE, &limited);
    m.WriteSummaryFiles(f.clock.now());
    // Restored before the first check: a failing QCOMPARE leaves the function at once, and the
    // limit would stay on for the rest of the process.
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(MonitorFixture::readBytes(m.FMonthFileName), before);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Błąd pliku: ") + m.FDayFileName);
    QCOMPARE(folderContent(f), (QStringList{"200705.csv", "20070514.csv"}));
    m.Timer1.stop();
    m.Timer2.stop();
}

// Dates that do not read back as today (here a format without the year)
// never match: each record appends a row, and the month goes on adding.
void TestSummaryFiles::unreadableDateAppendsEachTime()
{
    MonitorFixture f;
    prepare(f, QString(), false, QString(), QStringLiteral("dd.MM"));
    Monitor &m = *f.monitor;
    m.RecordMeasurement(f.clock.now());
    m.FCount = 135;
    m.RecordMeasurement(f.clock.now());
    // The second record adds 135 - 130 = 5. The day's sum is 5 and not 35, as the first row is not
    // known as today's, but the month is carried from it: 30 + 5 = 35.
    QCOMPARE(MonitorFixture::readLines(m.FMonthFileName),
             (QStringList{kMonthHeader, "14.05,130,30,30,", "14.05,135,5,35,"}));
}

QTEST_GUILESS_MAIN(TestSummaryFiles)
#include "tst_summary_files.moc"
