// The settings dialog's port list, and the hint shown for a port that did
// not open.
#include "settings/port_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>

// Checks the port names offered for a device folder and the text shown when opening a port fails.
// The first test builds a small imitation of /dev and fixes both the content and the order of the
// list: COM1 to COM40, then the by-id names, then USB and ACM devices. The second shows that the
// hint grows beyond the system's own message just for a refused access.
class TestPortList : public QObject
{
    Q_OBJECT
private slots:
    void entries();
    void openFailureHint();
};

void TestPortList::entries()
{
    QTemporaryDir dev;
    const QDir d(dev.path());
    QVERIFY(d.mkpath(QStringLiteral("serial/by-id")));
    // Links stand in for the device nodes.
    const auto link = [&](const QString &name) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), d.filePath(name)));
    };
    // Made with 10 before 2 on purpose: the list must sort by number, while a plain text sort
    // would put ttyUSB10 first.
    link(QStringLiteral("ttyUSB10"));
    link(QStringLiteral("ttyUSB2"));
    link(QStringLiteral("ttyACM0"));
    // This one must not be listed: the expected tail below has no ttyS0.
    link(QStringLiteral("ttyS0"));
    link(QStringLiteral("serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0"));
    link(QStringLiteral("serial/by-id/usb-Prolific_2303-if00-port0"));

    const QStringList entries = portlist::entries(dev.path());
    // 40 COM names, 2 by-id links, 2 ttyUSB and 1 ttyACM make 45.
    QCOMPARE(entries.size(), 45);
    QCOMPARE(entries.first(), QStringLiteral("COM1"));
    QCOMPARE(entries.at(39), QStringLiteral("COM40"));
    QCOMPARE(entries.mid(40),
             QStringList({d.filePath("serial/by-id/usb-FTDI_FT232R_A9XYZ-if00-port0"),
                          d.filePath("serial/by-id/usb-Prolific_2303-if00-port0"),
                          d.filePath("ttyUSB2"), d.filePath("ttyUSB10"), d.filePath("ttyACM0")}));

    QTemporaryDir empty;
    QCOMPARE(portlist::entries(empty.path()).size(), 40);
}

void TestPortList::openFailureHint()
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    struct stat st {
    };
    QCOMPARE(stat(QFile::encodeName(device).constData(), &st), 0);
    const group *owner = getgrgid(st.st_gid);
    // The test needs the file's group to have an entry in the group database, since its name is
    // looked for in the hint.
    QVERIFY(owner);
    const QString group = QString::fromLocal8Bit(owner->gr_name);

    // A refused access names the group the user must belong to.
    const QString refused = QString::fromLocal8Bit(strerror(EACCES));
    const QString hint = portlist::openFailureHint(device, refused);
    QVERIFY(hint.startsWith(refused + u'\n'));
    QVERIFY2(hint.contains(QStringLiteral("grupy ") + group), qPrintable(hint));
    QVERIFY(hint.contains(device));

    // Other reasons stand alone.
    const QString busy = QString::fromLocal8Bit(strerror(EBUSY));
    QCOMPARE(portlist::openFailureHint(device, busy), busy);
    const QString missing = QString::fromLocal8Bit(strerror(ENOENT));
    // The path does not exist, so no group could be read from it either; the reason must come back
    // unchanged.
    QCOMPARE(portlist::openFailureHint(dir.filePath(QStringLiteral("none")), missing), missing);
}

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_port_list.moc"
