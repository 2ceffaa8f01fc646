// Publishing's plain parts: the [Mqtt] and [Http] settings (and that the
// settings dialog's save leaves them alone), the id made from a location,
// the password file check, the times in the messages, and the replay reader.

#include "base/password_file.h"
#include "publish/messages.h"
#include "publish/publish_settings.h"
#include "publish/replay_reader.h"
#include "publish/state_total.h"
#include "recording/file_names.h"
#include "settings/settings_file.h"
#include "support/test_support.h"
#include "wire/topics.h"
#include "wire/wire_time.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QtTest>

#include <sys/stat.h>

// Checks the helpers behind publishing on their own, from settings text, small temporary files and
// hand-made values. Qt Test runs the private slots; one whose name ends in _data fills a table,
// and the slot of the same name then runs once for each row, so the two names must stay paired.
// Cases that need files make their own TempFolder, so nothing on disk passes from one row to the
// next. Message payloads are parsed back from JSON before they are compared, so the order of
// fields and the spacing do not matter here.
class TestPublishUnits : public QObject
{
    Q_OBJECT
private slots:
    void idFromLocation_data();
    void idFromLocation();
    void settings_data();
    void settings();
    void dialogSaveKeepsMqttSection();
    void passwordFile_data();
    void passwordFile();
    void timesCarryTheirOffset();
    void replayReadsInBatches();
    void stateTotal_data();
    void stateTotal();
    void idsIncludeThePrefix_data();
    void idsIncludeThePrefix();
};

void TestPublishUnits::idFromLocation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    QTest::newRow("Polish letters and a blank") << "Wejście A"
                                                << "Wejscie_A";
    // Unicode splits ó and ź into a letter and a combining mark, but ł and Ł have no such split.
    // They need a replacement of their own to come out as l and L.
    QTest::newRow("ł has no mark to drop") << "Łódź Żółta"
                                           << "Lodz_Zolta";
    // '/', '+' and '#' have a meaning in MQTT topics. The '/' inside becomes '_', while the run "
    // +#" at the end leaves nothing, not even a '_'.
    QTest::newRow("wildcards and levels") << "Hall/2 +#"
                                          << "Hall_2";
    // The literal is cut in two because a hex escape takes in every hex digit that follows:
    // "\x01c" would be the one character 0x1C instead of 0x01 and a 'c'.
    QTest::newRow("control characters") << "a\tb\x01"
                                           "c"
                                        << "a_b_c";
    QTest::newRow("kept as they are") << "gate-7_B"
                                      << "gate-7_B";
    // With no usable character the id falls back to a fixed word, so the topic does not get an
    // empty level.
    QTest::newRow("nothing left") << " /#+ "
                                  << "counter";
    QTest::newRow("empty location") << ""
                                    << "counter";
    // 60 letters and "-bcde" make 65 characters, so just the final 'e' goes.
    QTest::newRow("65 characters: cut to 64")
        << QString(60, u'a') + "-bcde" << QString(60, u'a') + "-bcd";
    // 63 letters, a blank and 'b' are 65 characters. The cut to 64 leaves the gap as the last
    // character, and it has to go as well, which gives 63. Trimming the end before the cut alone
    // would miss this.
    QTest::newRow("cut before a gap: no '_' at the end")
        << QString(63, u'a') + " b" << QString(63, u'a');
}

void TestPublishUnits::idFromLocation()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    QCOMPARE(wire::counterIdFromLocation(text), id);
}

void TestPublishUnits::settings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("publishing");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("httpPort");
    // A piece of text that the reported problem must contain. Empty means that neither section may
    // report anything.
    QTest::addColumn<QString>("problem");
    // Port and topic are read even when publishing is off; an httpPort of 0 stands for no port
    // set.
    QTest::newRow("no Host: nothing") << "[Mqtt]\r\nPort=1884\r\n"
                                      << false << "talvik90/Wejscie_A/record" << 1884 << 0 << "";
    QTest::newRow("defaults") << "[Mqtt]\r\nHost=broker.local\r\n"
                              << true << "talvik90/Wejscie_A/record" << 1883 << 0 << "";
    // Section and key names are matched without regard to case, blanks around '=' are dropped, and
    // the '/' that ends Topic does not produce an empty level: "site/b1/" and Gate_3 give
    // site/b1/Gate_3/record.
    QTest::newRow("all set") << "[mqtt]\r\nhost = 10.0.0.5\r\nPort=8883\r\nTopic=site/b1/\r\n"
                                "Counter=Gate_3\r\n[Http]\r\nPort=9100\r\n"
                             << true << "site/b1/Gate_3/record" << 8883 << 9100 << "";
    // A Counter is taken as written: one against the rule is never changed
    // into another id behind the person's back.
    QTest::newRow("Counter with a blank")
        << "[Mqtt]\r\nHost=h\r\nCounter=Gate 3\r\n"
        << true << "talvik90/Gate 3/record" << 1883 << 0 << "cannot publish under the counter id";
    // Publishing still counts as enabled here, and the topic is built with the wildcard in it.
    // enabled() therefore says nothing about whether the values are valid; that is told by the
    // problem text.
    QTest::newRow("wildcard in the prefix")
        << "[Mqtt]\r\nHost=h\r\nTopic=a/#\r\n"
        << true << "a/#/Wejscie_A/record" << 1883 << 0 << "Topic";
    // The number is kept as read, 70000, and not brought into range or replaced by 1883.
    QTest::newRow("no TCP port") << "[Mqtt]\r\nHost=h\r\nPort=70000\r\n"
                                 << true << "talvik90/Wejscie_A/record" << 70000 << 0 << "Port";
    // Unlike the [Mqtt] port, a bad [Http] port leaves 0 in the settings, and the problem quotes
    // the text as it stood in the file.
    QTest::newRow("HTTP port out of range")
        << "[Http]\r\nPort=-3\r\n"
        << false << "talvik90/Wejscie_A/record" << 1883 << 0 << "[Http] Port \"-3\"";
    QTest::newRow("HTTP port beyond 65535")
        << "[Http]\r\nPort=99999\r\n"
        << false << "talvik90/Wejscie_A/record" << 1883 << 0 << "[Http] Port \"99999\"";
    QTest::newRow("HTTP port no number")
        << "[Http]\r\nPort=abc\r\n"
        << false << "talvik90/Wejscie_A/record" << 1883 << 0 << "[Http] Port \"abc\"";
    // The documented example, copied with its comments.
    QTest::newRow("documented example")
        << "[Mqtt]\r\nHost=192.168.1.10          ; no Host: nothing is published\r\n"
           "Port=1883                  ; default 1883\r\n"
           "Topic=talvik90             ; topic prefix, default talvik90\r\n"
           "Counter=entrance_a         ; default: the location made topic-safe\r\n"
           "KeepAlive=60               ; seconds, 5 to 65535\r\n\r\n"
           "[Http]\r\nListen=127.0.0.1           ; default 127.0.0.1 (an address, or localhost)\r\n"
           "Port=9100                  ; no Port: no listener\r\n"
        << true << "talvik90/entrance_a/record" << 1883 << 9100 << "";
}

void TestPublishUnits::settings()
{
    QFETCH(QString, ini);
    QFETCH(bool, publishing);
    QFETCH(QString, topic);
    QFETCH(int, port);
    QFETCH(int, httpPort);
    QFETCH(QString, problem);
    TempFolder folder;
    // The [Params] section comes first, as in a real settings file, so the reader has to find its
    // own sections behind another one.
    folder.writeCp1250(folder.iniPath(), QStringLiteral("[Params]\r\nCOM=COM1\r\n") + ini);
    // This location supplies the Wejscie_A in the expected topics of the rows that have no
    // Counter.
    const PublishSettings s = loadPublishSettings(folder.iniPath(), QStringLiteral("Wejście A"));
    QCOMPARE(s.mqtt.enabled(), publishing);
    QCOMPARE(s.mqtt.topic(wire::Leaf::Record), topic);
    QCOMPARE(s.mqtt.port, port);
    QCOMPARE(s.http.port, httpPort);
    QCOMPARE(s.http.listen, QStringLiteral("127.0.0.1"));
    // Both texts are joined so that a row expecting no problem fails when either section reports
    // one.
    const QString problems = s.mqttProblem + s.httpProblem;
    QVERIFY2(problem.isEmpty() ? problems.isEmpty() : problems.contains(problem),
             qPrintable(problems));
}

// The settings dialog's OK saves through SettingsFile::save: the [Mqtt] and
// [Http] lines stay byte for byte.
void TestPublishUnits::dialogSaveKeepsMqttSection()
{
    TempFolder folder;
    // The blanks around '=' and after the value, the comment line and the empty line are there on
    // purpose: they would be lost if save wrote these sections again from parsed values.
    const QByteArray mqtt = "[Mqtt]\r\nHost = broker.local \r\nPort=8883\r\n"
                            "PasswordFile=/etc/talvik90/mqtt-password\r\n;comment\r\n\r\n"
                            "[Http]\r\nPort=9100\r\n";
    folder.writeBytes(folder.iniPath(),
                      "[Params]\r\nCOM=COM1\r\nOkres=15\r\nLokalizacja=Hall\r\n\r\n" + mqtt);
    const SettingsFile file(folder.environment());
    // If the two paths differed, the checks below would read a file that save had not touched.
    QCOMPARE(file.path(), folder.iniPath());
    Settings s = file.load();
    s.period = 5;
    s.location = QStringLiteral("Wejście B");
    s.font = QStringLiteral("Liberation Sans");
    file.save(s);
    const QByteArray after = TempFolder::readBytes(folder.iniPath());
    // endsWith also shows that nothing was added behind the kept sections. The Okres check after
    // it proves that save did write, since an untouched file would pass this one too.
    QVERIFY2(after.endsWith(mqtt), after.constData());
    QVERIFY(after.contains("Okres=5\r\n"));
}

void TestPublishUnits::passwordFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("error");
    QTest::newRow("owner only") << 0600 << true << "";
    QTest::newRow("owner read only") << 0400 << true << "";
    QTest::newRow("group may read") << 0640 << false << "may be read by others";
    QTest::newRow("anyone may read") << 0644 << false << "may be read by others";
    // -1 is no file mode; the test takes it as the sign not to create the file.
    QTest::newRow("missing") << -1 << false << "cannot be read";
}

void TestPublishUnits::passwordFile()
{
    QFETCH(int, mode);
    QFETCH(bool, read);
    QFETCH(QString, error);
    TempFolder folder;
    const QString path = folder.path(QStringLiteral("password"));
    if (mode >= 0) {
        // Only the first line is the password: the blank inside it stays, its CR LF and the second
        // line do not belong to it.
        folder.writeBytes(path, "s3cret pass\r\nsecond line\n");
        // The mode is set after writing, because 0400 would refuse the write to an ordinary user.
        // chmod also sets the exact bits, whatever the umask took away at creation.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    }
    QString why;
    const std::optional<QByteArray> password = readPasswordFile(path, &why);
    QCOMPARE(password.has_value(), read);
    if (read)
        QCOMPARE(*password, QByteArray("s3cret pass"));
    else
        QVERIFY2(why.contains(error), qPrintable(why));
    // Holds for success and failure alike: the reason may reach a log or the screen, so it must
    // not quote the file's content.
    QVERIFY(!why.contains(QStringLiteral("s3cret")));
}

// The hour the clock goes through twice in autumn: both passes keep apart.
void TestPublishUnits::timesCarryTheirOffset()
{
    const QTimeZone warsaw("Europe/Warsaw");
    // Fails where the system has no time zone data, before the offsets below could mislead.
    QVERIFY(warsaw.isValid());
    // Built from UTC because 02:30 local time is ambiguous on this day. 00:30 UTC is 02:30 at
    // +02:00; the clock goes back at 01:00 UTC, so an hour later it is 02:30 again, at +01:00.
    const QDateTime first =
        QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()).toTimeZone(warsaw);
    const QDateTime second = first.addSecs(3600);
    QCOMPARE(wire::formatTime(first), QStringLiteral("2026-10-25T02:30:00+02:00"));
    QCOMPARE(wire::formatTime(second), QStringLiteral("2026-10-25T02:30:00+01:00"));
    // UTC is written as a numeric offset too, not as 'Z', so the text has the same form in every
    // zone.
    QCOMPARE(wire::formatTime(first.toUTC()), QStringLiteral("2026-10-25T00:30:00+00:00"));
    const QDateTime winter(QDate(2026, 12, 16), QTime(10, 15), warsaw);
    const QJsonObject o =
        QJsonDocument::fromJson(messages::record({winter, 1234, 17, QStringLiteral("C")},
                                                 QStringLiteral("Wejście A"), 900))
            .object();
    QCOMPARE(o.value(QStringLiteral("time")).toString(),
             QStringLiteral("2026-12-16T10:15:00+01:00"));
    QCOMPARE(o.value(QStringLiteral("total")).toInt(), 1234);
    QCOMPARE(o.value(QStringLiteral("increment")).toInt(), 17);
    QCOMPARE(o.value(QStringLiteral("errors")).toString(), QStringLiteral("C"));
    QCOMPARE(o.value(QStringLiteral("location")).toString(), QStringLiteral("Wejście A"));
    QCOMPARE(o.value(QStringLiteral("period_s")).toInt(), 900);
}

// The replay takes the rows after a time and up to another, across the
// daily files of several days, a bounded batch at a time, in order.
void TestPublishUnits::replayReadsInBatches()
{
    TempFolder folder;
    const QString out = folder.outPath();
    const QDate day1(2026, 12, 15);
    const QDate day2 = day1.addDays(1);
    // Writes one daily file as the reader expects it: the location line, the column headings, then
    // a row per time. The total is raised before it is written, so the first row holds 101.
    auto write = [&](const QDate &d, const QStringList &times) {
        QString text = QStringLiteral("Hall\r\nData, Godzina, Suma, Przyrost, Błędy\r\n");
        int total = 100;
        for (const QString &t : times)
            text += d.toString(Qt::ISODate) + u',' + t + u',' + QString::number(++total) +
                    QStringLiteral(",1,\r\n");
        folder.writeCp1250(filenames::make(out, QStringLiteral("Hall"), d).day, text);
    };
    write(day1, {"23:59:58", "23:59:59"});
    write(day2, {"00:00:00", "00:00:01", "00:00:02", "00:00:03"});
    // Uses the machine's local zone, as do the QDateTime values compared below, so the test does
    // not depend on where it runs.
    auto epoch = [](const QDate &d, const char *t) {
        return QDateTime(d, QTime::fromString(QString::fromLatin1(t), Qt::ISODate))
            .toSecsSinceEpoch();
    };
    const QStringList files =
        replay::dayFiles(out, QStringLiteral("Hall"), QDateTime(day1, QTime(23, 59, 58)),
                         QDateTime(day2, QTime(0, 0, 3)));
    // Both days must be covered; more files than that are allowed.
    QVERIFY(files.size() >= 2);

    // After the first row, at most three: the batch is not complete.
    replay::Batch b =
        replay::readAfter(files, epoch(day1, "23:59:58"), epoch(day2, "00:00:02"), 3, isoFormat());
    // The start is exclusive and the end inclusive, so four rows qualify, 23:59:59 to 00:00:02.
    // The limit of 3 leaves the last one out, which is why the batch is not complete.
    QCOMPARE(b.records.size(), 3);
    QCOMPARE(b.complete, false);
    QCOMPARE(b.records[0].time, QDateTime(day1, QTime(23, 59, 59)));
    QCOMPARE(b.records[2].time, QDateTime(day2, QTime(0, 0, 1)));
    QCOMPARE(b.records[2].total, 102); // each file counts from 101
    // Comparing two QDateTime values compares the instants only, so the offset needs a check of
    // its own.
    QCOMPARE(b.records[0].time.offsetFromUtc(), QDateTime(day1, QTime(23, 59, 59)).offsetFromUtc());
    // The rest up to the end of the range; the last row lies beyond it.
    b = replay::readAfter(files, epoch(day2, "00:00:01"), epoch(day2, "00:00:02"), 3, isoFormat());
    QCOMPARE(b.records.size(), 1);
    QCOMPARE(b.complete, true);
    // The call started from the time of the previous batch's last record, 00:00:01. As the start
    // is exclusive, that row does not come twice.
    QCOMPARE(b.records[0].time, QDateTime(day2, QTime(0, 0, 2)));
    // Nothing after the last: complete and empty.
    b = replay::readAfter(files, epoch(day2, "00:00:03"), epoch(day2, "00:00:03"), 3, isoFormat());
    QVERIFY(b.records.isEmpty());
    QVERIFY(b.complete);
}

// Each step: whether the counter has answered, the monitor's count and base;
// the total the state message carries after it (-1: none).
void TestPublishUnits::stateTotal_data()
{
    // Each inner list is {answered, count, base}, with 0 or 1 for answered.
    QTest::addColumn<QList<QList<int>>>("steps");
    QTest::addColumn<QList<int>>("totals");
    // A restart with the counter silent: no total, then the true one.
    QTest::newRow("no reading yet")
        << QList<QList<int>>{{0, 0, -1}, {0, 0, 0}, {1, 7007, 7007}} << QList<int>{-1, -1, 7007};
    // The base trails the count here, so every count passes. Being below the base does not decide
    // alone in the rows that follow: 480 against 500 is held at 500, but 4 against 999998 is taken
    // as a turn and passes.
    QTest::newRow("growth") << QList<QList<int>>{{1, 10, 10}, {1, 12, 10}, {1, 15, 12}}
                            << QList<int>{10, 12, 15};
    // A lower count the monitor does not count from is held back.
    QTest::newRow("lower, base above")
        << QList<QList<int>>{{1, 500, 500}, {1, 480, 500}, {1, 520, 500}}
        << QList<int>{500, 500, 520};
    // Zeroed (the base goes to 0) or reset and confirmed: a new cycle.
    QTest::newRow("zeroed") << QList<QList<int>>{{1, 500, 500}, {1, 500, 0}, {1, 0, 0}, {1, 3, 0}}
                            << QList<int>{500, 500, 0, 3};
    // 999998 to 4: the counter turned past 999999.
    QTest::newRow("turned") << QList<QList<int>>{{1, 999998, 999990}, {1, 4, 999998}}
                            << QList<int>{999998, 4};
    // The link lost: the last total stays.
    QTest::newRow("answered once")
        << QList<QList<int>>{{1, 70, 70}, {0, 0, -1}} << QList<int>{70, 70};
}

void TestPublishUnits::stateTotal()
{
    QFETCH(QList<QList<int>>, steps);
    QFETCH(QList<int>, totals);
    // One object for the whole row, since it must remember the last total from step to step.
    StateTotal total;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const std::optional<qint32> got = total.next(steps[i][0] != 0, steps[i][1], steps[i][2]);
        // -1 can stand for no value because no total in the table is negative.
        QCOMPARE(got.value_or(-1), totals[i]);
    }
    // The state message has no total field without one.
    const QJsonObject none = QJsonDocument::fromJson(messages::state({})).object();
    QVERIFY(!none.contains(QStringLiteral("total")));
    QVERIFY(none.contains(QStringLiteral("link")));
}

// Two sites whose locations share a name: every id that the broker or Home
// Assistant keys on differs; the default prefix keeps the ids of earlier
// versions. Discovery as Home Assistant documents it today.
void TestPublishUnits::idsIncludeThePrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("clientId");
    // The default prefix appears once, not as talvik90_talvik90_Wejscie_A.
    QTest::newRow("default prefix") << "talvik90"
                                    << "talvik90_Wejscie_A"
                                    << "talvik90-Wejscie_A";
    QTest::newRow("siteA") << "siteA"
                           << "talvik90_siteA_Wejscie_A"
                           << "talvik90-siteA-Wejscie_A";
    // The '/' and the blank inside the prefix become '_' in both ids. In the client id '-' only
    // separates the parts, so it reads talvik90, firma_hala_2, Wejscie_A.
    QTest::newRow("two levels") << "firma/hala 2"
                                << "talvik90_firma_hala_2_Wejscie_A"
                                << "talvik90-firma_hala_2-Wejscie_A";
}

void TestPublishUnits::idsIncludeThePrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QString, base);
    QFETCH(QString, clientId);
    MqttSettings m;
    m.topicPrefix = prefix;
    m.counterId = QStringLiteral("Wejscie_A");
    QCOMPARE(m.uniqueBase(), base);
    QCOMPARE(m.clientId(), clientId);
    const QList<messages::Discovery> configs =
        messages::discovery(m, QStringLiteral("Wejście A"), QStringLiteral("2.2.9"));
    // The order counts as well as the number: the increment is looked up below as configs[1].
    QCOMPARE(configs.size(), 3);
    for (const messages::Discovery &d : configs) {
        const QJsonObject o = QJsonDocument::fromJson(d.payload).object();
        const QString uniqueId = o.value(QStringLiteral("unique_id")).toString();
        // Something must follow the base, otherwise the entities of one counter could not be told
        // apart.
        QVERIFY(uniqueId.startsWith(base + u'_'));
        // The unique id is the topic's object id; no deprecated object_id.
        QCOMPARE(d.topic.section(u'/', 2, 2), uniqueId);
        QVERIFY(!o.contains(QStringLiteral("object_id")));
        // Level 1 of the topic is the component and level 2 the object id. With sensor and
        // talvik90_Wejscie_A_x this expects sensor.talvik90_wejscie_a_x; only the id is put in
        // lower case.
        QCOMPARE(o.value(QStringLiteral("default_entity_id")).toString(),
                 d.topic.section(u'/', 1, 1) + u'.' + uniqueId.toLower());
        const QJsonObject device = o.value(QStringLiteral("device")).toObject();
        // The same identifier in each of the configs lets Home Assistant gather them under one
        // device.
        QCOMPARE(device.value(QStringLiteral("identifiers")).toArray(), QJsonArray{base});
        QCOMPARE(device.value(QStringLiteral("sw_version")).toString(), QStringLiteral("2.2.9"));
    }
    // The last increment comes from the retained state.
    const QJsonObject increment = QJsonDocument::fromJson(configs[1].payload).object();
    QCOMPARE(increment.value(QStringLiteral("state_topic")).toString(), m.topic(wire::Leaf::State));
    messages::State state;
    state.lastIncrement = 17;
    QCOMPARE(QJsonDocument::fromJson(messages::state(state))
                 .object()
                 .value(QStringLiteral("last_increment"))
                 .toInt(),
             17);
}

QTEST_GUILESS_MAIN(TestPublishUnits)
#include "tst_publish_units.moc"
