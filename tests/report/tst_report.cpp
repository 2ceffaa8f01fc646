// The traffic report from daily files written as the monitor writes them:
// binning at any record period, wider and incomplete periods, clock-change
// days (TZ=Europe/Warsaw), locations, month boundaries and the figures.
#include "day_files.h"

#include "base/regional_format.h"
#include "recording/file_names.h"
#include "report/report.h"
#include "report/report_table.h"

#include <QTemporaryDir>
#include <QtTest>

using report::Span;

namespace
{

const RegionalFormat kIso(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));

// The bins that hold anything: "label=persons" and w (wider), c (covered),
// i (incomplete), f (photocell).
QString shown(const QList<report::Bin> &bins)
{
    QStringList out;
    for (const report::Bin &b : bins) {
        if (b.rows == 0 && !b.covered)
            continue;
        QString flags;
        if (b.wider)
            flags += u'w';
        if (b.covered)
            flags += u'c';
        if (b.incomplete)
            flags += u'i';
        if (b.photocell)
            flags += u'f';
        out.append(b.label + u'=' + QString::number(b.persons) + flags);
    }
    return out.join(QStringLiteral(" | "));
}

// Files to write: "location|yyyy-MM-dd|HH:mm:ss,inc[,letters];..." per entry.
using Files = QStringList;

bool writeAll(const QString &folder, const Files &files)
{
    for (const QString &f : files) {
        const QStringList parts = f.split(u'|');
        const QDate date = QDate::fromString(parts.at(1), Qt::ISODate);
        if (!dayfiles::write(folder, parts.at(0), date, parts.at(2).split(u';')))
            return false;
    }
    return true;
}

// Rows every `step` minutes from `from` to `to` (minutes of the day), `inc` each.
QString every(int step, int from, int to, int inc)
{
    QStringList rows;
    for (int m = from; m <= to; m += step)
        rows.append(QStringLiteral("%1:%2:00,%3")
                        .arg(m / 60, 2, 10, QChar(u'0'))
                        .arg(m % 60, 2, 10, QChar(u'0'))
                        .arg(inc));
    return rows.join(u';');
}

// The daily file of `date` as the monitor writes it under `format`: each row
// "date,time,total,increment,letters" in that locale's own formats.
bool writeInFormat(const QString &folder, const QDate &date, const QList<QPair<QTime, int>> &rows,
                   const RegionalFormat &format, const QDate &rowDate = {})
{
    QStringList lines{QStringLiteral("Hala"), dayfiles::kPolishHeader};
    int total = 0;
    for (const auto &[time, increment] : rows) {
        total += increment;
        lines.append(format.date(rowDate.isValid() ? rowDate : date) + u',' + format.time(time) +
                     u',' + QString::number(total) + u',' + QString::number(increment) + u',');
    }
    QFile file(filenames::make(folder, QStringLiteral("Hala"), date).day);
    return file.open(QIODevice::WriteOnly) && file.write(dayfiles::bytesOf(lines)) > 0;
}

// Event logs to write: "yyyy-MM-dd|line" per line, the day's plain log.
bool writeLogs(const QString &folder, const QStringList &lines)
{
    for (const QString &entry : lines) {
        const qsizetype bar = entry.indexOf(u'|');
        const QDate day = QDate::fromString(entry.left(bar), Qt::ISODate);
        QFile file(filenames::make(folder, QString(), day).log);
        if (!file.open(QIODevice::Append) ||
            file.write(dayfiles::bytesOf({entry.mid(bar + 1)})) <= 0)
            return false;
    }
    return true;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void filesOfEveryLocale_data();
    void filesOfEveryLocale();
    void linesThatDoNotReadAreNamed();
    void strayRowsAreSkipped_data();
    void strayRowsAreSkipped();
    void bins_data();
    void bins();
    void clockChangeDays_data();
    void clockChangeDays();
    void figuresAndEarlierSpan();
    void monthFigures();
    void locations();
    void spans_data();
    void spans();
    void likeForLike_data();
    void likeForLike();
    void recordAfterAStop_data();
    void recordAfterAStop();
    void noConnectionIsAPartOfTheBin();
    void yearSpan();
    void rangeSpan();
    void allLocationsAddUp();
};

void TestReport::filesOfEveryLocale_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reader");
    const QStringList locales{QStringLiteral("C"), QStringLiteral("pl_PL"), QStringLiteral("en_GB"),
                              QStringLiteral("en_US")};
    for (const QString &writer : locales)
        for (const QString &reader : locales)
            QTest::addRow("written %s, read %s", qPrintable(writer), qPrintable(reader))
                << writer << reader;
}

// 2 January: "01/02" is the 1st of February to a British reader; the file's
// name settles it. The day before gives the first period, the next day's
// midnight row closes the last one; an afternoon row needs 12-hour times.
void TestReport::filesOfEveryLocale()
{
    QFETCH(QString, writer);
    QFETCH(QString, reader);
    QTemporaryDir dir;
    const RegionalFormat written = RegionalFormat::of(QLocale(writer));
    const QDate day(2026, 1, 2);
    QVERIFY(writeInFormat(dir.path(), day.addDays(-1), {{QTime(23, 0), 100}}, written));
    QVERIFY(writeInFormat(dir.path(), day,
                          {{QTime(9, 0), 5}, {QTime(13, 5, 9), 7}, {QTime(17, 45), 2}}, written));
    QVERIFY(writeInFormat(dir.path(), day.addDays(1), {{QTime(0, 0), 3}}, written, day.addDays(1)));

    const report::Report r = report::makeReport(
        {dir.path(), QStringLiteral("Hala"), Span::Day, day}, RegionalFormat::of(QLocale(reader)));
    QCOMPARE(r.skippedLines, 0);
    QCOMPARE(r.total, 17);
    QCOMPARE(r.bins.at(13).persons, 7);
    QCOMPARE(r.bins.at(23).persons, 3);
    QCOMPARE(r.daysWithRecords, 1);
}

void TestReport::linesThatDoNotReadAreNamed()
{
    QTemporaryDir dir;
    const QDate day(2026, 12, 8);
    QVERIFY(dayfiles::write(dir.path(), QStringLiteral("Hala"), day,
                            {QStringLiteral("09:00:00,5"), QStringLiteral("10:00:00,oops"),
                             QStringLiteral("11:00:00,6")}));
    QFile file(filenames::make(dir.path(), QStringLiteral("Hala"), day).day);
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-08,12:00:00,1"); // torn: no line end
    file.close();
    const report::Report r =
        report::makeReport({dir.path(), QStringLiteral("Hala"), Span::Day, day}, kIso);
    QCOMPARE(r.total, 11);
    QCOMPARE(r.skippedLines, 2);
    QCOMPARE(r.skippedLineNames, (QStringList{QStringLiteral("Hala_20261208.csv:4"),
                                              QStringLiteral("Hala_20261208.csv:6")}));
}

void TestReport::strayRowsAreSkipped_data()
{
    QTest::addColumn<Span>("span");
    QTest::addColumn<QDate>("date");
    // "yyyy-MM-dd|row;row": the daily file of that day and its whole rows.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("daysWithRecords");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<bool>("wider");

    QTest::newRow("a row a year later in a month's file")
        << Span::Month << QDate(2024, 3, 15)
        << QStringList{"2024-03-04|2024-03-04,09:00:00,5,5,;2025-03-05,10:00:00,12,7,;"
                       "2024-03-04,11:00:00,11,6,",
                       "2024-03-06|2024-03-06,09:00:00,4,4,"}
        << qint64(15) << 2 << QStringList{"Hala_20240304.csv:4"} << false;
    // The Sunday before a week is read only for its last period's end.
    QTest::newRow("a far later row at the end of the Sunday before a week")
        << Span::Week << QDate(2024, 3, 6)
        << QStringList{"2024-03-03|2024-03-03,23:00:00,2,2,;2099-03-03,10:00:00,9,7,",
                       "2024-03-04|2024-03-04,09:00:00,5,5,", "2024-03-05|2024-03-05,09:00:00,7,7,"}
        // Sunday 23:00 to Monday 09:00: shorter than its day's bin, no mark.
        << qint64(12) << 2 << QStringList{} << false;
    // A row years earlier would make the next period stretch over the span.
    QTest::newRow("a row years earlier")
        << Span::Day << QDate(2024, 3, 5)
        << QStringList{"2024-03-05|2024-03-05,08:00:00,3,3,;2023-03-05,08:30:00,103,100,;"
                       "2024-03-05,09:00:00,10,7,"}
        << qint64(10) << 1 << QStringList{"Hala_20240305.csv:4"} << false;
    // A record written just after midnight keeps the date of its period, and
    // the midnight row closes the day in the day's own file.
    QTest::newRow("a late record and the midnight row are no strays")
        << Span::Day << QDate(2024, 3, 5)
        << QStringList{"2024-03-05|2024-03-05,23:00:00,3,3,;2024-03-06,00:00:00,5,2,",
                       "2024-03-06|2024-03-05,23:45:00,9,4,;2024-03-06,00:15:00,10,1,"}
        << qint64(3 + 2 + 4) << 1 << QStringList{} << false;
}

// A row dated far from its file's day (a clock set wrong, a file edited) is
// left out and named, and every row after it is still read.
void TestReport::strayRowsAreSkipped()
{
    QFETCH(Span, span);
    QFETCH(QDate, date);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    for (const QString &f : std::as_const(files)) {
        const QStringList parts = f.split(u'|');
        const QDate day = QDate::fromString(parts.at(0), Qt::ISODate);
        QFile file(filenames::make(dir.path(), QStringLiteral("Hala"), day).day);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(dayfiles::bytesOf(QStringList{QStringLiteral("Hala"), dayfiles::kPolishHeader} +
                                     parts.at(1).split(u';')));
    }
    const report::Report r =
        report::makeReport({dir.path(), QStringLiteral("Hala"), span, date}, kIso);
    QTEST(r.total, "total");
    QTEST(r.daysWithRecords, "daysWithRecords");
    QTEST(r.skippedLineNames, "skipped");
    QTEST(r.hasWider, "wider");
    QCOMPARE(r.skippedLines, r.skippedLineNames.size());
}

void TestReport::bins_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("skipped");

    const QDate d(2024, 3, 5);
    const int day = int(Span::Day);
    // The 00:00 row closes the day before's last period; the next day's
    // 00:00 row closes this day's.
    QStringList fours;
    for (int h = 0; h < 24; ++h)
        fours.append(QStringLiteral("%1:00=4").arg(h, 2, 10, QChar(u'0')));
    QTest::newRow("15 minutes") << Files{QStringLiteral("|2024-03-05|") + every(15, 0, 1425, 1),
                                         QStringLiteral("|2024-03-06|00:00:00,1;00:15:00,9")}
                                << QString() << day << d << fours.join(QStringLiteral(" | "))
                                << qint64(96) << 0;
    QTest::newRow("1 second") << Files{QStringLiteral(
                                     "|2024-03-05|09:59:58,1;09:59:59,1;10:00:00,1;10:00:01,1")}
                              << QString() << day << d << QStringLiteral("09:00=3 | 10:00=1")
                              << qint64(4) << 0;
    // Two-hour records on an hourly chart: each period whole in its last
    // hour, the hour before it covered.
    QTest::newRow("two hours across hourly bins")
        << Files{QStringLiteral("|2024-03-04|22:00:00,1"),
                 QStringLiteral("|2024-03-05|00:00:00,2;02:00:00,8;04:00:00,6")}
        << QString() << day << d << QStringLiteral("00:00=0c | 01:00=8w | 02:00=0c | 03:00=6w")
        << qint64(14) << 0;
    // No file of the day before: the first period is unknown and stays in
    // its own hour; with one, the night's gap is one wider period.
    QTest::newRow("first row without the day before")
        << Files{QStringLiteral("|2024-03-05|08:15:00,30;08:30:00,2")} << QString() << day << d
        << QStringLiteral("08:00=32") << qint64(32) << 0;
    QTest::newRow("first row after the day before")
        << Files{QStringLiteral("|2024-03-04|22:00:00,1"),
                 QStringLiteral("|2024-03-05|02:15:00,30;02:30:00,2")}
        << QString() << day << d << QStringLiteral("00:00=0c | 01:00=0c | 02:00=32w") << qint64(32)
        << 0;
    QTest::newRow("no connection and photocell")
        << Files{QStringLiteral(
               "|2024-03-05|10:15:00,3;10:30:00,0,C;10:45:00,9;11:00:00,0;11:15:00,2,F;"
               "11:30:00,1,FC")}
        << QString() << day << d << QStringLiteral("10:00=12i | 11:00=3if") << qint64(15) << 0;
    // A zeroing records off the schedule; its persons and the next row's are
    // each counted once (the total falls to 0 in between).
    QTest::newRow("zeroing row") << Files{QStringLiteral(
                                        "|2024-03-05|10:00:00,3;10:07:31,4;10:15:00,2")}
                                 << QString() << day << d << QStringLiteral("09:00=3 | 10:00=6")
                                 << qint64(9) << 0;
    QTest::newRow("two locations in one folder")
        << Files{QStringLiteral("Hall A|2024-03-05|10:15:00,3"),
                 QStringLiteral("Hall B|2024-03-05|11:15:00,5"),
                 QStringLiteral("|2024-03-05|12:15:00,7")}
        << QStringLiteral("Hall B") << day << d << QStringLiteral("11:00=5") << qint64(5) << 0;
    QTest::newRow("whole day records on daily bins")
        << Files{QStringLiteral("|2024-03-04|00:00:00,1"),
                 QStringLiteral("|2024-03-05|00:00:00,40"),
                 QStringLiteral("|2024-03-06|00:00:00,50")}
        << QString() << int(Span::Week) << d << QStringLiteral("2024-03-04=40 | 2024-03-05=50")
        << qint64(90) << 0;
    // A week across two months reads both months' daily files. Daily records
    // at noon are no longer than a day: not marked.
    QTest::newRow("week across a month boundary")
        << Files{QStringLiteral("|2024-04-29|12:00:00,4"), QStringLiteral("|2024-04-30|12:00:00,5"),
                 QStringLiteral("|2024-05-01|12:00:00,6"), QStringLiteral("|2024-05-05|23:00:00,7"),
                 QStringLiteral("|2024-05-06|12:00:00,100")}
        << QString() << int(Span::Week) << QDate(2024, 5, 2)
        << QStringLiteral("2024-04-29=4 | 2024-04-30=5 | 2024-05-01=6 | 2024-05-05=7") << qint64(22)
        << 0;
}

void TestReport::bins()
{
    QFETCH(Files, files);
    QFETCH(QString, location);
    QFETCH(int, span);
    QFETCH(QDate, date);
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), files));
    const report::Report r = report::makeReport({dir.path(), location, Span(span), date}, kIso);
    QTEST(shown(r.bins), "expected");
    QTEST(r.total, "total");
    QTEST(int(r.skippedLines), "skipped");
    QCOMPARE(r.bins.size(), span == int(Span::Day) ? 24 : 7);
    bool wider = false, incomplete = false;
    for (const report::Bin &b : r.bins) {
        wider |= b.wider;
        incomplete |= b.incomplete;
    }
    QCOMPARE(r.hasWider, wider);
    QCOMPARE(r.hasIncomplete, incomplete);
}

void TestReport::clockChangeDays_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("bins");
    QTest::addColumn<QString>("expected");

    // Spring: 02:00 becomes 03:00, the day has 23 hours.
    QTest::newRow("23 hours")
        << QStringLiteral("00:30:00,1;01:00:00,1;01:30:00,1;03:00:00,1;03:30:00,1;04:00:00,1;"
                          "04:30:00,1")
        << QDate(2024, 3, 31) << 23 << QStringLiteral("00:00=2 | 01:00=2 | 03:00=2 | 04:00=1");
    // Autumn: 02:00 to 03:00 twice, the day has 25 hours. The files hold the
    // hour twice in file order.
    QTest::newRow("25 hours")
        << QStringLiteral("01:30:00,1;02:00:00,2;02:30:00,3;02:00:00,4;02:30:00,5;03:00:00,6")
        << QDate(2024, 10, 27) << 25
        << QStringLiteral("01:00=3 | 02:00 +02:00=7 | 02:00 +01:00=11");
}

void TestReport::clockChangeDays()
{
    QFETCH(QString, rows);
    QFETCH(QDate, date);
    QTemporaryDir dir;
    QVERIFY(dayfiles::write(dir.path(), QString(), date, rows.split(u';')));
    const report::Report r = report::makeReport({dir.path(), QString(), Span::Day, date}, kIso);
    QTEST(int(r.bins.size()), "bins");
    QTEST(shown(r.bins), "expected");
    QVERIFY(!r.hasWider);
    // The hours follow each other without a gap or overlap.
    for (qsizetype i = 1; i < r.bins.size(); ++i) {
        QCOMPARE(r.bins[i].start, r.bins[i - 1].end);
        QCOMPARE(r.bins[i - 1].start.secsTo(r.bins[i - 1].end), 3600);
    }
}

void TestReport::figuresAndEarlierSpan()
{
    QTemporaryDir dir;
    // Tuesday and the Tuesday before.
    QVERIFY(writeAll(dir.path(), {QStringLiteral("|2024-03-05|09:15:00,10;17:15:00,30"),
                                  QStringLiteral("|2024-02-27|09:15:00,20;12:15:00,5")}));
    const report::Report r =
        report::makeReport({dir.path(), QString(), Span::Day, QDate(2024, 3, 5)}, kIso);
    QCOMPARE(r.total, 40);
    QCOMPARE(r.earlierTotal, 25);
    QCOMPARE(r.earlierFirst, QDate(2024, 2, 27));
    QVERIFY(r.changePercent);
    QCOMPARE(*r.changePercent, 60.0);
    QCOMPARE(r.busiestBin, 17);
    QCOMPARE(r.busiestHour, 17);
    QCOMPARE(r.busiestHourPersons, 30);
    QCOMPARE(r.busiestDay, QDate(2024, 3, 5));
    QCOMPARE(r.daysWithRecords, 1);
    QCOMPARE(r.dailyAverage, 40.0);
    // Aligned hour for hour.
    QCOMPARE(r.earlier.size(), r.bins.size());
    QCOMPARE(r.earlier[9].persons, 20);
    QCOMPARE(r.earlier[12].persons, 5);
    QCOMPARE(r.earlier[9].start, QDateTime(QDate(2024, 2, 27), QTime(9, 0)));
    QCOMPARE(r.hourByWeekday[1][9], 10);
    QCOMPARE(r.hourByWeekday[1][17], 30);

    // Nothing a week earlier: no change to show, rather than a division by 0.
    const report::Report alone =
        report::makeReport({dir.path(), QString(), Span::Day, QDate(2024, 3, 19)}, kIso);
    QCOMPARE(alone.earlierTotal, 0);
    QVERIFY(!alone.changePercent);
    QVERIFY(!alone.busiestBin);
    QVERIFY(!alone.busiestHour);
    QVERIFY(!alone.busiestDay.isValid());
}

void TestReport::monthFigures()
{
    QTemporaryDir dir;
    // Two days of March with records, and February's 29th, which March has no
    // match for... it does; February's 30th does not exist, March's 31st has
    // none a month earlier.
    QVERIFY(writeAll(dir.path(), {QStringLiteral("|2024-03-04|10:15:00,10;18:15:00,30"),
                                  QStringLiteral("|2024-03-31|10:15:00,20"),
                                  QStringLiteral("|2024-02-29|10:15:00,8")}));
    const report::Report r =
        report::makeReport({dir.path(), QString(), Span::Month, QDate(2024, 3, 20)}, kIso);
    QCOMPARE(r.first, QDate(2024, 3, 1));
    QCOMPARE(r.last, QDate(2024, 3, 31));
    QCOMPARE(r.bins.size(), 31);
    QCOMPARE(r.total, 60);
    QCOMPARE(r.daysWithRecords, 2);
    QCOMPARE(r.dailyAverage, 30.0);
    QCOMPARE(r.busiestDay, QDate(2024, 3, 4));
    QCOMPARE(r.busiestDayPersons, 40);
    // 10:00 adds up over the days: 30 against 18:00's 30 goes to the first.
    QCOMPARE(r.busiestHour, 10);
    QCOMPARE(r.busiestHourPersons, 30);
    QCOMPARE(r.earlierFirst, QDate(2024, 2, 1));
    QCOMPARE(r.earlierTotal, 8);
    QCOMPARE(r.earlier.size(), 31);
    QCOMPARE(r.earlier[28].persons, 8);
    QCOMPARE(r.earlier[28].start.date(), QDate(2024, 2, 29));
    QCOMPARE(r.earlier[30].persons, 0);
    QCOMPARE(*r.changePercent, 650.0);
}

void TestReport::locations()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), {QStringLiteral("Hall A|2024-03-05|10:15:00,3"),
                                  QStringLiteral("Hala Łódź|2024-03-06|11:15:00,5"),
                                  QStringLiteral("|2024-03-05|12:15:00,7")}));
    // Not daily files: a monthly file, an event log, a name that is no date.
    for (const char *name : {"Hall A_202403.csv", "Hall A_20240305.txt", "notes_20241399.csv"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(report::locationsIn(dir.path()),
             (QStringList{QString(), QStringLiteral("Hala Łódź"), QStringLiteral("Hall A")}));
}

void TestReport::spans_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("day") << int(Span::Day) << QDate(2024, 3, 5) << QDate(2024, 3, 5)
                         << QDate(2024, 3, 5);
    QTest::newRow("week from Sunday")
        << int(Span::Week) << QDate(2024, 3, 10) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    QTest::newRow("week from Monday")
        << int(Span::Week) << QDate(2024, 3, 4) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    QTest::newRow("week across a year")
        << int(Span::Week) << QDate(2025, 1, 1) << QDate(2024, 12, 30) << QDate(2025, 1, 5);
    QTest::newRow("leap February")
        << int(Span::Month) << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
}

void TestReport::spans()
{
    QFETCH(int, span);
    QFETCH(QDate, date);
    QTEST(report::spanFirst(Span(span), date), "first");
    QTEST(report::spanLast(Span(span), date), "last");
}

void TestReport::likeForLike_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Files>("files");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("earlierTotal");
    QTest::addColumn<QDateTime>("earlierUntil"); // invalid: the span is over
    QTest::addColumn<int>("days");               // complete days with records
    QTest::addColumn<double>("average");
    QTest::addColumn<qint64>("today"); // -1: the span does not hold today
    QTest::addColumn<int>("laterBins");
    QTest::addColumn<QString>("cut");

    // A Wednesday at 14:00; the week before, with traffic after 14:00 and on
    // the Thursday; November with traffic after the 16th's 14:00.
    const QDateTime now(QDate(2026, 12, 16), QTime(14, 0));
    const Files files{QStringLiteral("|2026-12-14|10:15:00,10"),
                      QStringLiteral("|2026-12-15|10:15:00,20"),
                      QStringLiteral("|2026-12-16|09:15:00,5;13:45:00,3"),
                      QStringLiteral("|2026-12-07|10:15:00,10"),
                      QStringLiteral("|2026-12-08|10:15:00,10"),
                      QStringLiteral("|2026-12-09|09:15:00,4;13:45:00,1;15:00:00,100"),
                      QStringLiteral("|2026-12-10|10:15:00,50"),
                      QStringLiteral("|2026-11-16|09:00:00,7;15:00:00,1000"),
                      QStringLiteral("|2026-11-20|10:00:00,9")};
    QTest::newRow("today up to 14:00") << int(Span::Day) << now.date() << now << files << qint64(8)
                                       << qint64(5) << QDateTime(QDate(2026, 12, 9), QTime(14, 0))
                                       << 0 << 0.0 << qint64(8) << 10 << QStringLiteral("do 14:00");
    QTest::newRow("week on a Wednesday")
        << int(Span::Week) << now.date() << now << files << qint64(38) << qint64(25)
        << QDateTime(QDate(2026, 12, 9), QTime(14, 0)) << 2 << 15.0 << qint64(8) << 4
        << QStringLiteral("do 2026-12-16 14:00");
    QTest::newRow("month on the 16th")
        << int(Span::Month) << now.date() << now << files << qint64(213) << qint64(7)
        << QDateTime(QDate(2026, 11, 16), QTime(14, 0)) << 6 << 205.0 / 6 << qint64(8) << 15
        << QStringLiteral("do 2026-12-16 14:00");
    QTest::newRow("a day that is over")
        << int(Span::Day) << QDate(2026, 12, 9) << now << files << qint64(105) << qint64(0)
        << QDateTime() << 1 << 105.0 << qint64(-1) << 0 << QString();
    // The 31st has no match in February: the whole of February.
    QTest::newRow("31 March against February")
        << int(Span::Month) << QDate(2027, 3, 31) << QDateTime(QDate(2027, 3, 31), QTime(12, 0))
        << Files{QStringLiteral("|2027-02-28|20:00:00,6"), QStringLiteral("|2027-03-31|10:00:00,4")}
        << qint64(4) << qint64(6) << QDate(2027, 3, 1).startOfDay() << 0 << 0.0 << qint64(4) << 0
        << QStringLiteral("do 2027-03-31 12:00");
    // Midnight: today has just begun, yesterday is complete.
    QTest::newRow("week at midnight")
        << int(Span::Week) << now.date() << now.date().startOfDay() << files << qint64(30)
        << qint64(20) << QDate(2026, 12, 9).startOfDay() << 2 << 15.0 << qint64(0) << 5
        << QStringLiteral("do 2026-12-16 00:00");
}

// A span still running is compared with the same part of the earlier span;
// the average is over complete days, today apart.
void TestReport::likeForLike()
{
    QFETCH(int, span);
    QFETCH(QDate, date);
    QFETCH(QDateTime, now);
    QFETCH(Files, files);
    QFETCH(qint64, today);
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), files));
    report::ReportRequest request(dir.path(), QString(), Span(span), date);
    request.now = now;
    const report::Report r = report::makeReport(request, kIso);
    QTEST(r.total, "total");
    QTEST(r.earlierTotal, "earlierTotal");
    QTEST(r.earlierUntil, "earlierUntil");
    QTEST(r.daysWithRecords, "days");
    QTEST(r.dailyAverage, "average");
    QCOMPARE(r.todayPersons.value_or(-1), today);
    int later = 0;
    for (const report::Bin &b : r.bins)
        later += b.later ? 1 : 0;
    QTEST(later, "laterBins");
    QTEST(report::cutText(r.span, r.until, kIso), "cut");
    // The cut is said wherever the span is named.
    const QString spanFigure =
        report::figure(report::figures(r, kIso), report::FigureId::Span).text;
    if (r.running())
        QVERIFY2(spanFigure.endsWith(report::cutText(r.span, r.until, kIso)),
                 qPrintable(spanFigure));
    QCOMPARE(report::reportTitle(r, kIso).contains(QStringLiteral(", do ")), r.running());
}

void TestReport::recordAfterAStop_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("expectedStart"); // the day's bins, from the first shown
    QTest::addColumn<QString>("busiest");       // the busiest hour's name and text, or ""

    // A shop open 08:50 to 18:05, recording every 15 minutes.
    const QString shop = every(15, 8 * 60 + 50, 18 * 60 + 5, 1);
    const Files shopDays{QStringLiteral("|2026-12-14|") + shop,
                         QStringLiteral("|2026-12-15|") + shop};
    const QString opening = QStringLiteral("08:00=1 | 09:00=4 | 10:00=4");
    QTest::newRow("shop, configured period") << shopDays << QStringList() << 900 << opening << "";
    QTest::newRow("shop, the files' own rhythm") << shopDays << QStringList() << 0 << opening << "";
    // The event log's start settles it, written in any locale's stamp.
    QTest::newRow("started at 17:50")
        << Files{QStringLiteral("|2026-12-14|") + shop,
                 QStringLiteral("|2026-12-15|18:00:00,3;18:15:00,2")}
        << QStringList{QStringLiteral("2026-12-15|Sklep"),
                       QStringLiteral("2026-12-15|12/15/2026 5:50:00 PM - Start")}
        << 0 << QStringLiteral("17:00=3 | 18:00=2") << "";
    QTest::newRow("started at 08:40 in the language file's word")
        << shopDays << QStringList{QStringLiteral("2026-12-15|15.12.2026 08:40:00 - Uruchomienie")}
        << 0 << opening << "";
    // Only the day before has a log: it tells nothing about the night.
    QTest::newRow("log of the day before only")
        << shopDays << QStringList{QStringLiteral("2026-12-14|2026-12-14 08:45:00 - Start")} << 900
        << opening << "";
    // A log without a start: the monitor ran through the night, the period
    // is one long one.
    QTest::newRow("ran through the night")
        << shopDays << QStringList{QStringLiteral("2026-12-15|Sklep")} << 900
        << QStringLiteral("00:00=0c | 01:00=0c") << "";
    // A museum recording every two hours: the first record reaches back two
    // hours, not to the evening before; the busiest is named a period.
    QTest::newRow("museum")
        << Files{QStringLiteral("|2026-12-14|10:00:00,5;12:00:00,20;14:00:00,8;16:00:00,4"),
                 QStringLiteral("|2026-12-15|10:00:00,5;12:00:00,20;14:00:00,8;16:00:00,4")}
        << QStringList() << 7200
        << QStringLiteral("08:00=0c | 09:00=5w | 10:00=0c | 11:00=20w | 12:00=0c | 13:00=8w")
        << QStringLiteral("Najwięcej osób w okresie: 10:00–12:00 (20 os.)");
}

void TestReport::recordAfterAStop()
{
    QFETCH(Files, files);
    QFETCH(QStringList, logs);
    QFETCH(int, period);
    QFETCH(QString, expectedStart);
    QFETCH(QString, busiest);
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), files));
    QVERIFY(writeLogs(dir.path(), logs));
    report::ReportRequest request(dir.path(), QString(), Span::Day, QDate(2026, 12, 15));
    request.recordPeriodSeconds = period;
    request.startWords.append(QStringLiteral("Uruchomienie"));
    const report::Report r = report::makeReport(request, kIso);
    QVERIFY2(shown(r.bins).startsWith(expectedStart), qPrintable(shown(r.bins)));
    if (!busiest.isEmpty()) {
        const report::Figure f =
            report::figure(report::figures(r, kIso), report::FigureId::BusiestHour);
        QCOMPARE(f.name + QStringLiteral(": ") + f.text, busiest);
    }
    // Nothing before opening in the week either.
    if (logs.isEmpty() && period == 900) {
        request.span = Span::Week;
        QVERIFY(!report::makeReport(request, kIso).hasWider);
    }
}

// One hour without a connection is an hour of the day's bin, not the day.
void TestReport::noConnectionIsAPartOfTheBin()
{
    QTemporaryDir dir;
    QStringList rows = every(15, 8 * 60, 18 * 60, 2).split(u';');
    for (int i = 9; i <= 12; ++i) // 10:15 to 11:00
        rows[i] += QStringLiteral(",C");
    QVERIFY(writeAll(dir.path(), {QStringLiteral("|2026-12-14|") + every(15, 8 * 60, 18 * 60, 2),
                                  QStringLiteral("|2026-12-15|") + rows.join(u';')}));
    const report::Report r =
        report::makeReport({dir.path(), QString(), Span::Week, QDate(2026, 12, 15)}, kIso);
    QVERIFY(!r.bins[0].incomplete);
    QVERIFY(r.bins[1].incomplete);
    QCOMPARE(r.bins[1].noLinkSeconds, 3600);
    QVERIFY(report::binNotes(r.bins[1], kIso).contains(QStringLiteral("bez połączenia 1 h")));
    QCOMPARE(report::noLinkText(90 * 60), QStringLiteral("bez połączenia 1 h 30 min"));
    QCOMPARE(report::noLinkText(15 * 60), QStringLiteral("bez połączenia 15 min"));
}

void TestReport::yearSpan()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), {QStringLiteral("|2026-01-15|10:00:00,4"),
                                  QStringLiteral("|2026-03-01|10:00:00,6"),
                                  QStringLiteral("|2025-01-20|10:00:00,3"),
                                  QStringLiteral("|2025-12-31|10:00:00,2")}));
    const report::Report r =
        report::makeReport({dir.path(), QString(), Span::Year, QDate(2026, 6, 1)}, kIso);
    QCOMPARE(r.first, QDate(2026, 1, 1));
    QCOMPARE(r.last, QDate(2026, 12, 31));
    QCOMPARE(r.bins.size(), 12);
    QCOMPARE(shown(r.bins), QStringLiteral("2026-01=4 | 2026-03=6"));
    QCOMPARE(r.earlierFirst, QDate(2025, 1, 1));
    QCOMPARE(r.earlier[0].persons, 3);
    QCOMPARE(r.earlier[11].persons, 2);
    QCOMPARE(r.earlierTotal, 5);
    QCOMPARE(r.daysWithRecords, 2);
    QCOMPARE(report::periodText(r, r.bins[2], kIso), QStringLiteral("marzec 2026"));
}

// Any run of days, against as many days just before; one day by the hour.
void TestReport::rangeSpan()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), {QStringLiteral("|2026-03-02|10:00:00,4"),
                                  QStringLiteral("|2026-03-04|10:00:00,6"),
                                  QStringLiteral("|2026-02-27|10:00:00,3"),
                                  QStringLiteral("|2026-03-01|10:00:00,2"),
                                  QStringLiteral("|2026-02-26|10:00:00,100")}));
    report::ReportRequest request(dir.path(), QString(), Span::Range, QDate(2026, 3, 2));
    request.to = QDate(2026, 3, 4);
    const report::Report r = report::makeReport(request, kIso);
    QVERIFY(!r.hourly());
    QCOMPARE(r.bins.size(), 3);
    QCOMPARE(shown(r.bins), QStringLiteral("2026-03-02=4 | 2026-03-04=6"));
    QCOMPARE(r.earlierFirst, QDate(2026, 2, 27));
    QCOMPARE(r.earlierLast, QDate(2026, 3, 1));
    QCOMPARE(r.earlier[0].persons, 3);
    QCOMPARE(r.earlier[2].persons, 2);
    QCOMPARE(r.earlierTotal, 5);

    request.to = request.date;
    request.recordPeriodSeconds = 900; // the record a day before is no period of a day
    const report::Report one = report::makeReport(request, kIso);
    QVERIFY(one.hourly());
    QCOMPARE(one.bins.size(), 24);
    QCOMPARE(shown(one.bins), QStringLiteral("09:00=4"));
    QCOMPARE(one.earlierFirst, QDate(2026, 3, 1));
    QCOMPARE(one.earlier[9].persons, 2);
}

void TestReport::allLocationsAddUp()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.path(), {QStringLiteral("Hall A|2024-03-05|10:15:00,3"),
                                  QStringLiteral("Hall B|2024-03-05|10:30:00,5;11:00:00,1,C"),
                                  QStringLiteral("|2024-03-05|12:15:00,7"),
                                  QStringLiteral("Hall B|2024-02-27|10:30:00,4")}));
    report::ReportRequest request(dir.path(), QStringLiteral("Hall A"), Span::Day,
                                  QDate(2024, 3, 5));
    request.allLocations = true;
    const report::Report r = report::makeReport(request, kIso);
    QCOMPARE(r.locations,
             (QStringList{QString(), QStringLiteral("Hall A"), QStringLiteral("Hall B")}));
    QCOMPARE(shown(r.bins), QStringLiteral("10:00=9i | 12:00=7"));
    QCOMPARE(r.total, 16);
    QCOMPARE(r.earlierTotal, 4);
    QCOMPARE(r.locationTotals, (QList<qint64>{7, 3, 6}));
    QCOMPARE(r.locationEarlierTotals, (QList<qint64>{0, 0, 4}));
    QCOMPARE(r.locationBins.size(), 3);
    QCOMPARE(r.locationBins[2][10], 6); // Hall B's own persons beside the sum
    QStringList side;
    for (const report::Figure &f : report::figures(r, kIso))
        if (f.id == report::FigureId::LocationTotal)
            side.append(f.name + u'=' + f.text);
    QCOMPARE(side, (QStringList{QStringLiteral("Razem: bez nazwy=7 (poprzednio 0)"),
                                QStringLiteral("Razem: Hall A=3 (poprzednio 0)"),
                                QStringLiteral("Razem: Hall B=6 (poprzednio 4)")}));
    QVERIFY(report::reportTitle(r, kIso).contains(QStringLiteral("wszystkie lokalizacje")));
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
