// The names of a day's three output files, and the letter of a further
// start's event log.
#include "recording/file_names.h"

#include <QtTest>

// Checks both directions between a day's files and their names: building the paths from folder,
// location and date, and telling from a bare name which kind of file it is. Between them lies the
// rule that picks a letter when the day's event log already exists. That rule asks a callback
// whether a name is taken, so a list of names can play the folder. The _data slots hold the cases,
// and the slots of the same name run once per row.
class TestFileNames : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void letterRule_data();
    void letterRule();
    void ownFiles_data();
    void ownFiles();
};

void TestFileNames::names_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::newRow("with location") << "/p"
                                   << "Wejście A"
                                   << "/p/Wejście A_20070514.txt"
                                   << "/p/Wejście A_20070514.csv"
                                   << "/p/Wejście A_200705.csv";
    // The folder's own '/' is not doubled: the paths equal those of the row above.
    QTest::newRow("trailing delimiter") << "/p/"
                                        << "Wejście A"
                                        << "/p/Wejście A_20070514.txt"
                                        << "/p/Wejście A_20070514.csv"
                                        << "/p/Wejście A_200705.csv";
    QTest::newRow("no location") << "/p"
                                 << ""
                                 << "/p/20070514.txt"
                                 << "/p/20070514.csv"
                                 << "/p/200705.csv";
    // A location of white space counts as none, so the '_' before the date goes too.
    QTest::newRow("blanks only") << "/p"
                                 << "  \t "
                                 << "/p/20070514.txt"
                                 << "/p/20070514.csv"
                                 << "/p/200705.csv";
    QTest::newRow("surrounding blanks trimmed") << "/p"
                                                << "  Hala 2 "
                                                << "/p/Hala 2_20070514.txt"
                                                << "/p/Hala 2_20070514.csv"
                                                << "/p/Hala 2_200705.csv";
    // The separator is added even to an empty folder, so the paths start at the root and not in
    // the current directory.
    QTest::newRow("empty folder is the delimiter") << ""
                                                   << ""
                                                   << "/20070514.txt"
                                                   << "/20070514.csv"
                                                   << "/200705.csv";
    // Only the slashes are removed. The dots stay, but without a '/' they are ordinary characters
    // of one file name and cannot lead to a parent folder.
    QTest::newRow("slash never leaves the folder") << "/p"
                                                   << "../../etc/x"
                                                   << "/p/....etcx_20070514.txt"
                                                   << "/p/....etcx_20070514.csv"
                                                   << "/p/....etcx_200705.csv";
}

void TestFileNames::names()
{
    QFETCH(QString, folder);
    QFETCH(QString, location);
    const filenames::DayFiles files = filenames::make(folder, location, QDate(2007, 5, 14));
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no QFETCH.
    QTEST(files.log, "log");
    QTEST(files.day, "day");
    QTEST(files.month, "month");
}

void TestFileNames::letterRule_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    // Ends up with 27 names: d.txt at index 0, then dA.txt to dZ.txt.
    QStringList upToZ{"d.txt"};
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        upToZ << QStringLiteral("d") + QChar(c) + QStringLiteral(".txt");
    QTest::newRow("first start") << QStringList{} << "d.txt";
    QTest::newRow("second start") << QStringList{"d.txt"} << "dA.txt";
    QTest::newRow("third start") << QStringList{"d.txt", "dA.txt"} << "dB.txt";
    // The first free letter is taken, not the one after the highest in use.
    QTest::newRow("gap is filled") << QStringList{"d.txt", "dB.txt"} << "dA.txt";
    // The first 26 names are d.txt and the letters A to Y, which leaves just Z free.
    QTest::newRow("Y exists") << upToZ.mid(0, 26) << "dZ.txt";
    // With no letter left the answer is dZ.txt again, so a caller can be given the name of a file
    // that exists.
    QTest::newRow("all up to Z exist") << upToZ << "dZ.txt";
}

void TestFileNames::letterRule()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QCOMPARE(filenames::withLetter(QStringLiteral("d.txt"),
                                   [&](const QString &name) { return existing.contains(name); }),
             expected);
}

void TestFileNames::ownFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<filenames::OwnFile>("kind");
    using filenames::OwnFile;
    QTest::newRow("daily") << "Hala_20240305.csv" << OwnFile::Day;
    QTest::newRow("daily without a location") << "20240305.csv" << OwnFile::Day;
    // A location may hold '_' itself, so the first '_' does not mark where the date starts.
    QTest::newRow("daily, location with '_'") << "Hala_B_20240305.csv" << OwnFile::Day;
    QTest::newRow("monthly") << "Hala_202403.csv" << OwnFile::Month;
    // The letter behind the date is the one the letter rule above adds to an event log.
    QTest::newRow("event log of a further start") << "Hala_20240305C.txt" << OwnFile::EventLog;
    QTest::newRow("lock") << "Hala_talvik90.lock" << OwnFile::Lock;
    QTest::newRow("lock without a location") << "talvik90.lock" << OwnFile::Lock;
    QTest::newRow("cursor") << "Hala_mqtt-cursor" << OwnFile::Cursor;
    // Eight digits are not enough, they must form a real date: February 2024 has 29 days.
    QTest::newRow("no such day") << "Hala_20240230.csv" << OwnFile::None;
    QTest::newRow("no such month") << "Hala_202413.csv" << OwnFile::None;
    QTest::newRow("a report") << "raport_Hala_tydzien_2024-03-04.csv" << OwnFile::None;
    QTest::newRow("another extension") << "Hala_20240305.xlsx" << OwnFile::None;
    // The '_' may be absent only when nothing stands before the date, as in 20240305.csv. The lock
    // name in the next row follows the same rule.
    QTest::newRow("no '_' before the date") << "Hala20240305.csv" << OwnFile::None;
    QTest::newRow("a lock of something else") << "Halatalvik90.lock" << OwnFile::None;
}

// The names the monitor gives its files, whatever the location, and no other.
void TestFileNames::ownFiles()
{
    QFETCH(QString, name);
    QTEST(filenames::ownFileKind(name), "kind");
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_file_names.moc"
