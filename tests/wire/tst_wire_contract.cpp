// The wire contract from both ends: what the monitor's settings make it
// publish (topics and payloads, for a range of locations, prefixes and
// counter ids) goes through the collector's own parsing and subscriptions.
// Everything published is accepted; what the collector could not take is
// refused by the monitor at its start, with the reason.

#include "collect/collect_message.h"
#include "monitor/monitor_event.h"
#include "publish/messages.h"
#include "publish/publish_settings.h"
#include "support/test_support.h"
#include "wire/topics.h"

#include <QTimeZone>
#include <QtTest>

#include <mosquitto.h>

namespace
{

// A message as it would go out: the full topic, made from the settings under test, and the payload
// bytes. Keeping the pair lets the test body run every kind of message through the same checks.
struct Published {
    QString topic;
    QByteArray payload;
};

// Every message of a counter: a record, the state, both availabilities and
// an event of each kind.
QList<Published> everything(const MqttSettings &m, const QString &location, const QDateTime &t)
{
    // The record's values (1234, 17, "CF", 900) are compared again in the test body, so both
    // places change together. The state comes twice, once with a time and once with a null
    // QDateTime, because the collector has to accept both forms.
    QList<Published> all{
        {m.topic(wire::Leaf::Record), messages::record({t, 1234, 17, "CF"}, location, 900)},
        {m.topic(wire::Leaf::State), messages::state({1234, false, t, "2.2.9", {}})},
        {m.topic(wire::Leaf::State), messages::state({0, true, QDateTime(), "2.2.9", {}})},
        {m.topic(wire::Leaf::Availability), "online"},
        {m.topic(wire::Leaf::Availability), "offline"},
    };
    // The kinds are listed by hand, so a kind added to MonitorEvent is tested only once it is
    // added here. The text carries Polish letters, which puts non-ASCII characters into the
    // payload.
    for (MonitorEvent kind :
         {MonitorEvent::LinkLost, MonitorEvent::LinkRestored, MonitorEvent::PhotocellBlocked,
          MonitorEvent::Zeroing, MonitorEvent::FileError})
        all.append({m.topic(wire::Leaf::Event), messages::event(kind, t, "Brak połączenia!")});
    return all;
}

// Asks libmosquitto's own matcher whether one of the four leaf filters for `prefix` covers
// `topic`, so the answer follows MQTT's matching rules and not a copy of them kept in the test.
bool subscribed(const QString &prefix, const QString &topic)
{
    for (wire::Leaf leaf :
         {wire::Leaf::Record, wire::Leaf::State, wire::Leaf::Availability, wire::Leaf::Event}) {
        // Starts as false, so that a call ending in an error counts as no match and the next leaf
        // is tried.
        bool match = false;
        mosquitto_topic_matches_sub(wire::filter(prefix, leaf).toUtf8().constData(),
                                    topic.toUtf8().constData(), &match);
        if (match)
            return true;
    }
    return false;
}

} // namespace

class TestWireContract : public QObject
{
    Q_OBJECT
private slots:
    void publishedIsCollected_data();
    void publishedIsCollected();
};

// A row either expects the counter id in `id` or, with `refusal` filled, a part of the reason for
// turning the settings down; the other column stays empty. The values follow the order of the
// columns.
void TestWireContract::publishedIsCollected_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("mqtt");    // lines of [Mqtt] besides Host
    QTest::addColumn<QString>("id");      // the counter id, when published
    QTest::addColumn<QString>("refusal"); // part of the reason, when refused
    // 14 characters and 51 times "ż" make 65, one more than an id may have. In the expected id the
    // blanks become "_", "ż" becomes "z", and 14 + 50 = 64 characters remain.
    const QString hall = QStringLiteral("Hala sportowa ") + QString(51, u'ż'); // 65
    QVERIFY(hall.size() == 65);
    const QString id64 = QStringLiteral("Hala_sportowa_") + QString(50, u'z');

    QTest::newRow("Polish location") << "Wejście A"
                                     << ""
                                     << "Wejscie_A"
                                     << "";
    QTest::newRow("65-character location: cut to 64") << hall << "" << id64 << "";
    QTest::newRow("300-character location") << QString(300, u'Ó') << "" << QString(64, u'O') << "";
    // The "/" turns into a single "_", while the blank, "+" and "#" at the end leave nothing
    // behind, not even a trailing "_".
    QTest::newRow("location with levels and wildcards") << "Hall/2 +#"
                                                        << ""
                                                        << "Hall_2"
                                                        << "";
    // With nothing usable in the location, here and in the punctuation row, the id falls back to
    // "counter" and is not left empty.
    QTest::newRow("empty location") << ""
                                    << ""
                                    << "counter"
                                    << "";
    QTest::newRow("only punctuation") << "!?.,;: ()"
                                      << ""
                                      << "counter"
                                      << "";
    QTest::newRow("prefix with levels") << hall << "Topic=site/bldA/talvik90" << id64 << "";
    QTest::newRow("prefix with a trailing /") << "Wejście A"
                                              << "Topic=site/b1/"
                                              << "Wejscie_A"
                                              << "";
    // An explicit id wins over the one derived from the location, and 64 characters are still
    // accepted.
    QTest::newRow("explicit counter of 64")
        << "Wejście A"
        << "Counter=" + QString(64, u'c') << QString(64, u'c') << "";
    // Unlike a location, which is cut or has its characters replaced, an explicit id is never
    // altered: one character too many, a blank, "/" or "." refuses the settings.
    QTest::newRow("explicit counter of 65") << "Wejście A"
                                            << "Counter=" + QString(65, u'c') << ""
                                            << "counter id is longer than 64 characters";
    QTest::newRow("explicit counter with a blank") << "Wejście A"
                                                   << "Counter=Gate 3"
                                                   << ""
                                                   << "counter id holds U+0020";
    QTest::newRow("explicit counter with a level") << "Wejście A"
                                                   << "Counter=a/b"
                                                   << ""
                                                   << "counter id holds \"/\"";
    QTest::newRow("explicit counter with a dot") << "Wejście A"
                                                 << "Counter=door.1"
                                                 << ""
                                                 << "counter id holds \".\"";
    QTest::newRow("accented prefix") << "Wejście A"
                                     << "Topic=łódź"
                                     << ""
                                     << "topic prefix holds \"ł\"";
    // A key present with no value is refused; rows with no Topic line at all are accepted.
    QTest::newRow("empty prefix") << "Wejście A"
                                  << "Topic="
                                  << ""
                                  << "topic prefix is empty";
    // Levels are counted from 1: "a//b" splits into "a", "" and "b", so the empty one is level 2.
    // In "/a" it is level 1.
    QTest::newRow("empty level") << "Wejście A"
                                 << "Topic=a//b"
                                 << ""
                                 << "level 2 of the topic prefix is empty";
    QTest::newRow("leading /") << "Wejście A"
                               << "Topic=/a"
                               << ""
                               << "level 1 of the topic prefix is empty";
    QTest::newRow("wildcard level") << "Wejście A"
                                    << "Topic=site/+"
                                    << ""
                                    << "level 2 of the topic prefix holds \"+\"";
    QTest::newRow("65-character level") << "Wejście A"
                                        << "Topic=site/" + QString(65, u'p') << ""
                                        << "longer than 64";
}

void TestWireContract::publishedIsCollected()
{
    QFETCH(QString, location);
    QFETCH(QString, mqtt);
    QFETCH(QString, id);
    QFETCH(QString, refusal);
    TempFolder folder;
    // The row's line lands in [Mqtt] because that section comes last. The file is in code page
    // 1250, so the refusal naming "ł" also shows that the prefix was decoded properly.
    folder.writeCp1250(folder.iniPath(), QStringLiteral("[Params]\r\nCOM=COM1\r\n[Mqtt]\r\n"
                                                        "Host=127.0.0.1\r\n") +
                                             mqtt + QStringLiteral("\r\n"));
    const PublishSettings s = loadPublishSettings(folder.iniPath(), location);
    // Holds for refused rows too: a refusal shows in mqttProblem, not as publishing being switched
    // off.
    QVERIFY(s.mqtt.enabled());
    if (!refusal.isEmpty()) {
        QVERIFY2(s.mqttProblem.contains(refusal), qPrintable(s.mqttProblem));
        return;
    }
    QVERIFY2(s.mqttProblem.isEmpty(), qPrintable(s.mqttProblem));
    QCOMPARE(s.mqtt.counterId, id);

    // The collector set to the same prefix accepts it, subscribes to every
    // topic and reads every message as the monitor meant it.
    const QString prefix = s.mqtt.topicPrefix;
    QVERIFY2(wire::prefixProblem(prefix).isEmpty(), qPrintable(wire::prefixProblem(prefix)));
    // Clocks in Warsaw go back from 3:00 to 2:00 on this night, so 2:30 comes twice, at +02:00 and
    // at +01:00. A payload with local time alone could not tell the two apart.
    const QDateTime t(QDate(2026, 10, 25), QTime(2, 30), QTimeZone("Europe/Warsaw"));
    for (const Published &p : everything(s.mqtt, location, t)) {
        QVERIFY2(subscribed(prefix, p.topic), qPrintable(p.topic));
        const auto topic = wire::parseTopic(prefix, p.topic);
        QVERIFY2(topic, qPrintable(p.topic));
        // The id must come back whole from every topic, also behind a prefix of several levels.
        QCOMPARE(topic->counter, id);
        const collect::Message m = collect::parseMessage(*topic, p.payload);
        QVERIFY2(!std::holds_alternative<collect::Invalid>(m),
                 qPrintable(p.topic + u' ' + QString::fromUtf8(p.payload)));
        // States and availabilities are only required not to be Invalid; records and events have
        // their contents compared as well.
        if (const auto *r = std::get_if<collect::Record>(&m)) {
            QCOMPARE(r->time, t);
            // Comparing two QDateTime values only compares the instants, so the offset needs a
            // check of its own.
            QCOMPARE(r->time.offsetFromUtc(), t.offsetFromUtc());
            QCOMPARE(r->total, 1234);
            QCOMPARE(r->increment, 17);
            QCOMPARE(r->errors, QStringLiteral("CF"));
            // The location travels in full and unchanged, for example all 300 characters of "Ó",
            // although the id derived from it is cut to 64.
            QCOMPARE(r->location, location);
            QCOMPARE(r->periodS, 900);
        }
        if (const auto *e = std::get_if<collect::Event>(&m))
            QCOMPARE(e->time, t);
    }
}

QTEST_GUILESS_MAIN(TestWireContract)
#include "tst_wire_contract.moc"
