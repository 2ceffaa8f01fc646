// The built program headless against the simulated counter, recording every
// second, publishing to a real Mosquitto broker started by the test: one
// record message per daily row, the retained state, availability and
// discovery, the last will, outages of the broker and a restart while it is
// away, a refused login, a counter id the collector could not take.

#include "broker_fixture.h"
#include "support/program_run.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

namespace
{

const QString kLocation = QStringLiteral("Wejście A");
const QString kCounterId = QStringLiteral("Wejscie_A");
const QString kTopic = QStringLiteral("talvik90/Wejscie_A/");
const QStringList kAllTopics{QStringLiteral("talvik90/#"), QStringLiteral("homeassistant/#")};

bool startProgram(ProgramRun &run, quint16 brokerPort, const QStringList &mqtt = {},
                  bool withCounter = true, int total = 1000)
{
    if (withCounter && !run.startCounter({1, total, {}, 0}))
        return false;
    QStringList lines{QStringLiteral("COM=") + run.counterLink(),
                      QStringLiteral("Okres=1"),
                      QStringLiteral("OkresJedn=0"),
                      QStringLiteral("Lokalizacja=") + kLocation,
                      QStringLiteral("Folder=") + run.outFolder(),
                      QStringLiteral("[Mqtt]"),
                      QStringLiteral("Host=127.0.0.1"),
                      QStringLiteral("Port=%1").arg(brokerPort)};
    return run.writeSettings(lines + mqtt) && run.start({QStringLiteral("--headless")});
}

// The ISO time with offset that a daily row's date and time stand for.
QString rowTime(const QStringList &row)
{
    const QDateTime t =
        QDateTime::fromString(row[0] + u' ' + row[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// The record messages' times in arrival order, duplicates kept.
QStringList recordTimes(Subscriber &sub)
{
    QStringList times;
    for (const Received &m : sub.on(kTopic + QStringLiteral("record")))
        times.append(json(m.payload).value(QStringLiteral("time")).toString());
    return times;
}

// Empty when every daily row has a record message with its total and
// increment, and the messages came in order (a message sent again may
// repeat earlier ones, but no time first seen later is earlier); else what
// is wrong.
QString deliveryFault(const QList<QStringList> &rows, const QList<Received> &records)
{
    static const QRegularExpression withOffset(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
    QHash<qint64, QJsonObject> byTime;
    qint64 previous = 0;
    for (const Received &m : records) {
        const QJsonObject o = json(m.payload);
        const QString text = o.value(QStringLiteral("time")).toString();
        if (!withOffset.match(text).hasMatch())
            return QStringLiteral("no time with offset: ") + text;
        const qint64 time = QDateTime::fromString(text, Qt::ISODate).toSecsSinceEpoch();
        if (!byTime.contains(time)) {
            if (time <= previous)
                return QStringLiteral("out of order: ") + text;
            previous = time;
        }
        byTime.insert(time, o);
    }
    for (const QStringList &row : rows) {
        const qint64 time = QDateTime::fromString(rowTime(row), Qt::ISODate).toSecsSinceEpoch();
        if (!byTime.contains(time))
            return QStringLiteral("no message for the row ") + row.join(u',');
        const QJsonObject o = byTime.value(time);
        if (o.value(QStringLiteral("total")).toInt() != row[2].toInt() ||
            o.value(QStringLiteral("increment")).toInt() != row[3].toInt() ||
            o.value(QStringLiteral("errors")).toString() != row[4])
            return QStringLiteral("row %1, message %2")
                .arg(row.join(u','),
                     QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    }
    return QString();
}

// Empty when every row is one second after the row before, else the first gap.
QString firstGap(const QList<QStringList> &rows)
{
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QDateTime a = QDateTime::fromString(rowTime(rows[i - 1]), Qt::ISODate);
        const QDateTime b = QDateTime::fromString(rowTime(rows[i]), Qt::ISODate);
        if (a.secsTo(b) != 1)
            return rows[i - 1].join(u',') + QStringLiteral(" then ") + rows[i].join(u',');
    }
    return QString();
}

// Waits until every daily row written so far has reached the subscriber.
bool allRowsDelivered(ProgramRun &run, Subscriber &sub, int timeoutMs = 60000)
{
    const QList<QStringList> rows = run.dayRows();
    return QTest::qWaitFor(
        [&] { return deliveryFault(rows, sub.on(kTopic + QStringLiteral("record"))).isEmpty(); },
        timeoutMs);
}

// A retained message as a new subscriber gets it at once.
QByteArray retained(quint16 port, const QString &topic)
{
    Subscriber late(port, {topic},
                    QStringLiteral("late-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    if (!late.started())
        return QByteArray();
    if (!QTest::qWaitFor([&] { return !late.on(topic).isEmpty(); }, 10000))
        return QByteArray();
    const QList<Received> got = late.on(topic);
    return got.isEmpty() || !got.first().retained ? QByteArray() : got.first().payload;
}

int linesContaining(const QByteArray &text, const QByteArray &part)
{
    int n = 0;
    for (const QByteArray &line : text.split('\n'))
        n += line.contains(part) ? 1 : 0;
    return n;
}

} // namespace

class TestE2ePublish : public QObject
{
    Q_OBJECT
private slots:
    void recordsStateAndDiscovery_data();
    void recordsStateAndDiscovery();
    void brokerOutage();
    void restartWhileBrokerAway();
    void refusedLogin_data();
    void refusedLogin();
    void refusedCounterId();
    void noFalseTotals();
    void twoSitesOneLocation();
    void sameIdTakenOver();
    void renameKeepsCounterId();
};

// One record message per daily row with the row's figures and its time with
// offset; retained state, availability and discovery; "offline" after the
// program's end, by its clean message (SIGTERM) or by its last will (SIGKILL).
void TestE2ePublish::recordsStateAndDiscovery_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("SIGTERM") << false;
    QTest::newRow("SIGKILL: last will") << true;
}

void TestE2ePublish::recordsStateAndDiscovery()
{
    QFETCH(bool, killed);
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), kAllTopics, QStringLiteral("sub"));
    QVERIFY(sub.started());
    ProgramRun run;
    QVERIFY(startProgram(run, broker.port()));

    QTRY_VERIFY_WITH_TIMEOUT(recordTimes(sub).size() >= 4, 60000);
    QVERIFY(allRowsDelivered(run, sub));
    const QString fault = deliveryFault(run.dayRows(), sub.on(kTopic + QStringLiteral("record")));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QJsonObject record = json(sub.on(kTopic + QStringLiteral("record")).first().payload);
    QCOMPARE(record.value(QStringLiteral("location")).toString(), kLocation);
    QCOMPARE(record.value(QStringLiteral("period_s")).toInt(), 1);
    QVERIFY(!sub.on(kTopic + QStringLiteral("record")).first().retained);

    // Retained: what a dashboard that starts later sees at once.
    QCOMPARE(retained(broker.port(), kTopic + QStringLiteral("availability")),
             QByteArray("online"));
    const QJsonObject state = json(retained(broker.port(), kTopic + QStringLiteral("state")));
    QCOMPARE(state.value(QStringLiteral("link")).toString(), QStringLiteral("up"));
    QVERIFY(state.value(QStringLiteral("total")).toInt() >= 1000);
    QCOMPARE(state.value(QStringLiteral("version")).toString(), QStringLiteral("2.2.9"));
    QVERIFY(
        QDateTime::fromString(state.value(QStringLiteral("last_record")).toString(), Qt::ISODate)
            .isValid());

    const QJsonObject total = json(
        retained(broker.port(),
                 QStringLiteral("homeassistant/sensor/talvik90_%1_total/config").arg(kCounterId)));
    QCOMPARE(total.value(QStringLiteral("state_class")).toString(),
             QStringLiteral("total_increasing"));
    QCOMPARE(total.value(QStringLiteral("state_topic")).toString(),
             kTopic + QStringLiteral("state"));
    QCOMPARE(total.value(QStringLiteral("availability_topic")).toString(),
             kTopic + QStringLiteral("availability"));
    const QJsonObject link = json(retained(
        broker.port(),
        QStringLiteral("homeassistant/binary_sensor/talvik90_%1_link/config").arg(kCounterId)));
    QCOMPARE(link.value(QStringLiteral("device")).toObject(),
             total.value(QStringLiteral("device")).toObject());
    QCOMPARE(link.value(QStringLiteral("payload_on")).toString(), QStringLiteral("up"));
    const QJsonObject increment = json(retained(
        broker.port(),
        QStringLiteral("homeassistant/sensor/talvik90_%1_increment/config").arg(kCounterId)));
    // Read from the retained state: known again after Home Assistant restarts.
    QCOMPARE(increment.value(QStringLiteral("state_topic")).toString(),
             kTopic + QStringLiteral("state"));
    QVERIFY(state.contains(QStringLiteral("last_increment")));

    if (killed)
        QVERIFY(run.kill());
    else
        QCOMPARE(run.terminate(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(sub.on(kTopic + QStringLiteral("availability")).last().payload,
                              QByteArray("offline"), 30000);
    QCOMPARE(retained(broker.port(), kTopic + QStringLiteral("availability")),
             QByteArray("offline"));
}

// The broker away for a while in the middle of a run: the monitor records
// every second regardless, and once the broker is back every daily row
// reaches the subscriber, in order.
void TestE2ePublish::brokerOutage()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    auto sub = std::make_unique<Subscriber>(broker.port(), kAllTopics, QStringLiteral("outage"));
    QVERIFY(sub->started());
    ProgramRun run;
    QVERIFY(startProgram(run, broker.port()));
    QTRY_VERIFY_WITH_TIMEOUT(recordTimes(*sub).size() >= 3, 60000);

    broker.stop();
    const qsizetype rowsAtStop = run.dayRows().size();
    // The outage lasts while the monitor writes 12 rows.
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= rowsAtStop + 12, 60000);
    QVERIFY(broker.start());
    // The same persistent session: what came while it reconnects waits for it.
    QList<Received> before = sub->on(kTopic + QStringLiteral("record"));
    sub = std::make_unique<Subscriber>(broker.port(), kAllTopics, QStringLiteral("outage"));
    QVERIFY(sub->started());

    const QList<QStringList> rows = run.dayRows();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return deliveryFault(rows, before + sub->on(kTopic + QStringLiteral("record")))
                .isEmpty();
        },
        60000));
    const QString fault = deliveryFault(rows, before + sub->on(kTopic + QStringLiteral("record")));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QString gap = firstGap(run.dayRows());
    QVERIFY2(gap.isEmpty(), qPrintable(gap));
    QCOMPARE(run.terminate(), 0);
}

// The program restarted while the broker is away: the rows of both runs
// written meanwhile reach the broker once it is back (the cursor file says
// where delivery stopped).
void TestE2ePublish::restartWhileBrokerAway()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    auto sub = std::make_unique<Subscriber>(broker.port(), kAllTopics, QStringLiteral("restart"));
    QVERIFY(sub->started());
    ProgramRun run;
    QVERIFY(startProgram(run, broker.port()));
    QTRY_VERIFY_WITH_TIMEOUT(recordTimes(*sub).size() >= 2, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.outFiles(QStringLiteral("*mqtt-cursor")).isEmpty(), 10000);

    broker.stop();
    qsizetype rows = run.dayRows().size();
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= rows + 3, 60000);
    QCOMPARE(run.terminate(), 0);
    rows = run.dayRows().size();
    // A start within the second of the last record would write a second row
    // of the same time, which consumers take as the same record.
    const QDateTime last = QDateTime::fromString(rowTime(run.dayRows().last()), Qt::ISODate);
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > last.addSecs(1), 10000);
    QVERIFY(run.start({QStringLiteral("--headless")}));
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= rows + 3, 60000);

    QVERIFY(broker.start());
    const QList<Received> before = sub->on(kTopic + QStringLiteral("record"));
    sub = std::make_unique<Subscriber>(broker.port(), kAllTopics, QStringLiteral("restart"));
    QVERIFY(sub->started());
    const QList<QStringList> all = run.dayRows();
    const bool delivered = QTest::qWaitFor(
        [&] {
            return deliveryFault(all, before + sub->on(kTopic + QStringLiteral("record")))
                .isEmpty();
        },
        60000);
    const QString fault = deliveryFault(all, before + sub->on(kTopic + QStringLiteral("record")));
    QVERIFY2(delivered, qPrintable(fault));
    QCOMPARE(run.terminate(), 0);
}

// A broker that refuses the login: one line on standard error and one in the
// event log however often the program tries again; a password file that
// others may read is refused before any attempt.
void TestE2ePublish::refusedLogin_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("wrong password") << QByteArray("wrong") << 0600 << QByteArray("refused");
    QTest::newRow("password file readable by others")
        << QByteArray("secret") << 0644 << QByteArray("may be read by others");
}

void TestE2ePublish::refusedLogin()
{
    QFETCH(QByteArray, password);
    QFETCH(int, mode);
    QFETCH(QByteArray, message);
    MosquittoBroker broker({QStringLiteral("talvik:secret")});
    QVERIFY(broker.start());
    ProgramRun run;
    const QString passwordFile = run.path(QStringLiteral("mqtt-password"));
    {
        QFile f(passwordFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(password + '\n');
    }
    QVERIFY(::chmod(QFile::encodeName(passwordFile).constData(), mode_t(mode)) == 0);
    run.keepStandardError();
    QVERIFY(startProgram(
        run, broker.port(),
        {QStringLiteral("User=talvik"), QStringLiteral("PasswordFile=") + passwordFile}));

    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += run.standardError()).contains(message), 30000);
    if (mode == 0600) {
        // Tried again and again (1, 2, 4 s apart), told once.
        QTRY_VERIFY_WITH_TIMEOUT(linesContaining(broker.log(), "not authorised") >= 3, 30000);
        QCOMPARE(
            linesContaining(run.outLines(QStringLiteral("*.txt")).join(u'\n').toUtf8(), "MQTT"), 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= 3, 30000);
        QVERIFY(!broker.log().contains("talvik90-"));
    }
    QCOMPARE(run.terminate(), 0);
    errors += run.standardError();
    QCOMPARE(linesContaining(errors, "MQTT"), 1);
    QVERIFY(!errors.contains(password + '\n'));
}

// A Counter against the id rule: said at the start, in the event log and on
// standard error, with the reason; nothing reaches the broker, and the
// monitor records as ever.
void TestE2ePublish::refusedCounterId()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    ProgramRun run;
    run.keepStandardError();
    QVERIFY(startProgram(run, broker.port(), {QStringLiteral("Counter=door 1")}));
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += run.standardError()).contains("cannot publish under the counter id \"door 1\""),
        30000);
    QVERIFY2(errors.contains("holds U+0020") && errors.contains("nothing is published"),
             errors.constData());
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= 2, 30000);
    QCOMPARE(linesContaining(run.outLines(QStringLiteral("*.txt")).join(u'\n').toUtf8(),
                             "cannot publish under the counter id"),
             1);
    QVERIFY(!broker.log().contains("talvik90-"));
    QCOMPARE(run.terminate(), 0);
}

// The counter switched on after the program, at the first start and at a
// restart: while it is silent the state carries no total (Home Assistant
// would take a 0 as a new meter cycle), and no total ever falls.
void TestE2ePublish::noFalseTotals()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), {kTopic + QStringLiteral("state")}, QStringLiteral("totals"));
    QVERIFY(sub.started());
    ProgramRun run;
    QVERIFY(run.startCounter({1, 7000, {}, 0}));
    QVERIFY(run.counter().tell(QStringLiteral("silent")));
    QVERIFY(startProgram(run, broker.port(), {}, false));

    auto states = [&] {
        QList<QJsonObject> out;
        for (const Received &m : sub.on(kTopic + QStringLiteral("state")))
            out.append(json(m.payload));
        return out;
    };
    auto withTotal = [&] {
        int n = 0;
        for (const QJsonObject &o : states())
            n += o.contains(QStringLiteral("total")) ? 1 : 0;
        return n;
    };
    qsizetype rowsAtStart = 0;
    for (int start = 0; start < 2; ++start) {
        // Five seconds of a silent counter, told by the rows written meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= rowsAtStart + 5, 60000);
        const qsizetype seen = states().size();
        QVERIFY(seen >= 1);
        QVERIFY(run.counter().tell(QStringLiteral("speak")));
        const int totalsBefore = withTotal();
        QTRY_VERIFY_WITH_TIMEOUT(withTotal() >= totalsBefore + 3, 60000);
        if (start == 0) {
            QCOMPARE(run.terminate(), 0);
            QVERIFY(run.counter().tell(QStringLiteral("silent")));
            rowsAtStart = run.dayRows().size();
            QVERIFY(run.start({QStringLiteral("--headless")}));
        }
    }
    QCOMPARE(run.terminate(), 0);

    int last = 0;
    int without = 0;
    for (const QJsonObject &o : states()) {
        if (!o.contains(QStringLiteral("total"))) {
            ++without;
            continue;
        }
        const int total = o.value(QStringLiteral("total")).toInt();
        QVERIFY2(total >= 7000 && total >= last,
                 qPrintable(QStringLiteral("%1 after %2").arg(total).arg(last)));
        last = total;
    }
    // Both starts published their state while the counter was silent.
    QVERIFY(without >= 2);
}

// Two sites whose locations share a name, told apart by their prefixes:
// both publish side by side, each connection stays up (one "online" each).
void TestE2ePublish::twoSitesOneLocation()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(),
                   {QStringLiteral("+/Wejscie_A/#"), QStringLiteral("homeassistant/#")},
                   QStringLiteral("sites"));
    QVERIFY(sub.started());
    ProgramRun a;
    ProgramRun b;
    QVERIFY(startProgram(a, broker.port(), {QStringLiteral("Topic=siteA")}));
    QVERIFY(startProgram(b, broker.port(), {QStringLiteral("Topic=siteB")}));
    const QString recordA = QStringLiteral("siteA/Wejscie_A/record");
    const QString recordB = QStringLiteral("siteB/Wejscie_A/record");
    QTRY_VERIFY_WITH_TIMEOUT(sub.on(recordA).size() >= 10 && sub.on(recordB).size() >= 10, 60000);
    for (const QString &site : {QStringLiteral("siteA"), QStringLiteral("siteB")}) {
        const QList<Received> availability =
            sub.on(site + QStringLiteral("/Wejscie_A/availability"));
        QCOMPARE(availability.size(), 1);
        QCOMPARE(availability.first().payload, QByteArray("online"));
        QVERIFY(!sub.on(QStringLiteral("homeassistant/sensor/talvik90_%1_Wejscie_A_total/config")
                            .arg(site))
                     .isEmpty());
    }
    QCOMPARE(a.terminate(), 0);
    QCOMPARE(b.terminate(), 0);
}

// Two monitors with the same prefix and location: the one the broker takes
// the id from says so once (standard error and event log) and backs off, so
// the other publishes without flapping.
void TestE2ePublish::sameIdTakenOver()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), {kTopic + QStringLiteral("availability")},
                   QStringLiteral("takeover"));
    QVERIFY(sub.started());
    ProgramRun first;
    first.keepStandardError();
    QVERIFY(startProgram(first, broker.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!sub.on(kTopic + QStringLiteral("availability")).isEmpty(), 30000);
    ProgramRun second;
    QVERIFY(startProgram(second, broker.port()));

    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += first.standardError())
                                 .contains("another monitor publishes as talvik90/Wejscie_A"),
                             30000);
    // A broker that only closes the taken connection (and publishes the last
    // will of it) lets the two take turns twice before it is told: at most
    // four "online" and their "offline"; after that, ten seconds of the
    // second one's rows without a single change of the availability.
    QByteArrayList seen;
    for (const Received &m : sub.on(kTopic + QStringLiteral("availability")))
        seen.append(m.payload);
    const qsizetype changes = seen.size();
    QVERIFY2(changes <= 8, seen.join(' ').constData());
    const qsizetype rows = second.dayRows().size();
    QTRY_VERIFY_WITH_TIMEOUT(second.dayRows().size() >= rows + 10, 60000);
    QCOMPARE(sub.on(kTopic + QStringLiteral("availability")).size(), changes);
    errors += first.standardError();
    QCOMPARE(linesContaining(errors, "another monitor"), 1);
    const QByteArray log = first.outLines(QStringLiteral("*.txt")).join(u'\n').toUtf8();
    QCOMPARE(linesContaining(log, "inny monitor publikuje jako talvik90/Wejscie_A"), 1);
    // The second one's "online" is what stands.
    QCOMPARE(retained(broker.port(), kTopic + QStringLiteral("availability")),
             QByteArray("online"));
    QCOMPARE(first.terminate(), 0);
    QCOMPARE(second.terminate(), 0);
}

// Once publishing has begun under an id, the settings keep it: the
// location renamed, the records go on under the old id, the files take the
// new name.
void TestE2ePublish::renameKeepsCounterId()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), {QStringLiteral("talvik90/+/record")}, QStringLiteral("rename"));
    QVERIFY(sub.started());
    ProgramRun run;
    QVERIFY(startProgram(run, broker.port()));
    QTRY_VERIFY_WITH_TIMEOUT(recordTimes(sub).size() >= 2, 60000);
    const QString ini = run.path(QStringLiteral("bin/talvik90.ini"));
    auto iniText = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? cp1250::decode(f.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(iniText().contains(QStringLiteral("Counter=Wejscie_A")), 10000);
    QCOMPARE(run.terminate(), 0);

    // Renamed as a person would, in an editor.
    QString text = iniText();
    text.replace(QStringLiteral("Lokalizacja=Wej"),
                 QStringLiteral("Lokalizacja=Hala B, dawniej Wej"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cp1250::encode(text));
    }
    const qsizetype before = recordTimes(sub).size();
    QVERIFY(run.start({QStringLiteral("--headless")}));
    QTRY_VERIFY_WITH_TIMEOUT(recordTimes(sub).size() >= before + 3, 60000);
    QVERIFY(sub.on(QStringLiteral("talvik90/Hala_B_dawniej_Wejscie_A/record")).isEmpty());
    const QJsonObject last = json(sub.on(kTopic + QStringLiteral("record")).last().payload);
    QCOMPARE(last.value(QStringLiteral("location")).toString(),
             QStringLiteral("Hala B, dawniej Wejście A"));
    QTRY_VERIFY_WITH_TIMEOUT(!run.outFiles(QStringLiteral("Hala B, dawniej*.csv")).isEmpty(),
                             10000);
    QCOMPARE(run.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestE2ePublish)
#include "tst_e2e_publish.moc"
