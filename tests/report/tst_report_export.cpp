// The report's exports read back: CSV byte for byte against golden files (C
// and Polish locale), XLSX through openpyxl, HTML escaped with its chart.
#include "day_files.h"

#include "base/regional_format.h"
#include "report/report.h"
#include "report/report_export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <string>

namespace
{

// A location that needs quoting in CSV, escaping in HTML, and must never
// run as a spreadsheet formula.
const QString kLocation = QStringLiteral("=Hala \"B\", <i>&");

// Builds the Day report for 2024-03-05 from three daily files written into the folder first. The
// files get the date pattern of the same format that makeReport receives, so both csvMatchesGolden
// rows read dates back in the pattern they were written with.
report::Report sampleReport(const QString &folder, const RegionalFormat &format)
{
    const QString h = dayfiles::kPolishHeader;
    const QString d = format.shortDateFormat();
    // This date is exactly seven days before the reported one. Its 20 persons are the earlier
    // figure the tests expect at 09:00, so the change comes out as (22 - 20) / 20 = 0.1.
    dayfiles::write(folder, kLocation, QDate(2024, 2, 27), {QStringLiteral("09:15:00,20")}, h, d);
    dayfiles::write(folder, kLocation, QDate(2024, 3, 4), {QStringLiteral("22:00:00,1")}, h, d);
    // The day totals 7 + 10 + 0 + 5 = 22. The three rows from 09:15 to 09:45 make 15 in the 09:00
    // bin, while the 7 stamped 02:00 are expected in the bin that starts at 01:00.
    dayfiles::write(folder, kLocation, QDate(2024, 3, 5),
                    {QStringLiteral("02:00:00,7"), QStringLiteral("09:15:00,10"),
                     QStringLiteral("09:30:00,0,C"), QStringLiteral("09:45:00,5,F")},
                    h, d);
    return report::makeReport({folder, kLocation, report::Span::Day, QDate(2024, 3, 5)}, format);
}

// A file that cannot be opened gives empty bytes, so a missing golden file shows up as a failed
// comparison and not as a skipped test.
QByteArray golden(const QString &name)
{
    QFile f(qEnvironmentVariable("TALVIK90_TEST_DATA") + QStringLiteral("/report/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds its report in a temporary folder of its own. The one thing that could leak
// between them is the process locale, which xlsxReadsBack changes and puts back.
class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void csvMatchesGolden_data();
    void csvMatchesGolden();
    void xlsxReadsBack_data();
    void xlsxReadsBack();
    void htmlHasTableAndChart();
};

void TestReportExport::csvMatchesGolden_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("golden");
    QTest::newRow("C locale: comma")
        << QStringLiteral("C") << QStringLiteral("yyyy-MM-dd") << QStringLiteral("day-c.csv");
    QTest::newRow("Polish: semicolon, decimal comma")
        << QStringLiteral("pl_PL") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("day-pl.csv");
}

void TestReportExport::csvMatchesGolden()
{
    QFETCH(QString, locale);
    QFETCH(QString, dateFormat);
    QFETCH(QString, golden);
    QTemporaryDir dir;
    const RegionalFormat format(dateFormat, QStringLiteral("HH:mm:ss"), QLocale(locale));
    const QByteArray bytes = report::csv(sampleReport(dir.path(), format), format);
    // With this variable set to a folder, the fresh bytes are stored there and the comparison
    // below still runs, against the folder under TALVIK90_TEST_DATA. The output file closes at the
    // end of this block, so its bytes are on disk before golden() reads, even if both are the same
    // folder.
    if (qEnvironmentVariableIsSet("TALVIK90_WRITE_GOLDEN")) {
        QFile out(qEnvironmentVariable("TALVIK90_WRITE_GOLDEN") + u'/' + golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The leading :: is needed because the fetched variable golden hides the function of that
    // name.
    QCOMPARE(bytes, ::golden(golden));
}

void TestReportExport::xlsxReadsBack_data()
{
    // The process's own locale: printf writes "22,5" under a Polish one.
    QTest::addColumn<QByteArray>("processLocale");
    QTest::newRow("pl_PL.UTF-8") << QByteArray("pl_PL.UTF-8");
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8");
}

void TestReportExport::xlsxReadsBack()
{
    QFETCH(QByteArray, processLocale);
    // Called with null, setlocale only asks for the current locale. The text it points to may be
    // overwritten by the next call, hence the copy into a string.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A null result means the locale was left as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_ALL, processLocale.constData()))
        QSKIP("locale not generated (localedef)");
    QTemporaryDir dir;
    const RegionalFormat format(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"),
                                QLocale(QString::fromLatin1(processLocale.left(5))));
    const report::Report r = sampleReport(dir.path(), format);
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QString error;
    // The result is kept and checked only after the locale is restored: a failing QVERIFY2 returns
    // at once and would leave the changed locale to the tests that follow.
    const bool written = report::writeXlsx(r, format, path, &error);
    std::setlocale(LC_ALL, before.c_str());
    QVERIFY2(written, qPrintable(error));

    // The cells as a spreadsheet program finds them, with their number
    // formats; openpyxl refuses a sheet whose numbers are not numbers.
    QProcess python;
    // Debian's interpreter, which has python3-openpyxl.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, openpyxl\n"
                                 "book = openpyxl.load_workbook(sys.argv[1])\n"
                                 "out = {}\n"
                                 "for sheet in book.worksheets:\n"
                                 "    for row in sheet.iter_rows():\n"
                                 "        for c in row:\n"
                                 "            if c.value is not None:\n"
                                 "                key = sheet.title + '!' + c.coordinate\n"
                                 "                out[key] = c.value\n"
                                 "                out[key + '#'] = c.number_format\n"
                                 "out['scale'] = [str(f.sqref) + ' ' + r.type for f in "
                                 "book['Godziny i dni'].conditional_formatting for r in f.rules]\n"
                                 "print(json.dumps(out, default=str))\n"),
                  path});
    // This is also false when the interpreter could not be started or ran for over a minute.
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject cells = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const auto cell = [&](const char *name) { return cells.value(QLatin1String(name)); };
    // The script stores each cell's number format under the cell's key with '#' added.
    const auto shape = [&](const char *name) {
        return cells.value(QLatin1String(name) + QLatin1String("#")).toString();
    };
    // Row 1 is the header and the bin of hour h is in row h + 2: 01:00 in row 3, 09:00 in row 11,
    // 23:00 in row 25.
    QCOMPARE(cell("Raport!A1").toString(), QStringLiteral("Data"));
    QCOMPARE(cell("Raport!C1").toString(), QStringLiteral("Osoby"));
    // Dates and hours are dates and times, shown by the reader's settings.
    QCOMPARE(cell("Raport!A3").toString(), QStringLiteral("2024-03-05 00:00:00"));
    QCOMPARE(shape("Raport!A3"), QStringLiteral("mm-dd-yy")); // Excel's short date
    // 01:00 holds the two-hour period, 09:00 the three rows; numbers stay numbers.
    QCOMPARE(cell("Raport!B3").toString(), QStringLiteral("01:00:00"));
    QCOMPARE(shape("Raport!B3"), QStringLiteral("hh:mm"));
    QCOMPARE(cell("Raport!C3").toDouble(), 7.0);
    QCOMPARE(cell("Raport!C11").toDouble(), 15.0);
    QCOMPARE(cell("Raport!D11").toDouble(), 20.0);
    QVERIFY(cell("Raport!E11").toString().contains(QStringLiteral("bez połączenia 15 min")));
    // The totals row under the bins.
    QCOMPARE(cell("Raport!A26").toString(), QStringLiteral("Razem"));
    QCOMPARE(cell("Raport!C26").toDouble(), 22.0);
    QCOMPARE(cell("Raport!D26").toDouble(), 20.0);
    // The figures: numbers, the average rounded for display, the change a percent.
    QCOMPARE(cell("Raport!B28").toString(), kLocation);
    QCOMPARE(cell("Raport!A30").toString(), QStringLiteral("Razem"));
    QCOMPARE(cell("Raport!B30").toDouble(), 22.0);
    QCOMPARE(cell("Raport!B31").toDouble(), 22.0);
    QCOMPARE(shape("Raport!B31"), QStringLiteral("0.0"));
    QCOMPARE(cell("Raport!B34").toDouble(), 20.0);
    // The change is stored as the fraction 0.1 and only its format turns it into a percentage,
    // shown as +10.0%. The format's three sections are for positive, negative and zero values.
    QCOMPARE(cell("Raport!B35").toDouble(), 0.1);
    QCOMPARE(shape("Raport!B35"), QStringLiteral("+0.0%;-0.0%;0.0%"));
    QCOMPARE(cell("Godziny i dni!A3").toString(), QStringLiteral("wtorek"));
    // Hour 0 is in column B, so 09:00 is in K, and Tuesday is the second day, in row 3. The whole
    // grid of 24 hours by 7 days is B2:Y8.
    QCOMPARE(cell("Godziny i dni!K3").toDouble(), 15.0);
    // Coloured by the reader's own colour scale over the hours and days.
    QCOMPARE(cell("scale").toArray().at(0).toString(), QStringLiteral("B2:Y8 colorScale"));

    // The parent folders do not exist, so the writer must return false and give a reason.
    QVERIFY(
        !report::writeXlsx(r, format, dir.filePath(QStringLiteral("no/such/folder.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportExport::htmlHasTableAndChart()
{
    QTemporaryDir dir;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(dir.path(), format);
    // The SVG is passed with its XML declaration, which has no place inside an HTML page. The
    // checks below expect it dropped and the svg element kept unchanged.
    const QString page = QString::fromUtf8(
        report::html(r, format, "<?xml version=\"1.0\"?>\n<svg width=\"10\"><rect/></svg>"));
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(
        page.contains(QStringLiteral("<div class=\"chart\">\n<svg width=\"10\"><rect/></svg>")));
    QVERIFY(!page.contains(QStringLiteral("<?xml")));
    QVERIFY(page.contains(QStringLiteral("<table class=\"bins\">")));
    QVERIFY(page.contains(QStringLiteral("<td>2024-03-05</td><td>09:00</td><td class=\"n\">15</td>"
                                         "<td class=\"n\">20</td>")));
    QVERIFY(!page.contains(QStringLiteral("<i>")));
    QVERIFY(page.contains(QStringLiteral("=Hala &quot;B&quot;, &lt;i&gt;&amp;")));
    // Matching "<tr" without the closing bracket also counts rows that carry attributes. The first
    // three terms are the bins table: its header, 24 hours and the totals.
    QCOMPARE(page.count(QStringLiteral("<tr")), 1 + 24 + 1 + 8 + 10);
    // The hour x weekday table on the heat scale: the busiest cell darkest
    // (white text), an empty one white.
    QVERIFY(page.contains(QStringLiteral("style=\"background:#1f4e8c;color:#fff\">15</td>")));
    QVERIFY(page.contains(QStringLiteral("style=\"background:#ffffff\">0</td>")));
}

QTEST_GUILESS_MAIN(TestReportExport)
#include "tst_report_export.moc"
