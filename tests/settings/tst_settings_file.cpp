// The settings file: where it lies, the settings loaded from it, and what a
// save leaves in it.
#include "recording/file_names.h"
#include "settings/profile_file.h"
#include "settings/settings_file.h"
#include "support/test_support.h"

#include <QtTest>

// Follows the settings from the file into a Settings value and back, with an Environment from
// TempFolder standing for the program's and the user's folders. SettingsFile picks the path: the
// file under bin when there is one, even an empty one, otherwise one in the per-user configuration
// folder. Loading replaces missing or unreadable numbers with defaults, and saving changes its own
// keys and leaves the other lines alone. The port goes its own way: savePort writes it, and a
// later save of an older Settings value does not undo it.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void nulEndsTheFileNames();
    void noFileAnywhere();
    void countersFolderBesideProgram();
    void emptyFileBesideProgramTakesTheSaves();
    void saveKeepsEveryOtherLine();
    void savePortWritesOnlyThePort();
    void failedWriteRaisesUnableToWrite();
    void utf8FileStaysUtf8();
};

void TestSettingsFile::load_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("insert");
    const QString arial = QStringLiteral("Arial");
    // Period 1 with unit 1 gives 60 seconds: unit 0 is seconds, 1 minutes, 2 hours.
    QTest::newRow("defaults") << QStringList{} << "" << 1 << 1 << 60 << arial << "" << true;
    QTest::newRow("all set") << QStringList{"COM=COM3",
                                            "Okres=15",
                                            "OkresJedn=1",
                                            "Font=Speculum",
                                            "Lokalizacja=Wejście A",
                                            "WstawLokal=0"}
                             << "COM3" << 15 << 1 << 900 << "Speculum"
                             << "Wejście A" << false;
    // A readable but negative period is raised to 0, unlike unreadable text, which gives the
    // default 1.
    QTest::newRow("negative period is 0")
        << QStringList{"Okres=-5"} << "" << 0 << 1 << 0 << arial << "" << true;
    QTest::newRow("negative unit is seconds")
        << QStringList{"Okres=5", "OkresJedn=-1"} << "" << 5 << 0 << 5 << arial << "" << true;
    // An unknown unit is kept as 7 in the loaded value, and only the conversion to seconds treats
    // it as 0; a negative one is changed to 0 already on loading.
    QTest::newRow("unit 7 acts as seconds")
        << QStringList{"Okres=5", "OkresJedn=7"} << "" << 5 << 7 << 5 << arial << "" << true;
    QTest::newRow("hours") << QStringList{"Okres=2", "OkresJedn=2"} << "" << 2 << 2 << 7200 << arial
                           << "" << true;
    QTest::newRow("letters give the default")
        << QStringList{"Okres=abc"} << "" << 1 << 1 << 60 << arial << "" << true;
    QTest::newRow("empty gives the default")
        << QStringList{"Okres="} << "" << 1 << 1 << 60 << arial << "" << true;
    QTest::newRow("hexadecimal") << QStringList{"Okres=0x0A", "OkresJedn=0"} << "" << 10 << 0 << 10
                                 << arial << "" << true;
    // 600000 hours are 2160000000 seconds, above the 32-bit limit, so the result stops at
    // 2147483647 and does not wrap to a negative number. The period itself stays as written.
    QTest::newRow("period too long for 32 bits is held")
        << QStringList{"Okres=600000", "OkresJedn=2"} << "" << 600000 << 2 << 2147483647 << arial
        << "" << true;
    QTest::newRow("insert 2 is true")
        << QStringList{"WstawLokal=2"} << "" << 1 << 1 << 60 << arial << "" << true;
    QTest::newRow("insert yes is the default")
        << QStringList{"WstawLokal=yes"} << "" << 1 << 1 << 60 << arial << "" << true;
    // For text an empty value is a valid setting; for the numbers above it means the default.
    QTest::newRow("empty font stays empty") << QStringList{"Font="} << "" << 1 << 1 << 60 << ""
                                            << "" << true;
    QTest::newRow("location loses its blanks") << QStringList{"Lokalizacja=  Wejście A  "} << ""
                                               << 1 << 1 << 60 << arial << "Wejście A" << true;
}

void TestSettingsFile::load()
{
    QFETCH(QStringList, lines);
    TempFolder f;
    f.writeSettings(lines);
    const Settings s = SettingsFile(f.environment()).load();
    // QTEST compares with the column of that name in the current row. The casts below match the
    // int columns, as the types must be the same.
    QTEST(s.port, "port");
    QTEST(int(s.period), "period");
    QTEST(int(s.periodUnit), "unit");
    QTEST(int(s.periodSeconds()), "seconds");
    QTEST(s.font, "font");
    QTEST(s.location, "location");
    QTEST(s.insertLocation, "insert");
    QCOMPARE(s.folder, f.outPath());
}

// A NUL in the location or the folder ends the value: the files go where the
// text before it names, never into a file of the folder's or the location's
// first part.
void TestSettingsFile::nulEndsTheFileNames()
{
    TempFolder f;
    const QByteArray folder = QFile::encodeName(f.path(QStringLiteral("data")));
    // The NUL is added as an array of one byte, because a plain literal would end at it when
    // appended.
    f.writeBytes(QStringLiteral("bin/talvik90.ini"),
                 "[Params]\r\nLokalizacja=Ab" + QByteArray(1, '\0') + "cd\r\nFolder=" + folder +
                     QByteArray(1, '\0') + "/sub\r\n");
    const Settings s = SettingsFile(f.environment()).load();
    QCOMPARE(s.location, QStringLiteral("Ab"));
    // The expected folder is data, neither data/sub nor the default one.
    QCOMPARE(s.folder, f.path(QStringLiteral("data")));
}

// No settings file beside the program: the per-user folders are made, the
// defaults hold, and loading writes nothing.
void TestSettingsFile::noFileAnywhere()
{
    TempFolder f;
    const SettingsFile file(f.environment());
    const Settings s = file.load();
    const QString shared = f.path(QStringLiteral("config/Quendrix/TALVIK90/2.2/"));
    const QString counters = f.path(QStringLiteral("documents/Quendrix/TALVIK90/2.2/Counters/"));
    QCOMPARE(file.path(), shared + QStringLiteral("talvik90.ini"));
    QCOMPARE(file.sharedDataFolder(), shared);
    Settings defaults;
    defaults.folder = counters;
    // The whole value is compared, so a new field is covered too; the folder is set by hand
    // because it depends on the environment.
    QCOMPARE(s, defaults);
    QVERIFY(QFileInfo(shared).isDir());
    QVERIFY(QFileInfo(counters).isDir());
    // Loading made the folders checked above but must not leave a file in them.
    QVERIFY(QDir(shared).entryList(QDir::Files).isEmpty());
}

void TestSettingsFile::countersFolderBesideProgram()
{
    TempFolder f;
    QDir().mkpath(f.path(QStringLiteral("bin/Counters")));
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), "[Params]\r\n");
    const SettingsFile file(f.environment());
    // With a Counters folder beside the program, that one is the default and nothing is created
    // under the documents folder, as the last check shows.
    QCOMPARE(file.load().folder, f.path(QStringLiteral("bin/Counters/")));
    QCOMPARE(file.defaultFolder(), f.path(QStringLiteral("bin/Counters/")));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("documents/Quendrix"))));
}

void TestSettingsFile::emptyFileBesideProgramTakesTheSaves()
{
    TempFolder f;
    // Zero bytes are enough: it is the file's presence that decides the path, not its content.
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), QByteArray());
    const SettingsFile file(f.environment());
    QCOMPARE(file.path(), f.iniPath());
    Settings s = file.load();
    // s was loaded before this call and still has an empty port. The expected text keeps COM=COM2,
    // so save must not write the port from s.
    file.savePort(QStringLiteral("COM2"));
    s.font = QStringLiteral("Speculum");
    file.save(s);
    // COM stands first because savePort wrote it first; the other keys follow in the order save
    // adds them to a file that lacks them.
    const QString expected = QStringLiteral("[Params]\r\nCOM=COM2\r\nFont=Speculum\r\nOkres=1\r\n"
                                            "OkresJedn=1\r\nLokalizacja=\r\nWstawLokal=1\r\n"
                                            "Folder=") +
                             s.folder + QStringLiteral("\r\n");
    QCOMPARE(cp1250::decode(TempFolder::readBytes(f.iniPath())), expected);
    QVERIFY(
        !QFileInfo::exists(f.path(QStringLiteral("config/Quendrix/TALVIK90/2.2/talvik90.ini"))));
}

// Comments, other sections, the letter case and blanks of keys not written
// and their line ends stay byte for byte; a written key keeps its place.
void TestSettingsFile::saveKeepsEveryOtherLine()
{
    TempFolder f;
    // The variable must name the folder with settings-before.ini and settings-after.ini, or the
    // test cannot run.
    const QString data = qEnvironmentVariable("TALVIK90_TEST_DATA");
    const QByteArray before = TempFolder::readBytes(data + QStringLiteral("/settings-before.ini"));
    QVERIFY(!before.isEmpty());
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), before);
    const SettingsFile file(f.environment());
    // Starting from the loaded value matters: save writes the fields not changed here too, and
    // they must go back as they were read.
    Settings s = file.load();
    QCOMPARE(s.location, QStringLiteral("Wejście"));
    s.period = 15;
    s.location = QStringLiteral("Wyjście Ż");
    s.folder = QStringLiteral("/srv/pomiary");
    s.font = QStringLiteral("Courier New");
    file.save(s);
    QCOMPARE(TempFolder::readBytes(f.iniPath()),
             TempFolder::readBytes(data + QStringLiteral("/settings-after.ini")));
}

void TestSettingsFile::savePortWritesOnlyThePort()
{
    TempFolder f;
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), "[Params]\r\nOkres=3\r\n");
    SettingsFile(f.environment()).savePort(QStringLiteral("/dev/ttyUSB0"));
    // The new key goes after the existing ones, and no defaults for the other settings are written
    // along with it.
    QCOMPARE(TempFolder::readBytes(f.iniPath()),
             QByteArray("[Params]\r\nOkres=3\r\nCOM=/dev/ttyUSB0\r\n"));
}

void TestSettingsFile::failedWriteRaisesUnableToWrite()
{
    TempFolder f;
    // The shared folder cannot be made below a plain file, so the save fails
    // whoever runs the test.
    f.writeBytes(QStringLiteral("blocker"), "x");
    Environment env = f.environment();
    env.configBase = f.path(QStringLiteral("blocker/config"));
    const SettingsFile file(env);
    // This stands outside the try blocks: load must not throw even where the per-user folder
    // cannot be made.
    const Settings s = file.load();
    const QString expected =
        QStringLiteral("Unable to write to ") +
        f.path(QStringLiteral("blocker/config/Quendrix/TALVIK90/2.2/talvik90.ini"));
    try {
        file.save(s);
        // Reached only if save did not throw; QFAIL then leaves the test, so savePort is not
        // tried.
        QFAIL("no error raised by save");
    } catch (const profile::WriteError &e) {
        QCOMPARE(e.text(), expected);
    }
    try {
        file.savePort(QStringLiteral("COM1"));
        QFAIL("no error raised by savePort");
    } catch (const profile::WriteError &e) {
        QCOMPARE(e.text(), expected);
    }
}

// A settings file saved by a UTF-8 editor (nano, sudoedit): its letters
// name the files as written, and a save from the dialog keeps it UTF-8.
void TestSettingsFile::utf8FileStaysUtf8()
{
    TempFolder f;
    f.writeBytes(QStringLiteral("bin/talvik90.ini"),
                 QStringLiteral("[Params]\nLokalizacja=Wejście główne\nFolder=%1\n"
                                "[Mqtt]\nHost=127.0.0.1      ; broker\n")
                     .arg(f.outPath())
                     .toUtf8());
    const SettingsFile file(f.environment());
    Settings s = file.load();
    QCOMPARE(s.location, QStringLiteral("Wejście główne"));
    // The location has to reach the day file's name with its letters intact, not as UTF-8 bytes
    // read as Windows-1250.
    QVERIFY(filenames::make(s.folder, s.location, QDate(2026, 12, 16))
                .day.contains(QStringLiteral("Wejście główne")));
    s.period = 5;
    file.save(s);
    const QByteArray after = TempFolder::readBytes(f.iniPath());
    QVERIFY2(after.contains("Lokalizacja=Wejście główne\n"), after.constData());
    // Okres was not in the file, so its new line ends in CR LF, while the replaced location line
    // checked above keeps its own LF.
    QVERIFY(after.contains("Okres=5\r\n"));
    QVERIFY(after.contains("Host=127.0.0.1      ; broker\n"));
    // Loaded again from disk: the file as saved must still be recognised as UTF-8.
    QCOMPARE(file.load().location, QStringLiteral("Wejście główne"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
