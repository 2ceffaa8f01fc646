// The one MQTT layer against a real Mosquitto broker: the states it goes
// through, the back-off after failures, a refused login, TLS with a CA file
// (verified, another CA, a CA file that cannot be read), and the write gate
// that keeps acknowledgements back until the owner has stored the messages.

#include "mqtt/back_off.h"
#include "mqtt/mqtt_client.h"
#include "publish/broker_fixture.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using State = mqtt::Client::State;
using Error = mqtt::Client::Error;

namespace
{

mqtt::Client::Options options(quint16 port, const QString &id)
{
    mqtt::Client::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = port;
    o.clientId = id;
    o.keepAliveSeconds = 10;
    return o;
}

QList<State> states(const QSignalSpy &spy)
{
    QList<State> list;
    for (const QList<QVariant> &args : spy)
        list.append(args.first().value<State>());
    return list;
}

// A CA and a certificate for 127.0.0.1 signed by it, made with openssl.
bool makeCertificates(const TempFolder &folder, const QString &ca, bool server)
{
    auto run = [](const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/openssl"), args);
        const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
        if (!ok)
            qWarning("openssl %s: %s", qPrintable(args.join(u' ')), p.readAll().constData());
        return ok;
    };
    const QString ec = QStringLiteral("ec"), curve = QStringLiteral("ec_paramgen_curve:P-256");
    if (!run({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-days", "2", "-subj",
              "/CN=" + ca, "-keyout", folder.path(ca + ".key"), "-out", folder.path(ca + ".crt")}))
        return false;
    if (!server)
        return true;
    folder.writeBytes(folder.path("san.ext"), "subjectAltName=IP:127.0.0.1\n");
    return run({"req", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-subj", "/CN=127.0.0.1",
                "-keyout", folder.path("server.key"), "-out", folder.path("server.csr")}) &&
           run({"x509", "-req", "-in", folder.path("server.csr"), "-CA", folder.path(ca + ".crt"),
                "-CAkey", folder.path(ca + ".key"), "-CAcreateserial", "-days", "2", "-extfile",
                folder.path("san.ext"), "-out", folder.path("server.crt")});
}

} // namespace

class TestMqttClient : public QObject
{
    Q_OBJECT
private slots:
    void backOffWaits_data();
    void backOffWaits();
    void connectsPublishesStops();
    void unreachableThenBack();
    void refusedLogin();
    void tls_data();
    void tls();
    void gateHoldsAcknowledgements_data();
    void gateHoldsAcknowledgements();
};

void TestMqttClient::backOffWaits_data()
{
    QTest::addColumn<int>("ceilingS");
    QTest::addColumn<QList<int>>("waitsS"); // after 1, 2, ... failures in a row
    QTest::newRow("broker: 1 s doubling to 10 s") << 10 << QList<int>{1, 2, 4, 8, 10, 10};
    QTest::newRow("database: to 30 s") << 30 << QList<int>{1, 2, 4, 8, 16, 30, 30};
}

void TestMqttClient::backOffWaits()
{
    QFETCH(int, ceilingS);
    QFETCH(QList<int>, waitsS);
    BackOff backOff(1s, std::chrono::seconds(ceilingS));
    QVERIFY(backOff.due().hasExpired());
    for (int expected : waitsS)
        QCOMPARE(backOff.failed(), std::chrono::milliseconds(expected * 1000));
    QVERIFY(!backOff.due().hasExpired());
    backOff.reset();
    QCOMPARE(backOff.failed(), std::chrono::milliseconds(1000));
}

// Connecting, connected, a QoS 1 message acknowledged, the will not sent at
// a clean stop.
void TestMqttClient::connectsPublishesStops()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    mqtt::Client::Options o = options(broker.port(), QStringLiteral("plain"));
    o.willTopic = QStringLiteral("t/will");
    o.willPayload = "gone";
    mqtt::Client client(o);
    QSignalSpy changed(&client, &mqtt::Client::stateChanged);
    QSignalSpy acknowledged(&client, &mqtt::Client::acknowledged);
    QCOMPARE(client.publish(QStringLiteral("t/a"), "early", 1, true), 0);
    client.start();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), State::Connected, 10000);
    QCOMPARE(states(changed), (QList<State>{State::Connecting, State::Connected}));
    const int id = client.publish(QStringLiteral("t/a"), "hello", 1, true);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!acknowledged.isEmpty(), 10000);
    QCOMPARE(acknowledged.first().first().toInt(), id);

    client.stop(QDeadlineTimer(5000));
    QCOMPARE(client.state(), State::Disconnected);
    QCOMPARE(client.error(), Error::NoError);
    // Retained both: a subscriber that has the message would have the will too.
    Subscriber sub(broker.port(), {QStringLiteral("t/#")}, QStringLiteral("sub"));
    QVERIFY(sub.started());
    QTRY_COMPARE_WITH_TIMEOUT(sub.on(QStringLiteral("t/a")).size(), 1, 10000);
    QCOMPARE(sub.on(QStringLiteral("t/a")).first().payload, QByteArray("hello"));
    QTest::qWait(200);
    QVERIFY(sub.on(QStringLiteral("t/will")).isEmpty());
}

// No broker: failures told with the reason, tried again not sooner than the
// back-off says; once the broker is there the client connects by itself.
void TestMqttClient::unreachableThenBack()
{
    MosquittoBroker broker; // its port, not yet listened on
    mqtt::Client client(options(broker.port(), QStringLiteral("patient")));
    QSignalSpy errors(&client, &mqtt::Client::errorOccurred);
    QElapsedTimer clock;
    clock.start();
    client.start();
    QTRY_VERIFY_WITH_TIMEOUT(errors.size() >= 2, 10000);
    QVERIFY(clock.elapsed() >= 900); // 1 s after the first failure
    QCOMPARE(errors.first().first().value<Error>(), Error::Unreachable);
    QVERIFY2(errors.first().at(1).toString().contains(QStringLiteral("refused")),
             qPrintable(errors.first().at(1).toString()));
    QCOMPARE(client.state(), State::Disconnected);

    QVERIFY(broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), State::Connected, 20000);
    QCOMPARE(client.error(), Error::NoError);
    // Lost: told as such, and back again.
    errors.clear();
    broker.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
    QCOMPARE(errors.first().first().value<Error>(), Error::ConnectionLost);
    QVERIFY(broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), State::Connected, 20000);
}

void TestMqttClient::refusedLogin()
{
    MosquittoBroker broker({QStringLiteral("talvik:secret")});
    QVERIFY(broker.start());
    mqtt::Client::Options o = options(broker.port(), QStringLiteral("wrong"));
    o.credentials.user = QStringLiteral("talvik");
    o.credentials.password = "nope";
    mqtt::Client client(o);
    QSignalSpy errors(&client, &mqtt::Client::errorOccurred);
    client.start();
    QTRY_VERIFY_WITH_TIMEOUT(errors.size() >= 2, 15000); // and tried again
    QCOMPARE(errors.first().first().value<Error>(), Error::Refused);
    QVERIFY2(client.errorString().contains(QStringLiteral("not authorised")),
             qPrintable(client.errorString()));
    QVERIFY(client.state() == State::Refused || client.state() == State::Connecting);
}

// TLS: a broker whose certificate the CA file verifies; one signed by another
// CA; a CA file that cannot be read, which is an error before any connection.
void TestMqttClient::tls_data()
{
    QTest::addColumn<QString>("caFile"); // in the test's folder
    QTest::addColumn<bool>("connects");
    QTest::newRow("verified") << "ca.crt" << true;
    QTest::newRow("another CA") << "other.crt" << false;
    QTest::newRow("CA file missing") << "missing.crt" << false;
}

void TestMqttClient::tls()
{
    QFETCH(QString, caFile);
    QFETCH(bool, connects);
    TempFolder folder;
    QVERIFY(makeCertificates(folder, QStringLiteral("ca"), true));
    QVERIFY(makeCertificates(folder, QStringLiteral("other"), false));
    MosquittoBroker broker;
    broker.setListenerOptions({"cafile " + folder.path("ca.crt"),
                               "certfile " + folder.path("server.crt"),
                               "keyfile " + folder.path("server.key")});
    QVERIFY(broker.start());

    QString error;
    const auto credentials =
        mqtt::readCredentials(QString(), QString(), folder.path(caFile), &error);
    QCOMPARE(credentials.has_value(), caFile != QLatin1String("missing.crt"));
    if (!credentials)
        QVERIFY2(error.contains(QStringLiteral("cannot be read")), qPrintable(error));

    // The client checks the library's answer too (the file may go after the start).
    mqtt::Client::Options o = options(broker.port(), QStringLiteral("tls"));
    o.credentials.caFile = folder.path(caFile);
    mqtt::Client client(o);
    QSignalSpy errors(&client, &mqtt::Client::errorOccurred);
    client.start();
    if (connects) {
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), State::Connected, 15000);
        QSignalSpy acknowledged(&client, &mqtt::Client::acknowledged);
        QVERIFY(client.publish(QStringLiteral("t/tls"), "sealed", 1, false) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!acknowledged.isEmpty(), 10000);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 15000);
    const Error expected =
        caFile == QLatin1String("missing.crt") ? Error::SetupError : Error::TlsError;
    QCOMPARE(errors.first().first().value<Error>(), expected);
    QCOMPARE(client.state(), State::Refused);
    if (expected == Error::SetupError) // no connection was even begun
        QVERIFY2(!broker.log().contains("New connection"), broker.log().constData());
}

// A persistent session's QoS 1 message read while the gate is shut is not
// acknowledged: a client that goes away then gets it again at its next
// connection. With the gate open it is acknowledged and not sent again.
void TestMqttClient::gateHoldsAcknowledgements_data()
{
    QTest::addColumn<bool>("storeAtOnce");
    QTest::addColumn<int>("deliveries");
    QTest::newRow("shut: sent again") << false << 2;
    QTest::newRow("open: once") << true << 1;
}

void TestMqttClient::gateHoldsAcknowledgements()
{
    QFETCH(bool, storeAtOnce);
    QFETCH(int, deliveries);
    MosquittoBroker broker;
    QVERIFY(broker.start());
    mqtt::Client::Options o = options(broker.port(), QStringLiteral("keeper"));
    o.protocol = mqtt::Client::Protocol::V5;
    o.persistentSession = true;
    o.sessionExpirySeconds = 600;
    o.subscriptions = {QStringLiteral("g/#")};
    // As the collector: the gate is open while every message read is stored.
    int received = 0;
    int stored = 0;
    auto session = [&] {
        auto c = std::make_unique<mqtt::Client>(o);
        c->setWriteGate([&] { return stored == received; });
        connect(c.get(), &mqtt::Client::messageReceived, c.get(), [&] {
            ++received;
            if (storeAtOnce)
                ++stored;
        });
        c->start();
        return c;
    };
    auto keeper = session();
    QTRY_COMPARE_WITH_TIMEOUT(keeper->state(), State::Connected, 10000);

    mqtt::Client publisher(options(broker.port(), QStringLiteral("sender")));
    publisher.start();
    QTRY_COMPARE_WITH_TIMEOUT(publisher.state(), State::Connected, 10000);
    QVERIFY(publisher.publish(QStringLiteral("g/1"), "stored?", 1, false) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(received, 1, 10000);
    QTest::qWait(300); // an acknowledgement, if any, reaches the broker

    keeper.reset(); // gone without a word, as a killed collector
    stored = received = 1;
    storeAtOnce = true;
    keeper = session();
    QTRY_COMPARE_WITH_TIMEOUT(keeper->state(), State::Connected, 10000);
    if (deliveries == 2)
        QTRY_COMPARE_WITH_TIMEOUT(received, 2, 10000);
    else
        QTest::qWait(1000); // nothing more may come
    QCOMPARE(received, deliveries);
}

QTEST_GUILESS_MAIN(TestMqttClient)
#include "tst_mqtt_client.moc"
