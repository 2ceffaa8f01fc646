// The settings file: the profile rules it is read and written by, where it
// lies, and the settings loaded from it.
#include "settings/profile_file.h"
#include "support/test_support.h"

#include <QtTest>

// The tests go from the bottom up: reading one value, turning text into an integer, the monitor's
// settings built from both, and last the writes. Most compare whole files byte for byte, so line
// ends and key order are part of what they hold fixed.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void readValue_data();
    void readValue();
    void parseInteger_data();
    void parseInteger();
    void loadSettings_data();
    void loadSettings();
    void noFileAnywhere();
    void countersFolderBesideProgram();
    void emptyFileBesideProgramTakesTheSaves();
    void writeKeepsEveryOtherLine();
    void writeCreatesFileAndSection();
    void savePortSettingWritesOnlyCom();
    void failedWriteRaisesUnableToWrite();
};

void TestSettingsFile::readValue_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when the default is taken
    QTest::newRow("case of section and key") << QByteArray("[params]\r\ncom=COM2\r\n") << "COM"
                                             << "COM2";
    QTest::newRow("blanks trimmed") << QByteArray("[Params]\r\n  COM  =   COM3 \t\r\n") << "COM"
                                    << "COM3";
    // Quotes are the way to keep blanks at the ends of a value, since trimming comes before the
    // quotes are dropped. One outer pair goes, so in the next row ""x"" still has its inner pair.
    QTest::newRow("quotes dropped") << QByteArray("[Params]\nFont=\"Courier New\"\n") << "Font"
                                    << "Courier New";
    QTest::newRow("one pair only") << QByteArray("[Params]\nFont=\"\"x\"\"\n") << "Font"
                                   << "\"x\"";
    // A value may contain "=" itself, because the line is split at the first one. This row also
    // covers CR as the sole line end.
    QTest::newRow("after the first equals sign")
        << QByteArray("[Params]\rFolder=/a=b\r") << "Folder"
        << "/a=b";
    // A key that is present with nothing after it gives an empty string, not the default. The
    // default is for a missing key or section.
    QTest::newRow("empty value") << QByteArray("[Params]\r\nFont=\r\n") << "Font"
                                 << "";
    QTest::newRow("other section") << QByteArray("[Other]\r\nCOM=COM1\r\n[Params]\r\n") << "COM"
                                   << "<default>";
    QTest::newRow("missing key") << QByteArray("[Params]\r\nOkres=1\r\n") << "COM"
                                 << "<default>";
    QTest::newRow("no line end at the end") << QByteArray("[Params]\r\nCOM=COM9") << "COM"
                                            << "COM9";
    // The literal is cut after \x9c because the "c" that follows is a hex digit and would be taken
    // into the escape.
    QTest::newRow("windows-1250 text") << QByteArray("[Params]\r\nLokalizacja=Wej\x9c"
                                                     "cie\r\n")
                                       << "Lokalizacja"
                                       << "Wejście";
    // Longer values are cut without an error: of 3000 characters the first 2047 are returned.
    QTest::newRow("at most 2047 characters")
        << QByteArray("[Params]\r\nFolder=") + QByteArray(3000, 'x') + "\r\n"
        << "Folder" << QString(2047, u'x');
}

void TestSettingsFile::readValue()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    MonitorFixture f;
    f.writeBytes(QStringLiteral("x.ini"), ini);
    // The default is a text that no row has in its file, so a default that was taken cannot be
    // confused with a value that was read.
    QCOMPARE(profile::readString(f.path(QStringLiteral("x.ini")), QStringLiteral("Params"), key,
                                 QStringLiteral("<default>")),
             expected);
}

void TestSettingsFile::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "15" << true << 15;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("0x") << "0x0A" << true << 10;
    QTest::newRow("0X") << "0X1f" << true << 31;
    QTest::newRow("dollar") << "$10" << true << 16;
    // Hex digits are taken as a 32-bit pattern, so the top bit makes the number negative. The
    // decimal 2147483648, one past the largest int, is refused instead.
    QTest::newRow("eight hex digits fill 32 bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    // The whole text has to be a number. A valid beginning is not enough, so "12abc" is refused
    // rather than read as 12.
    QTest::newRow("trailing text") << "12abc" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("bare prefix") << "0x" << false << 0;
}

void TestSettingsFile::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto parsed = profile::parseInteger(text);
    // This check has to come first. On a mismatch it leaves the function, so the value below is
    // not taken from an empty optional. The 0 in the invalid rows is a filler and is not compared.
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestSettingsFile::loadSettings_data()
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
    // An empty list shows the defaults: period 1 and unit 1, which is one minute, so 60 seconds.
    QTest::newRow("defaults") << QStringList{} << "" << 1 << 1 << 60 << arial << "" << true;
    QTest::newRow("all set") << QStringList{"COM=COM3",
                                            "Okres=15",
                                            "OkresJedn=1",
                                            "Font=Speculum",
                                            "Lokalizacja=Wejście A",
                                            "WstawLokal=0"}
                             << "COM3" << 15 << 1 << 900 << "Speculum"
                             << "Wejście A" << false;
    // A negative period becomes 0 rather than the default 1, so the length in seconds is 0 too.
    QTest::newRow("negative period is 0")
        << QStringList{"Okres=-5"} << "" << 0 << 1 << 0 << arial << "" << true;
    QTest::newRow("negative unit is seconds")
        << QStringList{"Okres=5", "OkresJedn=-1"} << "" << 5 << 0 << 5 << arial << "" << true;
    // The unknown unit stays 7 in its field, and the length is worked out as for seconds: 5 and
    // not 300. A negative unit, in the row above, is changed to 0 in the field itself.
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
    // 600000 hours are 2160000000 seconds, more than an int can hold. The length stops at
    // 2147483647 instead of turning negative, while period and unit keep what was read.
    QTest::newRow("period too long for 32 bits is held")
        << QStringList{"Okres=600000", "OkresJedn=2"} << "" << 600000 << 2 << 2147483647 << arial
        << "" << true;
    // The flag is read as an integer, so 2 counts as true just like 1. In the next row "yes" is
    // not a number, and the default, true, is taken.
    QTest::newRow("insert 2 is true")
        << QStringList{"WstawLokal=2"} << "" << 1 << 1 << 60 << arial << "" << true;
    QTest::newRow("insert yes is the default")
        << QStringList{"WstawLokal=yes"} << "" << 1 << 1 << 60 << arial << "" << true;
    // Text and numbers differ when the value is empty: an empty font is kept, while an empty
    // period above falls back to its default.
    QTest::newRow("empty font stays empty") << QStringList{"Font="} << "" << 1 << 1 << 60 << ""
                                            << "" << true;
    QTest::newRow("location loses its blanks") << QStringList{"Lokalizacja=  Wejście A  "} << ""
                                               << 1 << 1 << 60 << arial << "Wejście A" << true;
}

void TestSettingsFile::loadSettings()
{
    QFETCH(QStringList, lines);
    MonitorFixture f;
    f.writeSettings(lines);
    Monitor &m = *f.monitor;
    m.LoadSettings();
    QTEST(m.FPortName, "port");
    // The casts give QTEST the same type as the int columns, whatever integer type the fields
    // have.
    QTEST(int(m.FPeriod), "period");
    QTEST(int(m.FPeriodUnit), "unit");
    QTEST(int(m.FPeriodSeconds), "seconds");
    QTEST(m.FFontName, "font");
    QTEST(m.FLocation, "location");
    QTEST(m.FInsertLocation, "insert");
    QCOMPARE(m.FFolder, f.path(QStringLiteral("out")));
}

void TestSettingsFile::noFileAnywhere()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    // With no settings file beside the program or in the shared place, loading settles on the
    // shared path and the defaults. It also makes the shared and the counters folder, but leaves
    // the settings file itself to the first save.
    m.LoadSettings();
    const QString shared = f.path(QStringLiteral("config/Quendrix/TALVIK90/2.2/"));
    const QString counters = f.path(QStringLiteral("documents/Quendrix/TALVIK90/2.2/Counters/"));
    QCOMPARE(m.GetSettingsFileName(), shared + QStringLiteral("talvik90.ini"));
    QCOMPARE(m.FFolder, counters);
    QCOMPARE(m.FFontName, QStringLiteral("Arial"));
    QVERIFY(QFileInfo(shared).isDir());
    QVERIFY(QFileInfo(counters).isDir());
    QVERIFY(QDir(shared).entryList(QDir::Files).isEmpty()); // nothing written
}

void TestSettingsFile::countersFolderBesideProgram()
{
    MonitorFixture f;
    // The folder has to exist before the load. Its presence beside the program is what makes the
    // load choose it, and the folder under documents is then not made.
    QDir().mkpath(f.path(QStringLiteral("bin/Counters")));
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), "[Params]\r\n");
    f.monitor->LoadSettings();
    QCOMPARE(f.monitor->FFolder, f.path(QStringLiteral("bin/Counters/")));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("documents/Quendrix"))));
}

void TestSettingsFile::emptyFileBesideProgramTakesTheSaves()
{
    MonitorFixture f;
    // The file's existence decides where saves go, not its content. Even with no bytes in it, it
    // is preferred to the shared place, which the last check confirms is still without a settings
    // file.
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), QByteArray());
    Monitor &m = *f.monitor;
    m.LoadSettings();
    m.FPortName = QStringLiteral("COM2");
    // The port save comes first and creates the section, so COM stands at its head. The keys from
    // SaveSettings follow, and the ones not changed here are written with their defaults.
    m.SavePortSetting();
    m.SaveSettings(QStringLiteral("Speculum"));
    const QString expected = QStringLiteral("[Params]\r\nCOM=COM2\r\nFont=Speculum\r\nOkres=1\r\n"
                                            "OkresJedn=1\r\nLokalizacja=\r\nWstawLokal=1\r\n"
                                            "Folder=") +
                             m.FFolder + QStringLiteral("\r\n");
    QCOMPARE(cp1250::decode(MonitorFixture::readBytes(f.iniPath())), expected);
    QVERIFY(
        !QFileInfo::exists(f.path(QStringLiteral("config/Quendrix/TALVIK90/2.2/talvik90.ini"))));
}

void TestSettingsFile::writeKeepsEveryOtherLine()
{
    MonitorFixture f;
    const QString data = QString::fromLocal8Bit(qgetenv("TALVIK90_TEST_DATA"));
    const QByteArray before =
        MonitorFixture::readBytes(data + QStringLiteral("/settings-before.ini"));
    // Without this guard a missing or empty data file could go unnoticed until the final
    // comparison, where the cause would be hard to see.
    QVERIFY(!before.isEmpty());
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), before);
    Monitor &m = *f.monitor;
    m.LoadSettings();
    QCOMPARE(m.FLocation, QStringLiteral("Wejście"));
    // Three fields and the font argument change, and the result is compared with a stored file
    // byte for byte. Any other line that was moved, re-encoded or given a new line end would fail
    // the test.
    m.FPeriod = 15;
    m.FLocation = QStringLiteral("Wyjście Ż");
    m.FFolder = QStringLiteral("/srv/pomiary");
    m.SaveSettings(QStringLiteral("Courier New"));
    QCOMPARE(MonitorFixture::readBytes(f.iniPath()),
             MonitorFixture::readBytes(data + QStringLiteral("/settings-after.ini")));
}

void TestSettingsFile::writeCreatesFileAndSection()
{
    MonitorFixture f;
    const QString path = f.path(QStringLiteral("new.ini"));
    // Writing to a path that does not exist makes the file, the section header and the key in one
    // call, with CR LF ends.
    profile::writeString(path, QStringLiteral("Params"), QStringLiteral("COM"),
                         QStringLiteral("COM1"));
    QCOMPARE(MonitorFixture::readBytes(path), QByteArray("[Params]\r\nCOM=COM1\r\n"));
    // A file without the section, its last line torn: the section goes at the end.
    f.writeBytes(QStringLiteral("other.ini"), "[Other]\r\nx=1");
    // The unfinished last line gets its CR LF before the header is added. Otherwise "x=1" and
    // "[Params]" would run together into one line.
    profile::writeInteger(f.path(QStringLiteral("other.ini")), QStringLiteral("Params"),
                          QStringLiteral("Okres"), 5);
    QCOMPARE(MonitorFixture::readBytes(f.path(QStringLiteral("other.ini"))),
             QByteArray("[Other]\r\nx=1\r\n[Params]\r\nOkres=5\r\n"));
}

void TestSettingsFile::savePortSettingWritesOnlyCom()
{
    MonitorFixture f;
    f.writeBytes(QStringLiteral("bin/talvik90.ini"), "[Params]\r\nOkres=3\r\n");
    Monitor &m = *f.monitor;
    m.LoadSettings();
    m.FPortName = QStringLiteral("/dev/ttyUSB0");
    m.FPeriod = 99; // not written by the port save
    // The port's key is not in the file yet, so it is added after the section's last line. Okres
    // stays 3 although the field now holds 99.
    m.SavePortSetting();
    QCOMPARE(MonitorFixture::readBytes(f.iniPath()),
             QByteArray("[Params]\r\nOkres=3\r\nCOM=/dev/ttyUSB0\r\n"));
}

void TestSettingsFile::failedWriteRaisesUnableToWrite()
{
    MonitorFixture f;
    // The shared folder cannot be made below a plain file, so the save fails
    // whoever runs the test.
    f.writeBytes(QStringLiteral("blocker"), "x");
    Environment env = f.monitor->environment();
    env.configBase = f.path(QStringLiteral("blocker/config"));
    // A second monitor is needed to use the changed paths, since env is a copy and the fixture's
    // own monitor keeps its settings. Clock, view and prompts are shared by both.
    Monitor m(f.clock, f.view, f.prompts, env, f.monitor->format());
    // The load stands outside the try block on purpose of the check: it has to get through without
    // an error even though its folder cannot be made. The error is expected from the save alone.
    m.LoadSettings();
    const QString target =
        f.path(QStringLiteral("blocker/config/Quendrix/TALVIK90/2.2/talvik90.ini"));
    try {
        m.SaveSettings(QStringLiteral("Arial"));
        // Reached when the save returns normally. Without it a save that fails silently would pass
        // the test.
        QFAIL("no error raised");
    } catch (const profile::WriteError &e) {
        QCOMPARE(e.text(), QStringLiteral("Unable to write to ") + target);
    }
    // What the caller changed before the failing write stays changed.
    QCOMPARE(m.FFontName, QStringLiteral("Arial"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
