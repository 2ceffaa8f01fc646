// Publishing when the clock misleads, with the built program headless, a
// real broker and a real clock shift (libfaketime in the program only): a
// clock set back while running, a cursor written while the clock ran a day
// fast, a cursor far in the future. Every daily row still reaches the
// broker, and a cursor that had to be corrected is said once.

#include "broker_fixture.h"
#include "support/program_run.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace
{

const QString kLocation = QStringLiteral("Hala");
const QString kTopic = QStringLiteral("talvik90/Hala/record");
const QString kFakeTime = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

// The program's clock is shifted by what `file` holds ("+0", "-120s", "+1d"),
// read again at every look at the clock; timers keep the real monotonic clock.
void fakeClock(const QString &file, const QByteArray &shift)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(shift + '\n');
    f.close();
    qputenv("LD_PRELOAD", kFakeTime.toLocal8Bit());
    qputenv("FAKETIME_TIMESTAMP_FILE", file.toLocal8Bit());
    qputenv("FAKETIME_NO_CACHE", "1");
    qputenv("DONT_FAKE_MONOTONIC", "1");
}

void realClock()
{
    for (const char *name :
         {"LD_PRELOAD", "FAKETIME_TIMESTAMP_FILE", "FAKETIME_NO_CACHE", "DONT_FAKE_MONOTONIC"})
        qunsetenv(name);
}

bool startProgram(ProgramRun &run, quint16 brokerPort)
{
    run.keepStandardError();
    if (!run.startCounter({1, 1000, {}, 0}))
        return false;
    return run.writeSettings(
               {QStringLiteral("COM=") + run.counterLink(), QStringLiteral("Okres=1"),
                QStringLiteral("OkresJedn=0"), QStringLiteral("Lokalizacja=") + kLocation,
                QStringLiteral("Folder=") + run.outFolder(), QStringLiteral("[Mqtt]"),
                QStringLiteral("Host=127.0.0.1"), QStringLiteral("Port=%1").arg(brokerPort)}) &&
           run.start({QStringLiteral("--headless")});
}

QString rowTime(const QStringList &row)
{
    const QDateTime t =
        QDateTime::fromString(row[0] + u' ' + row[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

// The rows (their times) that no record message carries.
QStringList unpublished(const QList<QStringList> &rows, Subscriber &sub)
{
    QSet<qint64> sent;
    for (const Received &m : sub.on(kTopic))
        sent.insert(QDateTime::fromString(QJsonDocument::fromJson(m.payload)
                                              .object()
                                              .value(QStringLiteral("time"))
                                              .toString(),
                                          Qt::ISODate)
                        .toSecsSinceEpoch());
    QStringList missing;
    for (const QStringList &row : rows) {
        if (!sent.contains(QDateTime::fromString(rowTime(row), Qt::ISODate).toSecsSinceEpoch()))
            missing.append(rowTime(row));
    }
    return missing;
}

} // namespace

class TestE2ePublishClock : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { realClock(); }
    void clockSetBackWhileRunning();
    void cursorLaterThanEveryRow_data();
    void cursorLaterThanEveryRow();
};

// Rows after the clock went back 120 s carry earlier times than the ones
// already published: they are published all the same.
void TestE2ePublishClock::clockSetBackWhileRunning()
{
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), {QStringLiteral("talvik90/#")}, QStringLiteral("setback"));
    QVERIFY(sub.started());
    ProgramRun run;
    const QString shift = run.path(QStringLiteral("faketime"));
    fakeClock(shift, "+0");
    QVERIFY(startProgram(run, broker.port()));
    realClock();
    QTRY_VERIFY_WITH_TIMEOUT(sub.on(kTopic).size() >= 3, 60000);

    const qsizetype before = run.dayRows().size();
    fakeClock(shift, "-120s");
    realClock();
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= before + 5, 60000);
    const QList<QStringList> rows = run.dayRows();
    // The clock did go back in the file.
    QVERIFY(rowTime(rows.last()) < rowTime(rows.at(before - 1)));
    const bool all = QTest::qWaitFor([&] { return unpublished(rows, sub).isEmpty(); }, 30000);
    if (!all)
        qWarning("%s", run.standardError().constData());
    QCOMPARE(unpublished(rows, sub), QStringList());
    QCOMPARE(run.terminate(), 0);
}

// A cursor ahead of every row: written while the clock ran a day fast, or
// one of 2099. Rows written after the start are published, and the cursor
// is corrected with one warning.
void TestE2ePublishClock::cursorLaterThanEveryRow_data()
{
    QTest::addColumn<bool>("dayFast");
    QTest::newRow("written while the clock ran a day fast") << true;
    QTest::newRow("2099-01-01") << false;
}

void TestE2ePublishClock::cursorLaterThanEveryRow()
{
    QFETCH(bool, dayFast);
    MosquittoBroker broker;
    QVERIFY(broker.start());
    Subscriber sub(broker.port(), {QStringLiteral("talvik90/#")}, QStringLiteral("cursor"));
    QVERIFY(sub.started());
    ProgramRun run;
    const QString cursorFile = run.outFolder() + QStringLiteral("/Hala_mqtt-cursor");
    if (dayFast) {
        // A first run a day ahead, its records published: the cursor is a day ahead.
        fakeClock(run.path(QStringLiteral("faketime")), "+1d");
        QVERIFY(startProgram(run, broker.port()));
        realClock();
        QTRY_VERIFY_WITH_TIMEOUT(sub.on(kTopic).size() >= 2, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cursorFile), 10000);
        QCOMPARE(run.terminate(), 0);
        run.standardError();
        QFile cursor(cursorFile);
        QVERIFY(cursor.open(QIODevice::ReadOnly));
        QVERIFY(QDateTime::fromString(QString::fromLatin1(cursor.readAll().trimmed()),
                                      Qt::ISODate) > QDateTime::currentDateTime().addSecs(3600));
        QVERIFY(run.start({QStringLiteral("--headless")}));
    } else {
        QVERIFY(QDir().mkpath(run.outFolder()));
        QFile f(cursorFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("2099-01-01T00:00:00+01:00\r\n");
        f.close();
        QVERIFY(startProgram(run, broker.port()));
    }
    // Today's rows of this run, as they are written.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    auto todays = [&] {
        QList<QStringList> rows;
        for (const QStringList &row : run.dayRows())
            if (row.value(0) == today)
                rows.append(row);
        return rows;
    };
    QTRY_VERIFY_WITH_TIMEOUT(todays().size() >= 4, 60000);
    const QList<QStringList> rows = todays();
    const bool all = QTest::qWaitFor([&] { return unpublished(rows, sub).isEmpty(); }, 30000);
    if (!all)
        qWarning("%s", run.standardError().constData());
    QCOMPARE(unpublished(rows, sub), QStringList());
    QCOMPARE(run.terminate(), 0);
    const QString errors = QString::fromUtf8(run.standardError());
    QCOMPARE(errors.count(QStringLiteral("mqtt-cursor holds")), 1);
}

QTEST_GUILESS_MAIN(TestE2ePublishClock)
#include "tst_e2e_publish_clock.moc"
