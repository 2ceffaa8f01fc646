/*
 * Checks how a topic and its payload become one typed message. wire::parseTopic splits a topic
 * into a counter id and a leaf; parseMessage takes such a pair with the payload bytes and returns
 * a variant that holds a Record, State, Availability, Event or Invalid. The payload tests build
 * their wire::Topic by hand, so a fault in topic parsing does not show up there. In the
 * table-driven tests the _data slot fills the rows, and QtTest runs the slot of the same name once
 * for each row.
 */
#include "collect/collect_message.h"
#include "wire/topics.h"

#include <QTest>

using namespace collect;

class TestCollectMessage : public QObject
{
    Q_OBJECT
private slots:
    // The kind numbers are the integer values of wire::Leaf, from 0 for record to 3 for event, so
    // reordering that enum breaks the accepted rows. In refused rows the 0 is a filler that is not
    // compared.
    void topics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("counter"); // empty: refused
        QTest::addColumn<int>("kind");
        QTest::newRow("record") << "talvik90/bldA-door1/record"
                                << "bldA-door1" << 0;
        QTest::newRow("state") << "talvik90/c-1/state"
                               << "c-1" << 1;
        QTest::newRow("availability") << "talvik90/c_1/availability"
                                      << "c_1" << 2;
        QTest::newRow("event") << "talvik90/C9/event"
                               << "C9" << 3;
        QTest::newRow("other prefix") << "other/c1/record"
                                      << "" << 0;
        // The topic begins with the same characters as the prefix, so a bare
        // startsWith("talvik90") would let it through; the prefix has to end at a slash.
        QTest::newRow("prefix as part") << "talvik900/c1/record"
                                        << "" << 0;
        QTest::newRow("unknown kind") << "talvik90/c1/alarm"
                                      << "" << 0;
        // A level after the leaf makes the whole topic foreign; it must not be read as a record
        // with something extra behind it.
        QTest::newRow("deeper") << "talvik90/c1/record/x"
                                << "" << 0;
        QTest::newRow("space in id") << "talvik90/door 1/record"
                                     << "" << 0;
        QTest::newRow("quote in id") << "talvik90/a'b/record"
                                     << "" << 0;
        QTest::newRow("Polish letter in id") << "talvik90/wejście/record"
                                             << "" << 0;
        QTest::newRow("empty id") << "talvik90//record"
                                  << "" << 0;
        // This row and the next pin the limit from both sides: 65 characters are refused, 64 are
        // accepted and come back uncut.
        QTest::newRow("too long id") << "talvik90/" + QString(65, u'a') + "/record"
                                     << "" << 0;
        QTest::newRow("longest id")
            << "talvik90/" + QString(64, u'a') + "/record" << QString(64, u'a') << 0;
        // Not a Home Assistant object id: the monitor never makes one.
        QTest::newRow("dot in id") << "talvik90/c.1/record"
                                   << "" << 0;
    }
    void topics()
    {
        QFETCH(QString, topic);
        QFETCH(QString, counter);
        QFETCH(int, kind);
        const auto parsed = wire::parseTopic(QStringLiteral("talvik90"), topic);
        // This works both ways: a refused topic must give no value, and an accepted one must give
        // a value. QCOMPARE leaves the slot on a mismatch, so the checks below run only when the
        // two agree.
        QCOMPARE(parsed.has_value(), !counter.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->counter, counter);
            QCOMPARE(int(parsed->leaf), kind);
        }
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Holds a fragment that the reason for refusal must contain, not the full text, so the
        // wording around it may change.
        QTest::addColumn<QString>("error"); // empty: a good record
        QTest::newRow("good") << QByteArray(R"({"time": "2026-12-16T10:15:00+01:00", "total": 1234,
            "increment": 17, "errors": "C", "location": "Wejście A", "period_s": 900})")
                              << "";
        QTest::newRow("good, Z, no optional fields")
            << QByteArray(R"({"time":"2026-12-16T09:15:00Z","total":0,"increment":0})") << "";
        // Only the total is barred from going below zero: here -40 passes as an increment, while
        // the "negative total" row below is refused for its -1.
        QTest::newRow("negative increment after zeroing")
            << QByteArray(R"({"time":"2026-12-16T09:15:00Z","total":0,"increment":-40})") << "";
        QTest::newRow("bad JSON") << QByteArray(R"({"time": "2026-12-16T10:15:00+01:00",)")
                                  << "not JSON";
        QTest::newRow("array") << QByteArray("[1,2]") << "not a JSON object";
        QTest::newRow("empty") << QByteArray() << "not JSON";
        QTest::newRow("no time") << QByteArray(R"({"total":1,"increment":1})") << "time";
        QTest::newRow("time without offset")
            << QByteArray(R"({"time":"2026-12-16T10:15:00","total":1,"increment":1})") << "time";
        QTest::newRow("date only")
            << QByteArray(R"({"time":"2026-12-16","total":1,"increment":1})") << "time";
        // The text has the right shape, but February has no 30th day, so checking the pattern
        // alone is not enough.
        QTest::newRow("impossible date")
            << QByteArray(R"({"time":"2026-02-30T10:15:00+01:00","total":1,"increment":1})")
            << "time";
        QTest::newRow("no total") << QByteArray(
                                         R"({"time":"2026-12-16T10:15:00+01:00","increment":1})")
                                  << "total";
        QTest::newRow("total as text")
            << QByteArray(R"({"time":"2026-12-16T10:15:00+01:00","total":"5","increment":1})")
            << "total";
        QTest::newRow("total with a fraction")
            << QByteArray(R"({"time":"2026-12-16T10:15:00+01:00","total":5.5,"increment":1})")
            << "total";
        QTest::newRow("negative total")
            << QByteArray(R"({"time":"2026-12-16T10:15:00+01:00","total":-1,"increment":1})")
            << "total";
        QTest::newRow("no increment")
            << QByteArray(R"({"time":"2026-12-16T10:15:00+01:00","total":1})") << "increment";
        QTest::newRow("errors not text")
            << QByteArray(
                   R"({"time":"2026-12-16T10:15:00+01:00","total":1,"increment":1,"errors":7})")
            << "errors";
        QTest::newRow("NUL in location")
            << QByteArray(R"({"time":"2026-12-16T10:15:00+01:00","total":1,"increment":1,)"
                          R"("location":"a\u0000b"})")
            << "NUL";
    }
    void records()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        const Message m = parseMessage({QStringLiteral("c1"), wire::Leaf::Record}, payload);
        // Bad rows end here. Going on would call std::get<Record> on a variant that holds Invalid,
        // which throws.
        if (!error.isEmpty()) {
            QVERIFY(std::holds_alternative<Invalid>(m));
            QVERIFY2(std::get<Invalid>(m).reason.contains(error),
                     qPrintable(std::get<Invalid>(m).reason));
            return;
        }
        QVERIFY(std::holds_alternative<Record>(m));
        const Record &r = std::get<Record>(m);
        QCOMPARE(r.counter, QStringLiteral("c1"));
        QVERIFY(r.time.isValid());
        // Only this row has its values compared one by one; the other accepted rows are checked
        // just for the counter and a valid time.
        if (QTest::currentDataTag() == QLatin1String("good")) {
            // The instant and the offset both kept: 09:15 UTC, shown as 10:15 local.
            QCOMPARE(r.time.toUTC(), QDateTime(QDate(2026, 12, 16), QTime(9, 15), Qt::UTC));
            // Checked on its own because the UTC comparison above would also pass if the offset
            // had been lost on the way: +01:00 is 3600 s.
            QCOMPARE(r.time.offsetFromUtc(), 3600);
            QCOMPARE(r.total, 1234);
            QCOMPARE(r.increment, 17);
            QCOMPARE(r.errors, QStringLiteral("C"));
            QCOMPARE(r.location, QStringLiteral("Wejście A"));
            QCOMPARE(r.periodS, 900);
        }
    }

    void others()
    {
        const wire::Topic state{QStringLiteral("c1"), wire::Leaf::State};
        const Message s = parseMessage(
            state, R"({"total":5,"link":"down","last_record":null,"version":"2.2.9"})");
        QVERIFY(std::holds_alternative<State>(s));
        // linkUp is an optional, so "down" must give a value that is false, not an empty optional.
        // The null last_record in the same payload must not spoil the message.
        QCOMPARE(std::get<State>(s).linkUp, std::optional<bool>(false));
        QVERIFY(std::holds_alternative<Invalid>(parseMessage(state, "{")));

        const wire::Topic availability{QStringLiteral("c1"), wire::Leaf::Availability};
        // Availability payloads are bare words, not JSON. If the variant held another type,
        // std::get would throw and the test would fail.
        QCOMPARE(std::get<Availability>(parseMessage(availability, "online")).online, true);
        QCOMPARE(std::get<Availability>(parseMessage(availability, "offline")).online, false);
        QVERIFY(std::holds_alternative<Invalid>(parseMessage(availability, "maybe")));

        const wire::Topic event{QStringLiteral("c1"), wire::Leaf::Event};
        const Message e = parseMessage(
            event, R"({"time":"2026-12-16T10:15:00+01:00","kind":"Link lost","text":"Brak"})");
        QVERIFY(std::holds_alternative<Event>(e));
        // The kind is normalised while parsing: "Link lost" arrives with a capital and a space and
        // comes out as "link_lost". The text is kept as written.
        QCOMPARE(std::get<Event>(e).kind, QStringLiteral("link_lost"));
        QCOMPARE(std::get<Event>(e).text, QStringLiteral("Brak"));
        // The time here has no offset, which the records table refuses as well; the next payload
        // has a complete time but no kind.
        QVERIFY(std::holds_alternative<Invalid>(
            parseMessage(event, R"({"time":"2026-12-16T10:15:00","kind":"zeroing"})")));
        QVERIFY(std::holds_alternative<Invalid>(
            parseMessage(event, R"({"time":"2026-12-16T10:15:00Z"})")));
    }
};

QTEST_GUILESS_MAIN(TestCollectMessage)
#include "tst_collect_message.moc"
