// `talvik90 --report` as a user or a timer runs it: the built program on
// daily files in the configured folder, each output form, and the errors.
#include "day_files.h"
#include "support/full_disk.h"
#include "support/program_run.h"

#include <QtTest>

#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Each test sets up a ProgramRun with an output folder, settings and daily files, starts the
// program with report arguments, and then judges it by its exit code, its messages and the bytes
// it left. Folder, settings and files must be in place before the start, and standard error must
// be asked for before it too. The exit code is taken before outputs are read, so that the program
// has finished with them. The expected sums all come from the fixed counts that writeWeek spreads
// over one week.
class TestE2eReport : public QObject
{
    Q_OBJECT

private slots:
    void writesEachForm_data();
    void writesEachForm();
    void folderAndUnknownLocation();
    void runningSpanSaysSoFar();
    void speaksTheProgramsLanguage_data();
    void speaksTheProgramsLanguage();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void keepsWhatItMayNotReplace_data();
    void keepsWhatItMayNotReplace();
};

namespace
{

// A week of two locations; the configured one is "Hala".
bool writeWeek(const QString &folder)
{
    // 4 to 10 March 2024 runs from Monday to Sunday. Hala counts 3 + 4 = 7 a day, 49 in the week;
    // Wejście counts 100 a day, 700 in the week; both together make 749. The expected totals below
    // rest on these numbers.
    for (int d = 4; d <= 10; ++d) {
        if (!dayfiles::write(folder, QStringLiteral("Hala"), QDate(2024, 3, d),
                             {QStringLiteral("10:00:00,3"), QStringLiteral("10:15:00,4")}) ||
            !dayfiles::write(folder, QStringLiteral("Wejście"), QDate(2024, 3, d),
                             {QStringLiteral("11:00:00,100")}))
            return false;
    }
    return true;
}

} // namespace

// begins is matched at the start of the output and holds anywhere in it. For a CSV file holds is a
// summary line with its line ends, so that a longer number cannot match by accident.
void TestE2eReport::writesEachForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("begins");
    QTest::addColumn<QByteArray>("holds");
    // The byte order mark stands in a literal of its own: the D of "Data" is a hex digit and would
    // otherwise be read as part of the \xBF escape.
    QTest::newRow("csv, default location") << QStringLiteral("week.csv") << QStringList()
                                           << QByteArray("\xEF\xBB\xBF"
                                                         "Data,Godzina,Osoby")
                                           << QByteArray("\r\nRazem,49\r\n");
    // The option must win over the configured Hala: 7 days of 100 make 700, not 49.
    QTest::newRow("csv, other location")
        << QStringLiteral("other.csv")
        << QStringList{QStringLiteral("--location"), QStringLiteral("Wejście")}
        << QByteArray("\xEF\xBB\xBF") << QByteArray("\r\nRazem,700\r\n");
    QTest::newRow("csv, all locations")
        << QStringLiteral("all.csv") << QStringList{QStringLiteral("--all-locations")}
        << QByteArray("\xEF\xBB\xBF") << QByteArray("\r\nRazem,749\r\n");
    // Wednesday to Friday of the week: 3 days of 7, against the 3 days before.
    QTest::newRow("csv, range") << QStringLiteral("week-range.csv")
                                << QStringList{QStringLiteral("--from"),
                                               QStringLiteral("2024-03-06"), QStringLiteral("--to"),
                                               QStringLiteral("2024-03-08")}
                                << QByteArray("\xEF\xBB\xBF")
                                << QByteArray("\r\nRazem w poprzednim okresie,14\r\n");
    // An xlsx file is a ZIP archive. It opens with the signature of a local file header, and the
    // names of its entries stand uncompressed, so the sheet's path can be found in the raw bytes.
    QTest::newRow("xlsx") << QStringLiteral("week.xlsx") << QStringList()
                          << QByteArray("PK\x03\x04") << QByteArray("xl/worksheets/sheet1.xml");
    // IEND is the type of the chunk that closes a PNG, so finding it shows that the picture was
    // not cut off after its signature.
    QTest::newRow("png") << QStringLiteral("week.png") << QStringList()
                         << QByteArray("\x89PNG\r\n\x1a\n") << QByteArray("IEND");
    QTest::newRow("svg") << QStringLiteral("week.svg") << QStringList() << QByteArray("<?xml")
                         << QByteArray("<svg");
    // The chart must be drawn inside the page as SVG, not linked as a file beside it.
    QTest::newRow("html") << QStringLiteral("week.html") << QStringList()
                          << QByteArray("<!DOCTYPE html>")
                          << QByteArray("<div class=\"chart\">\n<svg");
    // A PDF closes with the %%EOF marker, so the pair covers both the start and the end of the
    // document.
    QTest::newRow("pdf") << QStringLiteral("week.pdf") << QStringList() << QByteArray("%PDF-")
                         << QByteArray("%%EOF");
}

// Runs the report once for each form. The output folder is made first because dayfiles::write only
// opens files and does not create folders.
void TestE2eReport::writesEachForm()
{
    QFETCH(QString, file);
    QFETCH(QStringList, extra);
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    QVERIFY(run.writeSettings({QStringLiteral("Lokalizacja=Hala")}));
    QVERIFY(writeWeek(run.outFolder()));
    const QString output = run.path(file);
    // Only the range row brings --from and --to, so its span is chosen here and it gets no --date.
    // The other rows report the week around Wednesday 6 March. The range from 6 to 8 March is set
    // against 3 to 5 March; the 3rd has no file, so the earlier sum is 7 + 7 = 14.
    const QStringList spanArguments =
        extra.contains(QStringLiteral("--from"))
            ? QStringList{QStringLiteral("--report"), QStringLiteral("range")}
            : QStringList{QStringLiteral("--report"), QStringLiteral("week"),
                          QStringLiteral("--date"), QStringLiteral("2024-03-06")};
    QVERIFY(run.start(spanArguments + QStringList{QStringLiteral("--output"), output} + extra));
    QCOMPARE(run.exitCode(60000), 0);
    const QByteArray bytes = ProgramRun::bytes(output);
    QFETCH(QByteArray, begins);
    QFETCH(QByteArray, holds);
    // On failure the first 40 bytes are shown, enough to tell which format came out instead.
    QVERIFY2(bytes.startsWith(begins), bytes.left(40).constData());
    QVERIFY(bytes.contains(holds));
    // The table has a row for the whole day with an empty hour cell and the day's sum, 3 + 4 = 7.
    if (file.endsWith(QStringLiteral(".html")))
        QVERIFY(bytes.contains("<td>2024-03-06</td><td></td><td class=\"n\">7</td>"));
    // Written whole through a temporary file: nothing else is left beside it.
    QCOMPARE(QDir(run.path(QString()))
                 .entryList(
                     {QStringLiteral("*week*"), QStringLiteral("*other*"), QStringLiteral("all.*")},
                     QDir::Files | QDir::Hidden),
             QStringList{file});
}

// --folder reads another folder than the configured one; a location that is
// not there exits 2 and names those that are.
void TestE2eReport::folderAndUnknownLocation()
{
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    QVERIFY(run.writeSettings({QStringLiteral("Lokalizacja=Hala")}));
    const QString other = run.path(QStringLiteral("copied"));
    QVERIFY(QDir().mkpath(other));
    // The week is written only into the other folder and the configured one stays empty, so the
    // 700 below can only have come through --folder.
    QVERIFY(writeWeek(other));
    const QString output = run.path(QStringLiteral("w.csv"));
    const QStringList week{QStringLiteral("--report"), QStringLiteral("week"),
                           QStringLiteral("--date"),   QStringLiteral("2024-03-06"),
                           QStringLiteral("--folder"), other,
                           QStringLiteral("--output"), output};
    QVERIFY(run.start(week + QStringList{QStringLiteral("--location"), QStringLiteral("Wejście")}));
    QCOMPARE(run.exitCode(60000), 0);
    QVERIFY(ProgramRun::bytes(output).contains("\r\nRazem,700\r\n"));

    run.keepStandardError();
    // The name is spelled without the accent on the s. A near match must be refused and not
    // silently taken as Wejście, and the message has to quote the names as they are spelled.
    QVERIFY(run.start(week + QStringList{QStringLiteral("--location"), QStringLiteral("Wejscie")}));
    QCOMPARE(run.exitCode(60000), 2);
    const QByteArray errors = run.standardError();
    QVERIFY2(errors.contains("locations found: \"Hala\", \"Wejście\""), errors.constData());
}

// Today is counted up to now, the same day a week before only as far; the
// output line and the file say so.
void TestE2eReport::runningSpanSaysSoFar()
{
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    QVERIFY(run.writeSettings({QStringLiteral("Lokalizacja=Hala")}));
    const QDate today = QDate::currentDate();
    // One second past midnight is chosen so that the row lies before now at practically any time
    // the test runs.
    QVERIFY(dayfiles::write(run.outFolder(), QStringLiteral("Hala"), today,
                            {QStringLiteral("00:00:01,5")}));
    // The row at 23:59:59 is the trap: if the earlier day were counted whole, it would give 103
    // and not the 3 expected below.
    QVERIFY(dayfiles::write(run.outFolder(), QStringLiteral("Hala"), today.addDays(-7),
                            {QStringLiteral("00:00:01,3"), QStringLiteral("23:59:59,100")}));
    const QString output = run.path(QStringLiteral("today.csv"));
    // Without --date the day reported is today, and without --location it is the configured Hala.
    QVERIFY(run.start(
        {QStringLiteral("--report"), QStringLiteral("day"), QStringLiteral("--output"), output}));
    QCOMPARE(run.exitCode(60000), 0);
    const QByteArray said = run.standardOutput();
    QVERIFY2(said.contains(": 5 persons so far (up to "), said.constData());
    const QByteArray bytes = ProgramRun::bytes(output);
    QVERIFY(bytes.contains("\r\nRazem w poprzednim okresie,3\r\n"));
    // From 3 to 5 persons is (5 - 3) / 3, which rounds to 66.7 percent.
    QVERIFY(bytes.contains("\r\nZmiana (%),66.7\r\n"));
    // The file carries the built-in Polish texts, since this run has no lang.dat, while the line
    // on standard output is English.
    QVERIFY(bytes.contains(", do "));
}

// Polish without a language file; English beside the English one (the
// tests run under C.UTF-8): the table, the figures and the chart.
void TestE2eReport::speaksTheProgramsLanguage_data()
{
    // Each row asks for several fragments, so that one untranslated part of the report is enough
    // to fail it.
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArrayList>("holds");
    QTest::newRow("csv, built-in texts")
        << false << QStringLiteral("w.csv")
        << QByteArrayList{"Data,Godzina,Osoby", "\r\nRazem,49", "Średnio na dzień"};
    QTest::newRow("csv, English lang.dat")
        << true << QStringLiteral("w.csv")
        << QByteArrayList{"Date,Hour,Persons", "\r\nTotal,49", "Daily average"};
    // The last fragment is a day label and no figure: "śr 6.3" is Wednesday 6 March, and the
    // English row expects "Wed 6.3" for the same day.
    QTest::newRow("html, built-in texts")
        << false << QStringLiteral("w.html")
        << QByteArrayList{"<html lang=\"pl\">", "<th>Osoby</th>", "ten okres", "śr 6.3"};
    QTest::newRow("html, English lang.dat")
        << true << QStringLiteral("w.html")
        << QByteArrayList{"<html lang=\"en\">", "<th>Persons</th>", "this span", "Wed 6.3"};
}

void TestE2eReport::speaksTheProgramsLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, file);
    QFETCH(QByteArrayList, holds);
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    QVERIFY(run.writeSettings({QStringLiteral("Lokalizacja=Hala")}));
    QVERIFY(writeWeek(run.outFolder()));
    // Must happen before the start, so that the program finds the file when it runs. QFile::copy
    // returns false when the source is not there, so a wrong TALVIK90_TEST_DATA fails here and not
    // as a puzzling mismatch of texts.
    if (english)
        QVERIFY(QFile::copy(qEnvironmentVariable("TALVIK90_TEST_DATA") +
                                QStringLiteral("/../../packaging/en/lang.dat"),
                            run.path(QStringLiteral("cwd/lang.dat"))));
    const QString output = run.path(file);
    QVERIFY(run.start({QStringLiteral("--report"), QStringLiteral("week"), QStringLiteral("--date"),
                       QStringLiteral("2024-03-06"), QStringLiteral("--output"), output}));
    QCOMPARE(run.exitCode(60000), 0);
    const QByteArray bytes = ProgramRun::bytes(output);
    for (const QByteArray &text : holds)
        QVERIFY2(bytes.contains(text), text.constData());
}

// OUT stands for a folder that is known only once the test has made its ProgramRun, and is
// replaced there. An empty folder column keeps the default settings; any other value is written as
// the Folder setting. The date to come lies two days ahead, so it is still after today if midnight
// passes before the program starts.
void TestE2eReport::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("message");
    const QString out = QStringLiteral("OUT/report.csv");
    QTest::newRow("unknown span") << QStringList{QStringLiteral("--report"),
                                                 QStringLiteral("quarter"),
                                                 QStringLiteral("--output"), out}
                                  << QString() << QByteArray("day, week, month, year or range");
    QTest::newRow("range without --to")
        << QStringList{QStringLiteral("--report"), QStringLiteral("range"),
                       QStringLiteral("--from"),   QStringLiteral("2024-03-01"),
                       QStringLiteral("--output"), out}
        << QString() << QByteArray("--from and --to go together");
    QTest::newRow("range backwards")
        << QStringList{QStringLiteral("--report"), QStringLiteral("range"),
                       QStringLiteral("--from"),   QStringLiteral("2024-03-05"),
                       QStringLiteral("--to"),     QStringLiteral("2024-03-01"),
                       QStringLiteral("--output"), out}
        << QString() << QByteArray("the first not after the last");
    // Days to come have no records: refused, not a report of zeros.
    QTest::newRow("date after today")
        << QStringList{QStringLiteral("--report"),
                       QStringLiteral("week"),
                       QStringLiteral("--date"),
                       QDate::currentDate().addDays(2).toString(Qt::ISODate),
                       QStringLiteral("--output"),
                       out}
        << QString() << QByteArray("is after today");
    // The text has the right shape, but February 2024 has 29 days, so the date itself must be
    // checked.
    QTest::newRow("bad date") << QStringList{QStringLiteral("--report"),
                                             QStringLiteral("day"),
                                             QStringLiteral("--date"),
                                             QStringLiteral("2024-02-30"),
                                             QStringLiteral("--output"),
                                             out}
                              << QString() << QByteArray("--date needs a date");
    QTest::newRow("no output") << QStringList{QStringLiteral("--report"), QStringLiteral("day")}
                               << QString() << QByteArray("--output FILE is missing");
    // The output form is chosen by the file's extension, and .doc is none of the known ones.
    QTest::newRow("unknown extension")
        << QStringList{QStringLiteral("--report"), QStringLiteral("day"),
                       QStringLiteral("--output"), QStringLiteral("OUT/report.doc")}
        << QString() << QByteArray("by its extension");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--report"), QStringLiteral("day"),
                       QStringLiteral("--colour"), QStringLiteral("--output"), out}
        << QString() << QByteArray("Unknown option");
    // The missing folder comes from the settings here and from --folder in the next row, where the
    // configured one exists. Both must give the same message.
    QTest::newRow("folder missing")
        << QStringList{QStringLiteral("--report"), QStringLiteral("day"),
                       QStringLiteral("--output"), out}
        << QStringLiteral("/nonexistent/talvik90-report") << QByteArray("cannot read the folder");
    QTest::newRow("--folder missing")
        << QStringList{QStringLiteral("--report"), QStringLiteral("day"),
                       QStringLiteral("--folder"), QStringLiteral("/nonexistent/talvik90-folder"),
                       QStringLiteral("--output"), out}
        << QString() << QByteArray("cannot read the folder");
    // The folder can be read but holds no daily files, so the list of known locations has to say
    // "none" and not end in nothing.
    QTest::newRow("unknown location in an empty folder")
        << QStringList{QStringLiteral("--report"),   QStringLiteral("day"),
                       QStringLiteral("--location"), QStringLiteral("Hal"),
                       QStringLiteral("--output"),   out}
        << QString() << QByteArray("locations found: none");
    // The folder "none" must not be created for the report either: the test ends by checking that
    // cwd is empty, and a new folder in it would fail that.
    QTest::newRow("output folder missing")
        << QStringList{QStringLiteral("--report"), QStringLiteral("day"),
                       QStringLiteral("--output"), QStringLiteral("OUT/none/report.csv")}
        << QString() << QByteArray("cannot write");
}

void TestE2eReport::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    QVERIFY(run.writeSettings(folder.isEmpty() ? QStringList()
                                               : QStringList{QStringLiteral("Folder=") + folder}));
    // Replaces the text in each argument that holds it. The match is case-sensitive, so --output
    // itself is left alone.
    arguments.replaceInStrings(QStringLiteral("OUT"), run.path(QStringLiteral("cwd")));
    run.keepStandardError();
    QVERIFY(run.start(arguments));
    // Any positive exit code will do here; what tells the cases apart is the message.
    QVERIFY(run.exitCode(60000) > 0);
    QFETCH(QByteArray, message);
    const QByteArray errors = run.standardError();
    QVERIFY2(errors.contains(message), errors.constData());
    // A refused command must leave nothing behind, neither a partial report nor a new folder.
    QVERIFY(QDir(run.path(QStringLiteral("cwd"))).isEmpty());
}

// kind picks the set-up in the test. "day" has no branch of its own there: it uses the default
// output, one of the files that writeWeek has just written.
void TestE2eReport::keepsWhatItMayNotReplace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a day's measurements") << "day" << QByteArray("never replaces");
    QTest::newRow("the monthly file") << "month" << QByteArray("never replaces");
    QTest::newRow("a full disk") << "full" << QByteArray("No space left on device");
    QTest::newRow("another user's link in a sticky folder")
        << "link" << QByteArray("is not followed");
}

// What the report may not or cannot replace stays byte for byte, the command
// says why and exits 2, and never says "written".
void TestE2eReport::keepsWhatItMayNotReplace()
{
    QFETCH(QString, kind);
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    QVERIFY(run.writeSettings({QStringLiteral("Lokalizacja=Hala")}));
    QVERIFY(writeWeek(run.outFolder()));
    // A daily file of the very week being reported, so the command would overwrite its own source.
    QString output = run.outFolder() + QStringLiteral("/Hala_20240305.csv");
    // kept is the file whose bytes must not change. It differs from output only for "link", where
    // output is the link and kept is the file it points to.
    QString kept = output;
    // Declared outside the branches because the disk must last until the final comparison reads
    // the old file from it. It is made only for "full", so the other cases need no mount.
    std::optional<FullDisk> disk;
    if (kind == QStringLiteral("month")) {
        // The content is arbitrary and only compared afterwards. The QFile goes out of scope with
        // this branch, which flushes and closes it before the bytes are read below.
        output = kept = run.outFolder() + QStringLiteral("/Hala_202403.csv");
        QFile month(output);
        QVERIFY(month.open(QIODevice::WriteOnly) && month.write("month rows\r\n") > 0);
    } else if (kind == QStringLiteral("full")) {
        disk.emplace();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->why()));
        // The old report has to be written and closed before the disk is filled, or there would be
        // no room for it. Its 5000 bytes must outlast the failed attempt to replace it.
        output = kept = disk->path(QStringLiteral("week.xlsx"));
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(5000, 'o')) == 5000);
        old.close();
        QVERIFY(disk->fill());
    } else if (kind == QStringLiteral("link")) {
        const passwd *nobody = ::getpwnam("nobody");
        // Giving a link to another user takes root, so the case is skipped for an ordinary user.
        if (::geteuid() != 0 || !nobody)
            QSKIP("needs root and a user nobody to give a link to another user");
        const QString shared = run.path(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        // Mode 01777 is that of /tmp: all may write, and the sticky bit keeps users from removing
        // each other's entries. It is set by chmod because the umask would take bits away from a
        // folder as it is created.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        kept = run.path(QStringLiteral("ours.csv"));
        QFile ours(kept);
        QVERIFY(ours.open(QIODevice::WriteOnly) && ours.write("ours\n") > 0);
        output = shared + QStringLiteral("/report.csv");
        QVERIFY(QFile::link(kept, output));
        // lchown changes the owner of the link itself. chown would follow it and give away
        // ours.csv, leaving the link with its old owner.
        QCOMPARE(::lchown(QFile::encodeName(output).constData(), nobody->pw_uid, nobody->pw_gid),
                 0);
    }
    // Taken after the whole set-up and before the start, so any later difference is the program's
    // doing.
    const QByteArray before = ProgramRun::bytes(kept);

    run.keepStandardError();
    QVERIFY(run.start({QStringLiteral("--report"), QStringLiteral("week"), QStringLiteral("--date"),
                       QStringLiteral("2024-03-06"), QStringLiteral("--output"), output}));
    QCOMPARE(run.exitCode(60000), 2);
    QFETCH(QByteArray, message);
    const QByteArray errors = run.standardError();
    QVERIFY2(errors.contains(message), errors.constData());
    QVERIFY(!run.standardOutput().contains("written"));
    QCOMPARE(ProgramRun::bytes(kept), before);
}

// The test process needs no GUI application of its own, since the charts are drawn by the program
// it starts.
QTEST_GUILESS_MAIN(TestE2eReport)
#include "tst_e2e_report.moc"
