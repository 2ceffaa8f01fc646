// The PDF of a report, written through the one export path and opened by
// poppler's own tools, as a person's PDF viewer would open it.
#include "base/regional_format.h"
#include "report/day_files.h"
#include "report/report.h"
#include "report/report_table.h"
#include "reportchart/report_file.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// poppler-utils' `tool` on `arguments`; its standard output, or null on failure.
QByteArray poppler(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// Every day of `first` to `last`: rows every hour from 08:00 to 18:00, one
// hour of the 9th without connection.
void writeDays(const QString &folder, const QDate &first, const QDate &last)
{
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        QStringList rows{QStringLiteral("08:00:00,0")};
        for (int h = 9; h <= 18; ++h)
            rows.append(QStringLiteral("%1:00:00,%2%3")
                            .arg(h, 2, 10, QChar(u'0'))
                            .arg(day.day() * 3 + h)
                            .arg(day.day() == 9 && h == 12 ? QStringLiteral(",C") : QString()));
        QVERIFY(dayfiles::write(folder, QStringLiteral("Hala"), day, rows));
    }
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void opensWithEveryDayOnItsPages_data();
    void opensWithEveryDayOnItsPages();
};

void TestReportPdf::opensWithEveryDayOnItsPages_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("fewestPages");
    QTest::newRow("week") << int(report::Span::Week) << 1;
    // 31 rows and the hour x weekday table do not fit one page: the table
    // goes on with its header again.
    QTest::newRow("month") << int(report::Span::Month) << 2;
}

void TestReportPdf::opensWithEveryDayOnItsPages()
{
    QFETCH(int, span);
    QFETCH(int, fewestPages);
    QTemporaryDir data, out;
    writeDays(data.path(), QDate(2026, 11, 1), QDate(2026, 12, 31));
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = report::makeReport(
        {data.path(), QStringLiteral("Hala"), report::Span(span), QDate(2026, 12, 9)}, format);
    const QString path = out.filePath(QStringLiteral("raport.pdf"));
    QString error;
    QVERIFY(reportchart::isReportFileKind(path));
    QVERIFY2(reportchart::writeReportFile(r, format, path, &error), qPrintable(error));

    // Rendered page by page as a viewer would.
    QVERIFY(!poppler(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), path,
                      out.filePath(QStringLiteral("page"))})
                 .isNull());
    const int pages =
        int(QDir(out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files).size());
    QVERIFY2(pages >= fewestPages, qPrintable(QString::number(pages)));

    // Every day of the span in the bins table, and on every page that holds
    // a day the table's header with it.
    QStringList pageTexts;
    for (int page = 1; page <= pages; ++page)
        pageTexts.append(QString::fromUtf8(poppler(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-layout"), path, QStringLiteral("-")})));
    const QString all = pageTexts.join(u'\n');
    QVERIFY(all.contains(report::reportTitle(r, format)));
    QVERIFY(all.contains(report::hourByWeekdayTitle()));
    QVERIFY(all.contains(QStringLiteral("bez połączenia")));
    const QString persons = report::tableTitles(r, format).value(2);
    for (QDate day = r.first; day <= r.last; day = day.addDays(1)) {
        const QString row = format.date(day) + u' ' + report::weekdayName(day.dayOfWeek());
        QVERIFY2(all.contains(row), qPrintable(row));
        for (const QString &text : pageTexts)
            if (text.contains(row))
                QVERIFY2(text.contains(persons), qPrintable(row));
    }
}

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
