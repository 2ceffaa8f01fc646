// The "Publikowanie" page driven as a person would, against a real Mosquitto
// broker and the simulated counter: a broker entered, tried with "Test", OK,
// the light goes to connected and records arrive at a subscriber without a
// restart; a changed counter id is asked about; a wrong password shows the
// refusal with its reason.
#include "publish/broker_fixture.h"
#include "publish/publishing.h"
#include "support/counter_fixture.h"
#include "widgets/publish_page.h"
#include "widgets/publish_settings.h"
#include "widgets/windows_fixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

namespace
{
constexpr int kWaitMs = 30000;
const QColor kGreen(160, 255, 160);
const QColor kRed(255, 160, 160);
} // namespace

class TestPublishPage : public QObject
{
    Q_OBJECT
private slots:
    void brokerEnteredAndApplied_data();
    void brokerEnteredAndApplied();
};

void TestPublishPage::brokerEnteredAndApplied_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << QByteArray("secret") << true;
    QTest::newRow("wrong password") << QByteArray("wrong") << false;
}

void TestPublishPage::brokerEnteredAndApplied()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, accepted);
    MosquittoBroker broker({QStringLiteral("talvik:secret")});
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), {QStringLiteral("talvik90/#")}, QStringLiteral("page"),
                   {QStringLiteral("talvik"), QStringLiteral("secret")});
    QVERIFY(sub.started());

    WindowsFixture f;
    const QString link = f.path(QStringLiteral("counter"));
    CounterFixture counter({1, 1000, link.toStdString(), 0});
    QVERIFY(counter.startCounter());
    f.writeSettings({QStringLiteral("COM=") + link, QStringLiteral("Okres=1"),
                     QStringLiteral("OkresJedn=0"), QStringLiteral("Lokalizacja=Wejście A")});
    // Real time: delivery publishes what lies after its start.
    const QDateTime start = QDateTime::currentDateTime();
    f.clock.set(start);
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer clockTimer;
    QObject::connect(&clockTimer, &QTimer::timeout,
                     [&] { f.clock.set(start.addMSecs(elapsed.elapsed())); });
    clockTimer.start(20);
    f.start(WindowsFixture::Ticks::Running);
    QStringList warnings;
    Publishing publishing(f.monitor(), isoFormat(),
                          [&](const QString &line) { warnings.append(line); });
    PublishPage *page = attachPublishPage(f.dialog(), publishing, f.prompts);
    QCOMPARE(publishing.status().state, PublishStatus::State::Off);

    const QString passwordFile = f.path(QStringLiteral("mqtt-password"));
    {
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(password + '\n');
    }
    QVERIFY(::chmod(QFile::encodeName(passwordFile).constData(), 0600) == 0);

    page->show();
    auto *status = page->findChild<QLabel *>(QStringLiteral("lblMqttStatus"));
    auto *testResult = page->findChild<QLabel *>(QStringLiteral("lblMqttTest"));
    QCOMPARE(status->text(), QStringLiteral("Wyłączone"));
    auto type = [&](const char *name, const QString &text) {
        auto *e = page->findChild<QLineEdit *>(QString::fromLatin1(name));
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    type("edMqttHost", QStringLiteral("127.0.0.1"));
    type("edMqttPort", QString::number(broker.port()));
    type("edMqttUser", QStringLiteral("talvik"));
    type("edMqttPasswordFile", passwordFile);
    auto click = [&](const char *name) {
        QTest::mouseClick(page->findChild<QPushButton *>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    };

    // "Test" says what the broker answered, before anything is applied.
    click("btnMqttTest");
    QTRY_VERIFY_WITH_TIMEOUT(
        testResult->text().startsWith(accepted ? QStringLiteral("Broker przyjął")
                                               : QStringLiteral("Broker odmówił: ")),
        kWaitMs);
    QCOMPARE(publishing.status().state, PublishStatus::State::Off);

    click("btnOK");
    QVERIFY(!page->isVisible());
    QCOMPARE(
        profile::readString(f.iniPath(), QStringLiteral("Mqtt"), QStringLiteral("Host"), QString()),
        QStringLiteral("127.0.0.1"));
    if (!accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Odmowa: ")), kWaitMs);
        QVERIFY(status->text().size() > QStringLiteral("Odmowa: ").size());
        QCOMPARE(status->palette().color(QPalette::Window), kRed);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Połączono z 127.0.0.1")),
                             kWaitMs);
    QCOMPARE(status->palette().color(QPalette::Window), kGreen);
    QTRY_VERIFY_WITH_TIMEOUT(sub.on(QStringLiteral("talvik90/Wejscie_A/record")).size() >= 2,
                             kWaitMs);

    // A new counter id is a new counter to Home Assistant: asked first, and
    // No keeps the id.
    page->show();
    type("edMqttCounter", QStringLiteral("Brama 2"));
    f.prompts.answers = {false};
    click("btnOK");
    QVERIFY(page->isVisible());
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("question"));
    QVERIFY(f.prompts.shown.last().text.contains(QStringLiteral("Home Assistant")));
    QCOMPARE(publishing.settings().mqtt.counterId, QStringLiteral("Wejscie_A"));
    // Yes: publishing goes on under the new id, still without a restart.
    f.prompts.answers = {true};
    click("btnOK");
    QTRY_VERIFY_WITH_TIMEOUT(!sub.on(QStringLiteral("talvik90/Brama_2/record")).isEmpty(), kWaitMs);
}

QTEST_MAIN(TestPublishPage)
#include "tst_publish_page.moc"
