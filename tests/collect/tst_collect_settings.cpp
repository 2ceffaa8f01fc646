#include "collect/collect_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace collect;

class TestCollectSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &text, QFile::Permissions permissions)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) < 0)
            return {};
        f.close();
        QFile::setPermissions(path, permissions);
        return path;
    }

private slots:
    void fileOverDefaults()
    {
        QStringList errors;
        const CollectSettings s = loadSettings(
            write("a.ini",
                  "[Broker]\nPort=8883\nShareGroup=collect\n[Batch]\nSize=0\n[Alarms]\n"
                  "LinkDownMinutes=9\n[OpeningHours]\nbldA-door1=mon-fri 08:00-18:00\n"
                  "bldA-door2=always\n[Sites]\ndoor7=bldC\n",
                  QFile::ReadOwner | QFile::WriteOwner),
            &errors);
        QCOMPARE(s.brokerPort, 8883);
        QCOMPARE(s.shareGroup, QStringLiteral("collect"));
        QCOMPARE(s.batchSize, 1000); // 0 refused, the default kept
        QCOMPARE(s.thresholds.linkDownMinutes, 9);
        QCOMPARE(s.thresholds.offlinePeriods, 3);
        QVERIFY(s.openingHours.contains(QStringLiteral("bldA-door1")));
        QCOMPARE(errors.size(), 2); // Size and the hours of bldA-door2
        QCOMPARE(siteOf(s, QStringLiteral("door7")), QStringLiteral("bldC"));
        QCOMPARE(siteOf(s, QStringLiteral("bldA-door1")), QStringLiteral("bldA"));
        QCOMPARE(siteOf(s, QStringLiteral("plain")), QStringLiteral("plain"));
        QCOMPARE(siteOf(s, QStringLiteral("-odd")), QStringLiteral("-odd"));

        loadSettings(m_dir.filePath("missing.ini"), &errors);
        QCOMPARE(errors.size(), 3);
    }

    void passwordFile_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << true;
        QTest::newRow("group may read") << int(QFile::ReadOwner | QFile::ReadGroup) << false;
        QTest::newRow("others may read") << int(QFile::ReadOwner | QFile::ReadOther) << false;
    }
    void passwordFile()
    {
        QFETCH(int, permissions);
        QFETCH(bool, accepted);
        CollectSettings s;
        s.user = QStringLiteral("collector");
        s.passwordFile =
            write("password", "s3cret:x\r\nsecond line\n", QFile::Permissions(permissions));
        QString error;
        const auto credentials = readCredentials(s, &error);
        QCOMPARE(credentials.has_value(), accepted);
        if (accepted) {
            QCOMPARE(credentials->user, QStringLiteral("collector"));
            QCOMPARE(credentials->password, QByteArray("s3cret:x"));
        } else {
            QVERIFY2(error.contains(QStringLiteral("chmod 600")), qPrintable(error));
            QVERIFY(!error.contains(QStringLiteral("s3cret")));
        }
    }
};

QTEST_GUILESS_MAIN(TestCollectSettings)
#include "tst_collect_settings.moc"
