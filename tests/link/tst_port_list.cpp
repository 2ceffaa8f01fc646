// The settings dialog's port list on a folder tree that stands for /dev, the
// port an entry or a typed text means, and the hint shown for a port that did
// not open.
#include "link/port_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using portlist::Entry;

namespace QTest
{
// Lets a failed QCOMPARE print both parts of an entry. Qt Test frees the returned text itself,
// hence the copy made by qstrdup().
template <> char *toString(const Entry &entry)
{
    return qstrdup(qPrintable(entry.shown + QStringLiteral(" = ") + entry.name));
}
} // namespace QTest

class TestPortList : public QObject
{
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void portForText_data();
    void portForText();
    void indexOf_data();
    void indexOf();
    void openFailureHint();
    void deviceFolderFromTheEnvironment_data();
    void deviceFolderFromTheEnvironment();
};

void TestPortList::entries_data()
{
    // A temporary folder stands for /dev: "name" is a device node (an empty
    // file), "link -> target" a link as udev makes it. "@" is the folder.
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("names");
    // Built-in ports are not listed as devices, even when present; they appear only through the
    // COM names that follow.
    QTest::newRow("no adapter") << QStringList{"ttyS0", "tty1"} << QStringList{} << QStringList{};
    // Natural order compares the numbers as numbers, so ttyUSB2 stands before ttyUSB10, where
    // plain text order would reverse them. The groups follow as USB, ACM, AMA and rfcomm, whatever
    // order the nodes were made in.
    QTest::newRow("groups in order, each in natural order")
        << QStringList{"ttyUSB10", "ttyUSB2", "rfcomm0", "ttyAMA0",
                       "ttyACM1",  "ttyACM0", "ttyS0",   "console"}
        << QStringList{"@/ttyUSB2", "@/ttyUSB10", "@/ttyACM0",
                       "@/ttyACM1", "@/ttyAMA0",  "@/rfcomm0"}
        << QStringList{"@/ttyUSB2", "@/ttyUSB10", "@/ttyACM0",
                       "@/ttyACM1", "@/ttyAMA0",  "@/rfcomm0"};
    // The links are sorted by their own names, not by the order of creation. What is stored is the
    // link, and the device appears only in the shown text. Each device is listed again under its
    // plain name.
    QTest::newRow("by-id links first, with the device they point to")
        << QStringList{"ttyUSB0", "ttyUSB1",
                       "serial/by-id/usb-Prolific_2303-if00-port0 -> ../../ttyUSB1",
                       "serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0 -> ../../ttyUSB0"}
        << QStringList{"@/serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0 (@/ttyUSB0)",
                       "@/serial/by-id/usb-Prolific_2303-if00-port0 (@/ttyUSB1)", "@/ttyUSB0",
                       "@/ttyUSB1"}
        << QStringList{"@/serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0",
                       "@/serial/by-id/usb-Prolific_2303-if00-port0", "@/ttyUSB0", "@/ttyUSB1"};
}

void TestPortList::entries()
{
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, names);
    QTemporaryDir dev;
    const QDir d(dev.path());
    for (const QString &node : nodes) {
        const QStringList parts = node.split(QStringLiteral(" -> "));
        // Makes the folders above the node first; without serial/by-id the link could not be
        // created.
        QVERIFY(d.mkpath(QFileInfo(d.filePath(parts.first())).path()));
        if (parts.size() == 2) {
            // The target is stored as written and resolved from the link's own folder, so
            // ../../ttyUSB1 leads from serial/by-id back to the top.
            QCOMPARE(symlink(qPrintable(parts.last()), qPrintable(d.filePath(parts.first()))), 0);
        } else {
            QFile file(d.filePath(node));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // Takes the list by value, because replaceInStrings() changes the list it is called on.
    const auto placed = [&](QStringList list) {
        return list.replaceInStrings(QStringLiteral("@"), dev.path());
    };

    QList<Entry> expected;
    for (qsizetype i = 0; i < shown.size(); ++i)
        expected.append({placed(shown).at(i), placed(names).at(i)});
    // After the adapters, always COM1 to COM40 with the device each means.
    for (int n = 1; n <= 40; ++n) {
        const QString com = QStringLiteral("COM%1").arg(n);
        // COM1 is shown with /dev/ttyS0 and COM40 with /dev/ttyS39, whether or not such a node was
        // made in the folder.
        expected.append({com + QStringLiteral(" (/dev/ttyS%1)").arg(n - 1), com});
    }
    QList<Entry> listed;
    for (const QString &name : portlist::names(dev.path()))
        listed.append(portlist::entryFor(name));
    // Compares the order too, so an adapter listed after the COM names would fail.
    QCOMPARE(listed, expected);
}

void TestPortList::portForText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("port");
    // The whole shown text is matched to its entry, and the name stored there is returned without
    // the device in brackets.
    QTest::newRow("a link's entry stores the link") << "/d/by-id/x (/d/ttyUSB0)"
                                                    << "/d/by-id/x";
    QTest::newRow("a COM entry stores COMn") << "COM3 (/dev/ttyS2)"
                                             << "COM3";
    // Text that matches no entry is taken as a port name itself, so a device missing from the list
    // can still be used.
    QTest::newRow("a typed path") << "/dev/talvik90"
                                  << "/dev/talvik90";
    QTest::newRow("typed with blanks around") << "  /dev/ttyUSB7 "
                                              << "/dev/ttyUSB7";
    QTest::newRow("a typed entry's name") << "COM3"
                                          << "COM3";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestPortList::portForText()
{
    QFETCH(QString, text);
    QFETCH(QString, port);
    const QList<Entry> list = {{"/d/by-id/x (/d/ttyUSB0)", "/d/by-id/x"},
                               {"/dev/ttyUSB0", "/dev/ttyUSB0"},
                               {"COM3 (/dev/ttyS2)", "COM3"}};
    QCOMPARE(portlist::portForText(list, text), port);
}

void TestPortList::indexOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // Case is ignored for COM names only; a path has to match letter by letter, since file names
    // on Linux differ by case.
    QTest::newRow("COMn in small letters") << "com3" << 1;
    QTest::newRow("a path as it is") << "/dev/ttyUSB0" << 0;
    QTest::newRow("a path in other letters is another device") << "/dev/TTYUSB0" << -1;
    QTest::newRow("in no list") << "/dev/talvik90" << -1;
    QTest::newRow("no port") << "" << -1;
}

void TestPortList::indexOf()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    const QList<Entry> list = {{"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM3 (/dev/ttyS2)", "COM3"}};
    QCOMPARE(portlist::indexOf(list, name), index);
    // A port in no list gets an entry of its own at the end; the others none.
    const QList<Entry> with = portlist::withEntry(list, portlist::entryFor(name));
    // For /dev/talvik90 the list grows from 2 to 3. It stays at 2 for com3, which is already in
    // it, and for the empty name, which means no port.
    QCOMPARE(with.size(), list.size() + (index < 0 && !name.isEmpty() ? 1 : 0));
}

void TestPortList::openFailureHint()
{
    QTemporaryDir dir;
    // An ordinary file stands for the device; the hint only needs one that exists and has a group.
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    struct stat st {
    };
    QCOMPARE(stat(QFile::encodeName(device).constData(), &st), 0);
    const group *owner = getgrgid(st.st_gid);
    // getgrgid() gives null when the group number has no name on this system, and the next line
    // would then read through it.
    QVERIFY(owner);
    const QString group = QString::fromLocal8Bit(owner->gr_name);

    // A refused access names the group the user must belong to.
    const QString refused = QString::fromLocal8Bit(strerror(EACCES));
    const QString hint = portlist::openFailureHint(device, refused);
    QVERIFY(hint.startsWith(refused + u'\n'));
    // The group is looked up from the file, because it depends on the account that runs the test.
    QVERIFY2(hint.contains(QStringLiteral("grupy ") + group), qPrintable(hint));
    QVERIFY(hint.contains(device));

    // Other reasons stand alone.
    const QString busy = QString::fromLocal8Bit(strerror(EBUSY));
    // The device exists here and has a group, yet a busy port gets no advice about groups.
    QCOMPARE(portlist::openFailureHint(device, busy), busy);
    const QString missing = QString::fromLocal8Bit(strerror(ENOENT));
    QCOMPARE(portlist::openFailureHint(dir.filePath(QStringLiteral("none")), missing), missing);
}

void TestPortList::deviceFolderFromTheEnvironment_data()
{
    QTest::addColumn<QString>("value"); // "@" is a folder with a by-id link
    QTest::addColumn<bool>("used");
    QTest::newRow("a folder") << "@" << true;
    QTest::newRow("no such folder") << "@/missing" << false;
    // A variable that is set but empty counts as not set.
    QTest::newRow("empty") << "" << false;
}

void TestPortList::deviceFolderFromTheEnvironment()
{
    QFETCH(QString, value);
    QFETCH(bool, used);
    QTemporaryDir dev;
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
    const QString link = dev.filePath(QStringLiteral("serial/by-id/usb-FTDI-if00-port0"));
    // The target only has to exist for the link to resolve; /dev/null is there on every Linux
    // system.
    QCOMPARE(symlink("/dev/null", qPrintable(link)), 0);
    const QByteArray before = qgetenv("TALVIK90_DEV_DIR");
    qputenv("TALVIK90_DEV_DIR", value.replace(u'@', dev.path()).toLocal8Bit());
    const QStringList listed = portlist::names();
    // The old value is put back before the checks, since a failing QCOMPARE leaves the function at
    // once and later tests would see the changed variable. A null result means the variable was
    // not set at all, so it is removed and not set to empty.
    if (before.isNull())
        qunsetenv("TALVIK90_DEV_DIR");
    else
        qputenv("TALVIK90_DEV_DIR", before);
    // value(0) gives an empty string for an empty list, where at(0) would go out of range.
    QCOMPARE(listed.value(0) == link, used);
    // A folder that cannot be used gives exactly the list for /dev.
    if (!used)
        QCOMPARE(listed, portlist::names(QStringLiteral("/dev")));
}

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_port_list.moc"
