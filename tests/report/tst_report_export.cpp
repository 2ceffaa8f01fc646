// The report's exports read back: CSV byte for byte against golden files (C
// and Polish locale), XLSX through openpyxl, HTML escaped with its chart.
#include "day_files.h"

#include "base/regional_format.h"
#include "report/report.h"
#include "report/report_export.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A location that needs quoting in CSV, escaping in HTML, and must never
// run as a spreadsheet formula.
const QString kLocation = QStringLiteral("=Hala \"B\", <i>&");

report::Report sampleReport(const QString &folder, const RegionalFormat &format)
{
    const QString h = dayfiles::kPolishHeader;
    const QString d = format.shortDateFormat();
    dayfiles::write(folder, kLocation, QDate(2024, 2, 27), {QStringLiteral("09:15:00,20")}, h, d);
    dayfiles::write(folder, kLocation, QDate(2024, 3, 4), {QStringLiteral("22:00:00,1")}, h, d);
    dayfiles::write(folder, kLocation, QDate(2024, 3, 5),
                    {QStringLiteral("02:00:00,7"), QStringLiteral("09:15:00,10"),
                     QStringLiteral("09:30:00,0,C"), QStringLiteral("09:45:00,5,F")},
                    h, d);
    return report::makeReport({folder, kLocation, report::Span::Day, QDate(2024, 3, 5)}, format);
}

QByteArray golden(const QString &name)
{
    QFile f(qEnvironmentVariable("TALVIK90_TEST_DATA") + QStringLiteral("/report/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void csvMatchesGolden_data();
    void csvMatchesGolden();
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
    if (qEnvironmentVariableIsSet("TALVIK90_WRITE_GOLDEN")) {
        QFile out(qEnvironmentVariable("TALVIK90_WRITE_GOLDEN") + u'/' + golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QCOMPARE(bytes, ::golden(golden));
}

void TestReportExport::xlsxReadsBack()
{
    QTemporaryDir dir;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(dir.path(), format);
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QString error;
    QVERIFY2(report::writeXlsx(r, format, path, &error), qPrintable(error));

    // The cells as a spreadsheet program finds them.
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
                                 "                out[sheet.title + '!' + c.coordinate] = c.value\n"
                                 "print(json.dumps(out))\n"),
                  path});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject cells = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QCOMPARE(cells.value(QStringLiteral("Report!A1")).toString(), QStringLiteral("Date"));
    QCOMPARE(cells.value(QStringLiteral("Report!C1")).toString(), QStringLiteral("Persons"));
    // 01:00 holds the two-hour period, 09:00 the three rows; numbers stay numbers.
    QCOMPARE(cells.value(QStringLiteral("Report!B3")).toString(), QStringLiteral("01:00"));
    QCOMPARE(cells.value(QStringLiteral("Report!C3")).toDouble(), 7.0);
    QCOMPARE(cells.value(QStringLiteral("Report!C11")).toDouble(), 15.0);
    QCOMPARE(cells.value(QStringLiteral("Report!D11")).toDouble(), 20.0);
    QVERIFY(cells.value(QStringLiteral("Report!E11"))
                .toString()
                .contains(QStringLiteral("incomplete")));
    QCOMPARE(cells.value(QStringLiteral("Report!B27")).toString(), kLocation);
    QCOMPARE(cells.value(QStringLiteral("Report!A29")).toString(), QStringLiteral("Total"));
    QCOMPARE(cells.value(QStringLiteral("Report!B29")).toDouble(), 22.0);
    QCOMPARE(cells.value(QStringLiteral("Hour x weekday!A3")).toString(),
             QStringLiteral("Tuesday"));
    QCOMPARE(cells.value(QStringLiteral("Hour x weekday!K3")).toDouble(), 15.0);

    QVERIFY(
        !report::writeXlsx(r, format, dir.filePath(QStringLiteral("no/such/folder.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportExport::htmlHasTableAndChart()
{
    QTemporaryDir dir;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(dir.path(), format);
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
    QCOMPARE(page.count(QStringLiteral("<tr")), 1 + 24 + 8 + 12);
}

QTEST_GUILESS_MAIN(TestReportExport)
#include "tst_report_export.moc"
