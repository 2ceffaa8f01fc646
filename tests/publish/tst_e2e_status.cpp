// The built program headless against the simulated counter, recording every
// second, with its status endpoint on: both routes, the refusals, and many
// clients at once while it records.

#include "support/program_run.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace
{

// Binding to port 0 lets the system choose an unused port, which is read back. The probe closes
// when it goes out of scope, leaving the port for the program under test to bind. A failed listen
// gives 0, which initTestCase checks for.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Sends `request` and reads until the server closes; the whole answer.
QByteArray exchange(quint16 port, const QByteArray &request, int timeoutMs = 20000)
{
    // A failed connection returns an empty array; cleanupTestCase relies on that to tell that
    // nothing listens any more.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(timeoutMs))
        return QByteArray();
    s.write(request);
    QByteArray answer;
    // One deadline covers the whole reading, so an answer that trickles in cannot stretch it by
    // restarting the wait. If the server never closes, what has arrived by then is returned.
    QDeadlineTimer deadline(timeoutMs);
    while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        s.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        answer += s.readAll();
    }
    // Bytes that came together with the close may still be in the socket's buffer after the loop
    // ends.
    return answer + s.readAll();
}

QByteArray get(quint16 port, const QByteArray &path)
{
    // No "Connection: close" is sent: exchange() depends on the server closing by itself after the
    // answer.
    return exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

QByteArray body(const QByteArray &answer)
{
    // Expects a blank line in the answer and skips its four bytes: in "A\r\n\r\nB" it is found at
    // 1, so the body starts at 5.
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

} // namespace

// One program run, started in initTestCase, serves the tests in turn, so its day rows keep growing
// from one to the next. Only listenerSettingsSaid starts a run of its own.
class TestE2eStatus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void routes_data();
    void routes();
    void statusAndMetrics();
    void slowRequestTimesOut();
    void manyClientsWhileRecording();
    void idleConnectionsMakeRoom();
    void promtoolAcceptsTheMetrics();
    void listenerSettingsSaid_data();
    void listenerSettingsSaid();

private:
    std::unique_ptr<ProgramRun> m_run;
    // Stays 0 until initTestCase picks a port; the tests send their requests there.
    quint16 m_port = 0;
};

void TestE2eStatus::initTestCase()
{
    m_run = std::make_unique<ProgramRun>();
    // Chosen before the settings are written, because they are what hands the port to the program.
    m_port = freePort();
    QVERIFY(m_port != 0);
    QVERIFY(m_run->startCounter({1, 500, {}, 0}));
    QVERIFY(m_run->writeSettings(
        {QStringLiteral("COM=") + m_run->counterLink(), QStringLiteral("Okres=1"),
         QStringLiteral("OkresJedn=0"), QStringLiteral("Lokalizacja=Hall"),
         QStringLiteral("Folder=") + m_run->outFolder(), QStringLiteral("[Http]"),
         QStringLiteral("Port=%1").arg(m_port)}));
    QVERIFY(m_run->start({QStringLiteral("--headless")}));
    // With rows already on file, statusAndMetrics can count on a valid last_record.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->dayRows().size() >= 2, 60000);
}

void TestE2eStatus::cleanupTestCase()
{
    // The program has to be gone, with exit code 0, before the empty answer below means anything.
    QCOMPARE(m_run->terminate(), 0);
    // The listener went with the program.
    QCOMPARE(get(m_port, "/metrics"), QByteArray());
}

// Status lines and headers of the answers that are no content.
void TestE2eStatus::routes_data()
{
    // Each row holds the raw request, the start of the expected answer and a header line it must
    // contain.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("unknown path") << QByteArray("GET /nothing HTTP/1.1\r\n\r\n")
                                  << QByteArray("HTTP/1.1 404") << QByteArray();
    QTest::newRow("POST") << QByteArray("POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                          << QByteArray("HTTP/1.1 405") << QByteArray("Allow: GET, HEAD\r\n");
    QTest::newRow("DELETE") << QByteArray("DELETE /status.json HTTP/1.1\r\n\r\n")
                            << QByteArray("HTTP/1.1 405") << QByteArray("Allow: GET, HEAD\r\n");
    QTest::newRow("no request line")
        << QByteArray("hello\r\n\r\n") << QByteArray("HTTP/1.1 400") << QByteArray();
    // The padding alone is 10000 bytes, above the 8192 of 8 KB, so the limit is passed whatever
    // the other header lines add.
    QTest::newRow("header over 8 KB")
        << QByteArray("GET /metrics HTTP/1.1\r\nX-Pad: " + QByteArray(10000, 'a') + "\r\n\r\n")
        << QByteArray("HTTP/1.1 431") << QByteArray();
}

void TestE2eStatus::routes()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, header);
    const QByteArray answer = exchange(m_port, request);
    // Only the protocol version and the code are compared, so the reason phrase may change freely.
    QVERIFY2(answer.startsWith(status), answer.left(200).constData());
    // Rows that expect no particular header leave the column empty, and an empty array is
    // contained in any answer.
    QVERIFY(answer.contains(header));
    QVERIFY(answer.contains("Connection: close\r\n"));
    // HEAD: the length of what GET would send, and no body.
    if (request.startsWith("HEAD")) {
        QVERIFY(!answer.contains("Content-Length: 0\r\n"));
        QVERIFY(answer.endsWith("\r\n\r\n"));
    }
}

void TestE2eStatus::statusAndMetrics()
{
    const QByteArray status = get(m_port, "/status.json");
    QVERIFY2(status.startsWith("HTTP/1.1 200 OK\r\n"), status.constData());
    QVERIFY(status.contains("Content-Type: application/json"));
    // Text that is no JSON gives an empty object, whose total reads as 0, so the next check fails
    // on it too.
    const QJsonObject o = QJsonDocument::fromJson(body(status)).object();
    QVERIFY(o.value(QStringLiteral("total")).toInt() >= 500);
    QCOMPARE(o.value(QStringLiteral("link")).toString(), QStringLiteral("up"));
    // The version is written out here, so this line has to change along with the program's
    // version.
    QCOMPARE(o.value(QStringLiteral("version")).toString(), QStringLiteral("2.2.9"));
    QCOMPARE(o.value(QStringLiteral("counter")).toString(), QStringLiteral("Hall"));
    const QDateTime last =
        QDateTime::fromString(o.value(QStringLiteral("last_record")).toString(), Qt::ISODate);
    QVERIFY(last.isValid());

    const QByteArray metrics = get(m_port, "/metrics");
    QVERIFY2(metrics.startsWith("HTTP/1.1 200 OK\r\n"), metrics.constData());
    QVERIFY(metrics.contains("Content-Type: text/plain; version=0.0.4"));
    const QByteArray text = body(metrics);
    QVERIFY(text.contains("# TYPE talvik90_persons_total counter\n"));
    QVERIFY(text.contains("# TYPE talvik90_reading gauge\n"));
    QVERIFY(text.contains("talvik90_link_up{counter=\"Hall\"} 1\n"));
    // Every sample line is "name{labels} number".
    static const QRegularExpression sample(
        QStringLiteral("^talvik90_[a-z_]+\\{counter=\"Hall\"\\} -?[0-9]+$"));
    // Counted so that the loop cannot pass by finding no samples at all. A metric added to or
    // taken from the endpoint changes the 4 expected below.
    int samples = 0;
    for (const QByteArray &line : text.split('\n')) {
        // Splitting leaves an empty piece after the last newline; lines with "#" are the format's
        // comments, such as TYPE.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        ++samples;
        // The pattern takes whole numbers only: a timestamp written as 1.7e+09 would fail.
        QVERIFY2(sample.match(QString::fromUtf8(line)).hasMatch(), line.constData());
    }
    QCOMPARE(samples, 4);
    // A new record may be written between the two requests, so only the first six digits are
    // compared. For 1700000123 that is "170000", which matches any time from 1700000000 to
    // 1700009999.
    QVERIFY(text.contains("talvik90_last_record_timestamp_seconds{counter=\"Hall\"} " +
                          QByteArray::number(last.toSecsSinceEpoch()).left(6)));
}

// A client that sends half a header and nothing more is answered 408 and
// closed after a few seconds; the others are served meanwhile.
void TestE2eStatus::slowRequestTimesOut()
{
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(slow.waitForConnected(10000));
    // The blank line that ends a header is left out, so the server has to keep waiting for more.
    slow.write("GET /metrics HTTP/1.1\r\nHost: x\r\n");
    QVERIFY(get(m_port, "/status.json").startsWith("HTTP/1.1 200"));
    QByteArray answer;
    // The macro evaluates its expression again and again, so the answer is gathered over the tries
    // and may arrive in pieces.
    QTRY_VERIFY_WITH_TIMEOUT((answer += slow.readAll()).startsWith("HTTP/1.1 408"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, 30000);
}

// 50 clients at once, all answered, while the monitor records every second
// without a gap.
void TestE2eStatus::manyClientsWhileRecording()
{
    const qsizetype rows = m_run->dayRows().size();
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // Sized once and never resized, because the readyRead handlers keep pointers to its elements.
    std::vector<QByteArray> answers(50);
    for (int i = 0; i < 50; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        // No waiting here: the sockets make progress together in the event loop that the QTRY
        // below runs. Even numbers ask for the status and odd ones for the metrics, 25 each.
        s->connectToHost(QHostAddress::LocalHost, m_port);
        QByteArray *answer = &answers[size_t(i)];
        QTcpSocket *raw = s.get();
        connect(raw, &QTcpSocket::connected, raw, [raw, i] {
            raw->write(i % 2 ? "GET /metrics HTTP/1.1\r\n\r\n"
                             : "GET /status.json HTTP/1.1\r\n\r\n");
        });
        connect(raw, &QTcpSocket::readyRead, raw, [raw, answer] { *answer += raw->readAll(); });
        clients.push_back(std::move(s));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(answers.begin(), answers.end(),
                                         [](const QByteArray &a) {
                                             return a.startsWith("HTTP/1.1 200 OK") &&
                                                    a.contains("\r\n\r\n") && a.endsWith('\n');
                                         }),
                             30000);
    // Counted from before the first client connected, so new rows show that recording went on.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->dayRows().size() >= rows + 2, 30000);
    const QList<QStringList> all = m_run->dayRows();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Covers every row of the day, not just those written during this test. Rows at 12:00:07 and
    // 12:00:09 are 2 s apart and fail, as does a repeated second, which gives 0.
    for (qsizetype i = 1; i < all.size(); ++i)
        QCOMPARE(QDateTime::fromString(all[i - 1][0] + u' ' + all[i - 1][1], format)
                     .secsTo(QDateTime::fromString(all[i][0] + u' ' + all[i][1], format)),
                 1);
}

// More idle connections than the endpoint keeps: the oldest make room, and
// a request is still answered.
void TestE2eStatus::idleConnectionsMakeRoom()
{
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 70; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, m_port);
        // Connecting one after the other makes the front of the vector the oldest connection, the
        // one checked at the end.
        QVERIFY(s->waitForConnected(10000));
        idle.push_back(std::move(s));
    }
    // The idle sockets are still held in the vector, so these requests arrive while the endpoint
    // is crowded.
    for (int i = 0; i < 5; ++i)
        QVERIFY(get(m_port, "/status.json").startsWith("HTTP/1.1 200"));
    // The first ones were let go.
    QTRY_COMPARE_WITH_TIMEOUT(idle.front()->state(), QAbstractSocket::UnconnectedState, 10000);
}

// Prometheus's own check of the exposition format and its naming rules.
void TestE2eStatus::promtoolAcceptsTheMetrics()
{
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty())
        QSKIP("promtool (Debian package prometheus) is not installed");
    const QByteArray text = body(get(m_port, "/metrics"));
    // Makes sure the tool is given real metrics and not an empty or failed answer.
    QVERIFY(text.contains("talvik90_reading"));
    QProcess check;
    // Complaints on either output stream end up in the one text checked below.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    QVERIFY(check.waitForStarted(10000));
    check.write(text);
    // The tool reads standard input to its end; left open, it would keep waiting and the test
    // would time out.
    check.closeWriteChannel();
    QVERIFY(check.waitForFinished(30000));
    const QByteArray output = check.readAll();
    // Any output fails the test, even with exit code 0, so mere remarks on naming count too.
    QVERIFY2(check.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
}

// A listener beyond this computer is said loudly at the start; a port that
// is none is said, not taken silently as "no listener".
void TestE2eStatus::listenerSettingsSaid_data()
{
    QTest::addColumn<QString>("listen");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("said");
    // Both rows can use the same port, since each run is terminated before the next one starts.
    // The other ports are no valid numbers: 99999 is above 65535, the highest TCP port, and "abc"
    // is not numeric.
    const QString free = QString::number(freePort());
    QTest::newRow("0.0.0.0") << "0.0.0.0" << free
                             << QByteArray("WARNING: the status endpoint listens on 0.0.0.0");
    QTest::newRow("::") << "::" << free << QByteArray("WARNING: the status endpoint listens on ::");
    QTest::newRow("port 99999") << "127.0.0.1"
                                << "99999" << QByteArray("[Http] Port \"99999\" is no TCP port");
    QTest::newRow("port abc") << "127.0.0.1"
                              << "abc" << QByteArray("[Http] Port \"abc\" is no TCP port");
}

void TestE2eStatus::listenerSettingsSaid()
{
    QFETCH(QString, listen);
    QFETCH(QString, port);
    QFETCH(QByteArray, said);
    // A separate run, as the shared one is still going with its own settings. No counter is
    // started for it: the message has to come without one.
    ProgramRun run;
    run.keepStandardError();
    QVERIFY(
        run.writeSettings({QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0"),
                           QStringLiteral("Lokalizacja=Hall"), QStringLiteral("[Http]"),
                           QStringLiteral("Listen=") + listen, QStringLiteral("Port=") + port}));
    QVERIFY(run.start({QStringLiteral("--headless")}));
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += run.standardError()).contains(said), 30000);
    // Exit code 0 for the bad ports as well: such a setting is reported but does not make the
    // program fail.
    QCOMPARE(run.terminate(), 0);
}

// Runs without a display, yet with the event loop that the sockets and QTRY macros need.
QTEST_GUILESS_MAIN(TestE2eStatus)
#include "tst_e2e_status.moc"
