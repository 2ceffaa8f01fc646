// The settings dialog's rules that need no window: the location's allowed
// characters, the port list's entries and the hint of a port that failed.
#include "core/cp1250.h"
#include "settings/location_chars.h"
#include "settings/port_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added;
// a slot without one runs once.
class TestDialogRules : public QObject
{
    Q_OBJECT
private slots:
    void allowedByteValues();
    void keyFilter_data();
    void keyFilter();
    void filtered_data();
    void filtered();
    void portEntries();
    void openFailureHint();
};

// Byte values of Windows-1250 that the location may hold.
static bool allowedByte(int b)
{
    // This list is written out separately from locationchars on purpose of comparison:
    // allowedByteValues() checks the two against each other, so a change to the allowed letters
    // has to be made in both places.
    static const QList<int> polish = {0x8C, 0x8F, 0x9C, 0x9F, 0xA3, 0xA5, 0xAF, 0xB3, 0xB9,
                                      0xBF, 0xC6, 0xCA, 0xD1, 0xD3, 0xE6, 0xEA, 0xF1, 0xF3};
    // Value 8 is absent, so isAllowed() has to refuse a backspace even though passesKeyFilter()
    // lets it through.
    return b == 32 || b == 40 || b == 41 || b == 45 || (b >= 48 && b <= 57) ||
           (b >= 65 && b <= 90) || b == 95 || (b >= 97 && b <= 122) || polish.contains(b);
}

void TestDialogRules::allowedByteValues()
{
    // Every byte value, through the letter it stands for in Windows-1250.
    for (int b = 0; b < 256; ++b) {
        // For b above 127 the cast may give a negative char, but the byte keeps its bits, so
        // decode() still sees the value b.
        const QString c = cp1250::decode(QByteArray(1, char(b)));
        // A failed QCOMPARE leaves the function, so at(0) below is never reached with an empty
        // string. It also demands one character for byte values that Windows-1250 leaves
        // undefined.
        QCOMPARE(c.size(), 1);
        QVERIFY2(locationchars::isAllowed(c.at(0)) == allowedByte(b),
                 qPrintable(QStringLiteral("byte %1").arg(b)));
    }
}

void TestDialogRules::keyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");
    // Backspace has to pass, or the key filter would keep the user from deleting.
    QTest::newRow("backspace") << QStringLiteral("\b") << true;
    // Character 22 (0x16) is the text that Ctrl+V can produce as a control character.
    QTest::newRow("Ctrl+V") << QString(QChar(22)) << false;
    QTest::newRow("full stop") << "." << false;
    QTest::newRow("slash") << "/" << false;
    QTest::newRow("backslash") << "\\" << false;
    QTest::newRow("colon") << ":" << false;
    QTest::newRow("comma") << "," << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("z with dot") << "ż" << true;
    QTest::newRow("capital O acute") << "Ó" << true;
    QTest::newRow("a umlaut, in Windows-1250 but refused") << "ä" << false;
    QTest::newRow("euro sign") << "€" << false;
    QTest::newRow("outside Windows-1250") << "ж" << false;
}

void TestDialogRules::keyFilter()
{
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    // The filter judges one QChar at a time, so each row's text is a single UTF-16 unit.
    QCOMPARE(locationchars::passesKeyFilter(typed.at(0)), passes);
}

void TestDialogRules::filtered_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("all allowed") << "Hala (A-1)_Łódź"
                                 << "Hala (A-1)_Łódź";
    // The colon, backslash, slash and full stop drop out and the rest closes up in its old order,
    // with nothing put in their place.
    QTest::newRow("path characters") << "C:\\Dane/Hala.2"
                                     << "CDaneHala2";
    QTest::newRow("backspace is no letter") << "a\bb"
                                            << "ab";
    QTest::newRow("nothing allowed") << "./:*?"
                                     << "";
}

void TestDialogRules::filtered()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(locationchars::filtered(text), kept);
}

void TestDialogRules::portEntries()
{
    QTemporaryDir dev;
    const QDir d(dev.path());
    // QFile::link() creates no parent folders, so the nested one must exist before the links are
    // made.
    QVERIFY(d.mkpath(QStringLiteral("serial/by-id")));
    // Links stand in for the device nodes.
    const auto link = [&](const QString &name) {
        // QVERIFY inside the lambda returns from the lambda alone: a failed link is recorded, but
        // the test goes on.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), d.filePath(name)));
    };
    link(QStringLiteral("ttyUSB10"));
    link(QStringLiteral("ttyUSB2"));
    link(QStringLiteral("ttyACM0"));
    link(QStringLiteral("ttyS0"));
    link(QStringLiteral("serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0"));
    link(QStringLiteral("serial/by-id/usb-Prolific_2303-if00-port0"));

    const QStringList entries = portlist::entries(dev.path());
    // 40 COM names, two by-id links, two ttyUSB and one ttyACM make 45; ttyS0 is left out.
    QCOMPARE(entries.size(), 45);
    QCOMPARE(entries.first(), QStringLiteral("COM1"));
    QCOMPARE(entries.at(39), QStringLiteral("COM40"));
    // The by-id paths lead, then ttyUSB, then ttyACM. ttyUSB2 comes before ttyUSB10, which a plain
    // text sort would reverse. The links' own paths are returned, not their target.
    QCOMPARE(entries.mid(40),
             QStringList({d.filePath("serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0"),
                          d.filePath("serial/by-id/usb-Prolific_2303-if00-port0"),
                          d.filePath("ttyUSB2"), d.filePath("ttyUSB10"), d.filePath("ttyACM0")}));

    QTemporaryDir empty;
    // Without devices, the fixed COM names remain.
    QCOMPARE(portlist::entries(empty.path()).size(), 40);
}

void TestDialogRules::openFailureHint()
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(device);
    // Opening for writing creates the file, which gives stat() a real owner group to report.
    QVERIFY(file.open(QIODevice::WriteOnly));
    struct stat st {
    };
    QCOMPARE(stat(QFile::encodeName(device).constData(), &st), 0);
    const QString group = QString::fromLocal8Bit(getgrgid(st.st_gid)->gr_name);

    // strerror() may answer in the language of the locale, so the expected text is built at run
    // time instead of being written out.
    const QString refused = QString::fromLocal8Bit(strerror(EACCES));
    const QString hint = portlist::openFailureHint(device, refused);
    QVERIFY(hint.startsWith(refused + u'\n'));
    // The group is the one owning this very file, so a fixed group name in the hint would pass
    // only where it happened to match.
    QVERIFY2(hint.contains(QStringLiteral("grupy ") + group), qPrintable(hint));
    QVERIFY(hint.contains(device));

    // Other reasons stand alone.
    const QString busy = QString::fromLocal8Bit(strerror(EBUSY));
    // The device exists here, so it is the reason text, not the file's state, that decides whether
    // a hint is added.
    QCOMPARE(portlist::openFailureHint(device, busy), busy);
    const QString missing = QString::fromLocal8Bit(strerror(ENOENT));
    QCOMPARE(portlist::openFailureHint(dir.filePath(QStringLiteral("none")), missing), missing);
}

// No QGuiApplication is created, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDialogRules)
#include "tst_dialog_rules.moc"
