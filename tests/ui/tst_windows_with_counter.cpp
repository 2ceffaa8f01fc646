// The windows tried as a new user would, against the simulated counter: a
// first start without a port, the port chosen in the settings dialog opened
// from the main window, the counts arriving in the large display, then a
// zeroing from the dialog while persons keep passing, judged by the daily
// rows recorded every second.
#include "counter_sim.h"
#include "ui/windows_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace
{

constexpr int kWaitMs = 30000;
const QColor kGreen(160, 255, 160);

// One row of the daily file: date, time, total, increment, letters.
struct Row {
    QString time;
    int total = 0;
    int increment = 0;
};

QList<Row> dayRows(const QString &file)
{
    QList<Row> rows;
    for (const QString &line : MonitorFixture::readLines(file)) {
        const QStringList fields = line.split(u',');
        if (fields.size() == 5 && fields[1].contains(u':'))
            rows.append({fields[1], fields[2].toInt(), fields[3].toInt()});
    }
    return rows;
}

QString rowsText(const QList<Row> &rows)
{
    QStringList lines;
    for (const Row &r : rows)
        lines.append(r.time + u' ' + QString::number(r.total) + u' ' +
                     QString::number(r.increment));
    return lines.join(u'\n');
}

} // namespace

class TestWindowsWithCounter : public QObject
{
    Q_OBJECT
private slots:
    void firstRunConnectCountAndZero();
};

void TestWindowsWithCounter::firstRunConnectCountAndZero()
{
    WindowsFixture f;
    const QString link = f.path(QStringLiteral("counter"));
    talvik90sim::CounterSim sim({0, 1000, link.toStdString(), 8333});
    std::string error;
    QVERIFY2(sim.start(&error), error.c_str());
    // The adapter shows up in the port list as a device path would.
    f.ports.append(QString::fromStdString(sim.devicePath()));

    // A record every second, and no port yet.
    f.writeSettings({QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")});
    f.start();
    Monitor &m = f.monitor();
    QCOMPARE(m.FPort, kInvalidHandle);

    // The clock goes with real time from its fixed start, so that the slots
    // come every second on a known day.
    const QDateTime start = f.clock.now();
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer clockTimer;
    QObject::connect(&clockTimer, &QTimer::timeout,
                     [&] { f.clock.set(start.addMSecs(elapsed.elapsed())); });
    clockTimer.start(20);
    m.Timer1.start();
    f.form->show();

    // Settings: the user opens the port list, picks the counter's entry with
    // the keyboard, and OK applies it.
    auto *combo = f.settings->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *state = f.settings->findChild<QLabel *>(QStringLiteral("Label1"));
    QString stateBefore;
    QString chosen;
    QTimer::singleShot(0, f.settings, [&] {
        stateBefore = state->text();
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        list->setCurrentIndex(list->model()->index(combo->findText(link), 0));
        QTest::keyClick(list, Qt::Key_Return);
        chosen = combo->isVisible() && !list->isVisible() ? combo->currentText() : QString();
        QTest::mouseClick(f.settings->findChild<QPushButton *>(QStringLiteral("btnOK")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(f.control<QPushButton>("btnUstawienia"), Qt::LeftButton);
    QVERIFY(!f.settings->isVisible());
    QCOMPARE(stateBefore, QStringLiteral("Wybierz port"));
    QCOMPARE(chosen, link);
    QVERIFY(m.FPort != kInvalidHandle);
    QCOMPARE(state->text(), QStringLiteral("Port otwarty"));
    QCOMPARE(state->palette().color(QPalette::Window), kGreen);
    QVERIFY(f.fileText(f.iniPath()).contains(QStringLiteral("COM=") + link));

    // The counts arrive in the large display.
    QTRY_COMPARE_WITH_TIMEOUT(f.form->laCount->text(), QStringLiteral("1000"), kWaitMs);
    QVERIFY(sim.command("pass 7").empty());
    QTRY_COMPARE_WITH_TIMEOUT(f.form->laCount->text(), QStringLiteral("1007"), kWaitMs);
    const auto recorded = [&](int total) {
        for (const Row &r : dayRows(m.FDayFileName))
            if (r.total == total)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(recorded(1007), kWaitMs);

    // Persons keep passing while the user zeroes from the dialog.
    QVERIFY(sim.command("rate 5").empty());
    QTRY_VERIFY_WITH_TIMEOUT(sim.passed() >= 10, kWaitMs);
    QString stateShown;
    QColor colourShown;
    long passedBeforeZero = -1;
    QTimer::singleShot(0, f.settings, [&] {
        stateShown = state->text();
        colourShown = state->palette().color(QPalette::Window);
        f.prompts.answers = {true};
        passedBeforeZero = sim.passed();
        QTest::mouseClick(f.settings->findChild<QPushButton *>(QStringLiteral("btnZerowanie")),
                          Qt::LeftButton);
        QTest::mouseClick(f.settings->findChild<QPushButton *>(QStringLiteral("btnOK")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(f.control<QPushButton>("btnUstawienia"), Qt::LeftButton);
    QCOMPARE(stateShown, QStringLiteral("Port otwarty"));
    QCOMPARE(colourShown, kGreen);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Wyzerować licznik?"));
    QCOMPARE(sim.zeros(), 1L);
    const QStringList zeroLines =
        f.form->Memo1->toPlainText().split(u'\n').filter(QStringLiteral(" - Zero"));
    QCOMPARE(zeroLines.size(), 1);
    const QString zeroTime = zeroLines[0].section(u' ', 1, 1);

    // A few records of the new count, then the door closes and the last
    // total is recorded.
    const auto rowsAfterZero = [&] {
        const QList<Row> rows = dayRows(m.FDayFileName);
        qsizetype zeroRow = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].time == zeroTime)
                zeroRow = i;
        return zeroRow < 0 ? qsizetype(0) : rows.size() - zeroRow - 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowsAfterZero() >= 3, kWaitMs);
    QVERIFY(sim.command("rate 0").empty());
    const int last = sim.total();
    QTRY_VERIFY_WITH_TIMEOUT(rowsAfterZero() >= 4 && dayRows(m.FDayFileName).last().total == last,
                             kWaitMs);
    f.stopTicks();
    clockTimer.stop();

    const QList<Row> rows = dayRows(m.FDayFileName);
    const QString shown = rowsText(rows);
    // Rows before the port was chosen hold 0; the first reading is 1000.
    qsizetype first = 0;
    while (first < rows.size() && rows[first].total == 0)
        ++first;
    QVERIFY2(first < rows.size() && rows[first].total == 1000, qPrintable(shown));
    qsizetype zeroRow = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].time == zeroTime)
            zeroRow = i;
    QVERIFY2(zeroRow > first, qPrintable(shown));
    const int atZero = rows[zeroRow].total;
    QVERIFY2(atZero >= 1007, qPrintable(shown));

    // After the zeroing the totals start again from what passed since the
    // click, and every increment is the step from the total before, which
    // was 0 for the first one.
    int before = 0;
    for (qsizetype i = zeroRow + 1; i < rows.size(); ++i) {
        QVERIFY2(rows[i].increment >= 0, qPrintable(shown));
        QVERIFY2(rows[i].increment == rows[i].total - before, qPrintable(shown));
        QVERIFY2(rows[i].total <= sim.passed() - passedBeforeZero, qPrintable(shown));
        before = rows[i].total;
    }
    QCOMPARE(before, last);
    QCOMPARE(atZero + last, 1000 + int(sim.passed()));

    // Every person who passed is in the increments once.
    long sum = 0;
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        QVERIFY2(rows[i].increment >= 0, qPrintable(shown));
        sum += rows[i].increment;
    }
    QCOMPARE(sum, sim.passed());
    QCOMPARE(f.prompts.shown.size(), 1);
}

QTEST_MAIN(TestWindowsWithCounter)
#include "tst_windows_with_counter.moc"
