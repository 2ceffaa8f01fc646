// The one export path of the window and the command: every form through it,
// and a file replaced whole or not at all.
#include "base/atomic_file.h"
#include "base/regional_format.h"
#include "report/report.h"
#include "reportchart/report_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A day of a location with a few rows, made from real daily files.
report::Report sampleReport(const QString &folder, const RegionalFormat &format)
{
    writeBytes(folder + QStringLiteral("/Hala_20261214.csv"),
               "Hala\r\nData, Godzina, Suma, Przyrost, B\xb3\xea"
               "dy\r\n2026-12-14,09:00:00,5,5,\r\n2026-12-14,10:00:00,12,7,\r\n");
    return report::makeReport(
        {folder, QStringLiteral("Hala"), report::Span::Day, QDate(2026, 12, 14)}, format);
}

} // namespace

class TestReportFile : public QObject
{
    Q_OBJECT
private slots:
    void everyFormReplacesTheOldFile_data();
    void everyFormReplacesTheOldFile();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
};

void TestReportFile::everyFormReplacesTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("begins");
    QTest::newRow("csv") << "r.csv" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("xlsx") << "r.xlsx" << QByteArray("PK\x03\x04");
    QTest::newRow("png") << "r.png" << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("svg") << "r.svg" << QByteArray("<?xml");
    QTest::newRow("html") << "r.html" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("pdf") << "r.pdf" << QByteArray("%PDF-");
    QTest::newRow("upper-case extension") << "R.CSV" << QByteArray("\xEF\xBB\xBF");
}

void TestReportFile::everyFormReplacesTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, begins);
    QTemporaryDir data, out;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(data.path(), format);
    const QString path = out.filePath(name);
    writeBytes(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);

    QVERIFY(reportchart::isReportFileKind(path));
    QString error;
    QVERIFY2(reportchart::writeReportFile(r, format, path, &error), qPrintable(error));
    QVERIFY(readAll(path).startsWith(begins));
    // The replaced file keeps its permissions; no temporary file is left.
    struct stat st {
    };
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestReportFile::failureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the writer fails half-way") << "writer";
    QTest::newRow("a folder in the file's place") << "folder";
    QTest::newRow("no such folder") << "missing";
    QTest::newRow("unknown form") << "unknown";
}

void TestReportFile::failureKeepsTheOldFile()
{
    QFETCH(QString, kind);
    QTemporaryDir data, out;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const QString old = out.filePath(QStringLiteral("raport.csv"));
    writeBytes(old, "old report");
    QString error;
    bool ok = true;
    if (kind == "writer") {
        ok = atomicfile::replaceVia(
            old,
            [](const QString &temporary, QString *why) {
                QFile f(temporary);
                if (f.open(QIODevice::WriteOnly))
                    f.write("half a rep");
                *why = QStringLiteral("disk full");
                return false;
            },
            &error);
        QCOMPARE(error, QStringLiteral("disk full"));
    } else {
        const report::Report r = sampleReport(data.path(), format);
        QString path = out.filePath(QStringLiteral("no/such/folder/raport.csv"));
        if (kind == "folder") {
            path = out.filePath(QStringLiteral("folder.csv"));
            QVERIFY(QDir(out.path()).mkdir(QStringLiteral("folder.csv")));
        } else if (kind == "unknown") {
            path = out.filePath(QStringLiteral("raport.txt"));
            QVERIFY(!reportchart::isReportFileKind(path));
        }
        ok = reportchart::writeReportFile(r, format, path, &error);
        QVERIFY(!QFileInfo(path).isFile());
    }
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(old), QByteArray("old report"));
    const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("raport.csv")});
}

QTEST_MAIN(TestReportFile)
#include "tst_report_file.moc"
