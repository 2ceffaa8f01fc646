// The one export path of the window and the command: every form through it,
// and a file replaced whole or not at all.
#include "base/atomic_file.h"
#include "base/regional_format.h"
#include "report/report.h"
#include "reportchart/report_file.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Gives empty bytes for a file that cannot be opened, so comparing with known content also fails
// when the file has vanished.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed check returns from this helper only: the test is
// marked as failed, but its caller runs on. The file is closed on return, so later steps see all
// the bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A day of a location with a few rows, made from real daily files.
report::Report sampleReport(const QString &folder, const RegionalFormat &format)
{
    // The literal is split after \xea because a hex escape takes in every hex digit that follows,
    // and the "d" of the next part is one.
    writeBytes(folder + QStringLiteral("/Hala_20261214.csv"),
               "Hala\r\nData, Godzina, Suma, Przyrost, B\xb3\xea"
               "dy\r\n2026-12-14,09:00:00,5,5,\r\n2026-12-14,10:00:00,12,7,\r\n");
    return report::makeReport(
        {folder, QStringLiteral("Hala"), report::Span::Day, QDate(2026, 12, 14)}, format);
}

} // namespace

// The tests share a pattern: put known bytes in place, call the writer, then check its result, the
// error text, the bytes now on disk and, in most of them, that no stray file is left.
class TestReportFile : public QObject
{
    Q_OBJECT
private slots:
    void everyFormReplacesTheOldFile_data();
    void everyFormReplacesTheOldFile();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void refusesTheFolderOwnFiles_data();
    void refusesTheFolderOwnFiles();
    void linksInASharedFolder_data();
    void linksInASharedFolder();
};

void TestReportFile::everyFormReplacesTheOldFile_data()
{
    // The first bytes tell the forms apart: a CSV starts with the UTF-8 byte order mark, and an
    // XLSX is a ZIP archive. The last row shows that the extension is matched without regard to
    // case.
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
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so permissions
    // that were not carried over would show.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);

    QVERIFY(reportchart::isReportFileKind(path));
    QString error;
    QVERIFY2(reportchart::writeReportFile(r, format, path, &error), qPrintable(error));
    QVERIFY(readAll(path).startsWith(begins));
    // The replaced file keeps its permissions; no temporary file is left.
    struct stat st {
    };
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // The mask drops the file type bits from st_mode and leaves the permission, set-id and sticky
    // bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // found.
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
    // Starts as true, so the final check passes only if the call really reported failure.
    bool ok = true;
    if (kind == "writer") {
        // The replacing step is called directly here, with a writer that leaves half a file at the
        // temporary path and then returns false. The writer's own reason must reach the caller
        // unchanged.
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
        // This path serves the "missing" case, and the two branches below replace it for theirs.
        QString path = out.filePath(QStringLiteral("no/such/folder/raport.csv"));
        if (kind == "folder") {
            path = out.filePath(QStringLiteral("folder.csv"));
            QVERIFY(QDir(out.path()).mkdir(QStringLiteral("folder.csv")));
        } else if (kind == "unknown") {
            path = out.filePath(QStringLiteral("raport.txt"));
            QVERIFY(!reportchart::isReportFileKind(path));
        }
        ok = reportchart::writeReportFile(r, format, path, &error);
        // Nothing may have been created at the path. In the "folder" case the path does exist, but
        // as a directory, which isFile() does not count.
        QVERIFY(!QFileInfo(path).isFile());
    }
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(old), QByteArray("old report"));
    // Only files are listed, so the directory made for the "folder" case does not appear and one
    // expected list fits all four cases.
    const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("raport.csv")});
}

void TestReportFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("someRoom"); // room for about half the new file
    // Each form gets two rows, one with no room at all, where the first block cannot be written,
    // and one where writing can begin but not finish.
    for (const char *name : {"r.csv", "r.xlsx", "r.png", "r.svg", "r.html"}) {
        QTest::addRow("%s, full", name) << name << false;
        QTest::addRow("%s, room for a part", name) << name << true;
    }
}

// On a real full file system every form fails with the reason, and the old
// file keeps its bytes: no form is written short and put in its place.
void TestReportFile::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(bool, someRoom);
    QTemporaryDir data, scratch;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(data.path(), format);
    // How much the new file needs, written where there is room.
    QVERIFY(reportchart::writeReportFile(r, format, scratch.filePath(name)));
    // The size differs by form, so it is measured from a complete export and not fixed in the
    // data.
    const qint64 needed = QFileInfo(scratch.filePath(name)).size();

    FullDisk disk("size=1m");
    // Mounting can be impossible where the tests run, and then the test is skipped with the
    // reason.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    const QString path = disk.path(name);
    const QByteArray old(3000, 'o');
    // The old file has to be written before the disk is filled, as there would be no room for it
    // afterwards.
    writeBytes(path, old);
    // Half the needed size is rounded down to whole blocks of 4096 bytes: for 20000 bytes, 10000 /
    // 4096 gives 2, so 8192 bytes. A file under 8192 bytes gives 0, the same as the full case.
    QVERIFY(disk.fill(someRoom ? needed / 2 / 4096 * 4096 : 0));

    QString error;
    QVERIFY(!reportchart::writeReportFile(r, format, path, &error));
    // The message must contain the system's own text for ENOSPC, so a failure for some other
    // reason does not pass.
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    QCOMPARE(readAll(path), old);
    // A temporary file left behind would be listed here and would go on taking up room on the full
    // disk.
    QCOMPARE(disk.entries(), QStringList{name});
}

void TestReportFile::refusesTheFolderOwnFiles_data()
{
    QTest::addColumn<QString>("name");    // in the report's folder
    QTest::addColumn<QString>("through"); // "", "link" or "dots": how the path names it
    QTest::addColumn<bool>("refused");
    QTest::newRow("the day's file") << "Hala_20261214.csv"
                                    << "" << true;
    QTest::newRow("another location's daily file") << "Wejście_20261213.csv"
                                                   << "" << true;
    QTest::newRow("the monthly file") << "Hala_202612.csv"
                                      << "" << true;
    QTest::newRow("the event log") << "Hala_20261214.txt"
                                   << "" << true;
    QTest::newRow("the lock") << "Hala_talvik90.lock"
                              << "" << true;
    QTest::newRow("the cursor") << "Hala_mqtt-cursor"
                                << "" << true;
    QTest::newRow("a daily file through a link") << "Hala_20261214.csv"
                                                 << "link" << true;
    QTest::newRow("a daily file through '..'") << "Hala_20261214.csv"
                                               << "dots" << true;
    // This file does not exist when the export is tried, so the refusal has to come from the name
    // and not from finding a file there.
    QTest::newRow("a daily file not yet written") << "Hala_20261215.csv"
                                                  << "" << true;
    QTest::newRow("a report beside them") << "raport.csv"
                                          << "" << false;
}

// A report never replaces the files it is read from, nor their lock or the
// cursor, however the path names them; a report file beside them is fine.
void TestReportFile::refusesTheFolderOwnFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, through);
    QFETCH(bool, refused);
    QTemporaryDir data, out;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(data.path(), format);
    const QString file = data.filePath(name);
    // sampleReport has already written the day's own file, so its real content is remembered. The
    // other names get placeholder bytes below, except the one that must stay absent.
    const QByteArray before = QFileInfo::exists(file) ? readAll(file) : QByteArray("measurements");
    if (!QFileInfo::exists(file) && name != QStringLiteral("Hala_20261215.csv"))
        writeBytes(file, before);
    QString path = file;
    if (through == QStringLiteral("link")) {
        // The link has an ordinary report name and lies in another folder, so the path shows its
        // target only once it is resolved.
        path = out.filePath(QStringLiteral("week.csv"));
        QVERIFY(QFile::link(file, path));
    } else if (through == QStringLiteral("dots")) {
        // The subfolder must exist, because the system resolves "sub/.." only through a real
        // directory.
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("sub")));
        path = data.path() + QStringLiteral("/sub/../") + name;
    }

    QString error;
    const bool written = reportchart::writeReportFile(r, format, path, &error);
    QCOMPARE(written, !refused);
    if (refused) {
        // The error must name the protected file itself. In the link case the path given ends in
        // week.csv, yet Hala_20261214.csv is expected in the message.
        QVERIFY2(error.contains(name) && error.contains(QStringLiteral("never replaces")),
                 qPrintable(error));
        // If a refused call had created the absent file after all, its bytes would be compared
        // with the placeholder here and fail.
        if (QFileInfo::exists(file))
            QCOMPARE(readAll(file), before);
        else
            QVERIFY(!QFileInfo::exists(file));
    }
}

void TestReportFile::linksInASharedFolder_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<QString>("linkOwner"); // "nobody", "us" or "folder's owner"
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a sticky folder") << true << "nobody" << false;
    QTest::newRow("our own link in a sticky folder") << true << "us" << true;
    QTest::newRow("the folder owner's link in a sticky folder") << true << "folder's owner" << true;
    QTest::newRow("another user's link in a plain shared folder") << false << "nobody" << true;
}

// As the kernel's protected_symlinks rule: in a sticky world-writable folder
// (/tmp) a link of another user is not followed, so that nobody can aim
// "report.csv" at a file of ours; other links are followed as before.
void TestReportFile::linksInASharedFolder()
{
    QFETCH(bool, sticky);
    QFETCH(QString, linkOwner);
    QFETCH(bool, followed);
    // Only root can give files away, so without it the case of another user's link cannot be set
    // up.
    if (::geteuid() != 0)
        QSKIP("needs root to give a link to another user");
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody");
    QTemporaryDir data, out;
    const RegionalFormat format(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
    const report::Report r = sampleReport(data.path(), format);
    const QString ours = out.filePath(QStringLiteral("ours.csv"));
    writeBytes(ours, "our own file");
    const QString shared = out.filePath(QStringLiteral("shared"));
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("shared")));
    const QByteArray sharedName = QFile::encodeName(shared);
    // The mode is set with chmod because the one mkdir gives is cut down by the umask. The leading
    // 1 in 01777 is the sticky bit.
    QCOMPARE(::chmod(sharedName.constData(), sticky ? 01777 : 0777), 0);
    if (linkOwner == QStringLiteral("folder's owner"))
        QCOMPARE(::chown(sharedName.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QString link = shared + QStringLiteral("/report.csv");
    QVERIFY(QFile::link(ours, link));
    // The link goes to nobody in both remaining cases, which differ only in who owns the folder.
    // lchown changes the link itself, where chown would follow it and give away ours.csv.
    if (linkOwner != QStringLiteral("us"))
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid), 0);

    QString error;
    QCOMPARE(reportchart::writeReportFile(r, format, link, &error), followed);
    if (followed) {
        // Following the link means that the file it points to receives the CSV, known by its byte
        // order mark.
        QVERIFY(readAll(ours).startsWith("\xEF\xBB\xBF"));
    } else {
        QVERIFY2(error.contains(QStringLiteral("not followed")), qPrintable(error));
        QCOMPARE(readAll(ours), QByteArray("our own file"));
        // A refusal must also leave the link in place, not swap it for a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
    }
}

// The picture forms draw text, which needs a GUI application object and not just the core one.
QTEST_MAIN(TestReportFile)
#include "tst_report_file.moc"
