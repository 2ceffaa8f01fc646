/*
 * Feeds real files in a temporary folder to loadSettings and readCredentials, since encoding,
 * comments and file permissions matter as much as the values. write() puts a file there with a
 * given mode and returns its path, which the tests hand on. loadSettings returns usable settings
 * even when parts of the file are refused, and reports each problem through the error list. siteOf
 * then works on the loaded settings to place a counter at a site.
 */
#include "collect/collect_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace collect;

class TestCollectSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns an empty path when the file cannot be opened or written. The file is closed before
    // its mode is set, so the text is already flushed by then.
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
        // A refused value costs only its own key: Port and ShareGroup from the same file are still
        // taken.
        QCOMPARE(s.batchSize, 5000); // 0 refused, the default kept
        QCOMPARE(s.thresholds.linkDownMinutes, 9);
        // This key is not in the file, so its default stands although its neighbour in [Alarms]
        // was changed.
        QCOMPARE(s.thresholds.offlinePeriods, 3);
        QVERIFY(s.openingHours.contains(QStringLiteral("bldA-door1")));
        QCOMPARE(errors.size(), 2); // Size and the hours of bldA-door2
        // An entry under [Sites] wins. Without one, the part before the dash is the site, so
        // bldA-door1 gives bldA. An id without a dash is its own site, and so is "-odd", where the
        // part before the dash would be empty.
        QCOMPARE(siteOf(s, QStringLiteral("door7")), QStringLiteral("bldC"));
        QCOMPARE(siteOf(s, QStringLiteral("bldA-door1")), QStringLiteral("bldA"));
        QCOMPARE(siteOf(s, QStringLiteral("plain")), QStringLiteral("plain"));
        QCOMPARE(siteOf(s, QStringLiteral("-odd")), QStringLiteral("-odd"));

        loadSettings(m_dir.filePath("missing.ini"), &errors);
        // Errors are appended to the caller's list, not replaced: the two from a.ini plus one for
        // the missing file make three.
        QCOMPARE(errors.size(), 3);
    }

    // The example of the documentation, copied with its comments, and values
    // that hold ";" and ",": read as written, by the monitor's INI rule.
    void documentedExample()
    {
        QStringList errors;
        // In this text each ";" that starts a comment has blanks before it, while the one inside
        // the hours of bldA-door1 follows the time directly and belongs to the value. Keep that
        // spacing when editing the sample, or the test checks something else.
        const CollectSettings s = loadSettings(
            write("doc.ini",
                  "[Broker]\n"
                  "Host=central.example.org\n"
                  "Port=8883\n"
                  "ClientId=talvik90-collect      ; fixed: the broker keeps this session's "
                  "messages\n"
                  "Prefix=talvik90\n"
                  "ShareGroup=                    ; a name: collectors of that group split the "
                  "load\n"
                  "User=collector\n"
                  "PasswordFile=/etc/talvik90/collect.password   ; first line; chmod 600, else "
                  "refused\n"
                  "[Database]\n"
                  "Connection=host=/a,/b dbname=talvik90     ; libpq\n"
                  "[Alarms]\n"
                  "Enabled=true                   ; on one collector only\n"
                  "[OpeningHours]\n"
                  "bldA-door1=mon-fri 08:00-18:00; sat 09:00-13:00\n"
                  "door2=fri,sat 09:00-13:00\n"
                  "[Sites]\n"
                  "door7=Budynek główny           ; UTF-8, as an editor saves it\n",
                  QFile::ReadOwner | QFile::WriteOwner),
            &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(s.brokerHost, QStringLiteral("central.example.org"));
        QCOMPARE(s.clientId, QStringLiteral("talvik90-collect"));
        // Nothing but blanks stands before the comment, so the value must be empty and not the
        // comment's text.
        QCOMPARE(s.shareGroup, QString());
        QCOMPARE(s.passwordFile, QStringLiteral("/etc/talvik90/collect.password"));
        // The value holds further "=" signs and a comma: only the first "=" ends the key, and the
        // comma must not split the value into a list, as QSettings does with an unquoted one.
        QCOMPARE(s.database, QStringLiteral("host=/a,/b dbname=talvik90"));
        QVERIFY(s.alarms);
        // Saturday is open too: the part after ";" was kept.
        const OpeningHours door1 = s.openingHours.value(QStringLiteral("bldA-door1"));
        QVERIFY(door1.isOpen(QDateTime(QDate(2026, 12, 19), QTime(10, 0)))); // a Saturday
        // The 20th is a Sunday, which neither mon-fri nor sat covers, so the same hour is closed.
        QVERIFY(!door1.isOpen(QDateTime(QDate(2026, 12, 20), QTime(10, 0))));
        // The 18th is a Friday, the first day in "fri,sat"; a value cut at the comma would lose
        // its hours.
        QVERIFY(s.openingHours.value(QStringLiteral("door2"))
                    .isOpen(QDateTime(QDate(2026, 12, 18), QTime(10, 0))));
        QCOMPARE(siteOf(s, QStringLiteral("door7")), QStringLiteral("Budynek główny"));

        // The same site in Windows-1250.
        const CollectSettings w =
            loadSettings(write("w.ini", "[Sites]\r\ndoor7=Budynek g\xb3\xf3wny\r\n",
                               QFile::ReadOwner | QFile::WriteOwner),
                         &errors);
        // The bytes 0xB3 and 0xF3 stand for "ł" and "ó" in Windows-1250 but do not form valid
        // UTF-8 here, so the loader has to tell the encodings apart by content. The lines also end
        // in CR LF, and the CR must not stick to the site's name.
        QCOMPARE(siteOf(w, QStringLiteral("door7")), QStringLiteral("Budynek główny"));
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
            // Only the first line counts and its CR is dropped, while the colon stays part of the
            // password.
            QCOMPARE(credentials->password, QByteArray("s3cret:x"));
        } else {
            QVERIFY2(error.contains(QStringLiteral("chmod 600")), qPrintable(error));
            // The message may name the problem but must not carry the password itself.
            QVERIFY(!error.contains(QStringLiteral("s3cret")));
        }
    }
};

QTEST_GUILESS_MAIN(TestCollectSettings)
#include "tst_collect_settings.moc"
