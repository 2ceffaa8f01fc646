// The windows tried as a new user would, against the simulated counter: a
// first start without a port, the port chosen in the settings dialog opened
// from the main window, the counts arriving in the large display, then a
// zeroing from the dialog while persons keep passing, judged by the daily
// rows recorded every second.
#include "support/counter_fixture.h"
#include "widgets/windows_fixture.h"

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
    for (const QString &line : TempFolder::readLines(file)) {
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

// The index of the row recorded at `time`, -1 when none is.
qsizetype rowAt(const QList<Row> &rows, const QString &time)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].time == time)
            found = i;
    return found;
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
    CounterFixture counter({0, 1000, link.toStdString(), 8333});
    QVERIFY(counter.startCounter());
    talvik90sim::CounterSim &sim = counter.sim;
    // The adapter shows up in the port list as a device path would.
    f.ports.append(counter.devicePath());

    // A record every second, and no port yet.
    f.writeSettings({QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")});
    // The clock goes with real time from its fixed start, so that the slots
    // come every second on a known day.
    const QDateTime start = f.clock.now();
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer clockTimer;
    QObject::connect(&clockTimer, &QTimer::timeout,
                     [&] { f.clock.set(start.addMSecs(elapsed.elapsed())); });
    clockTimer.start(20);
    f.start(WindowsFixture::Ticks::Running);
    const Monitor &m = f.monitor();
    QCOMPARE(m.portStatus().name, QString());
    f.mainWindow().show();

    // Settings: the user opens the port list, picks the counter's entry with
    // the keyboard, and OK applies it.
    auto *combo = f.dialogControl<QComboBox>("ComboBox1");
    auto *state = f.dialogControl<QLabel>("Label1");
    // The link is listed with the device it points to.
    const QString linkEntry = portlist::entryFor(link).shown;
    QString stateBefore;
    QString chosen;
    QVERIFY(f.withSettingsOpen([&] {
        stateBefore = state->text();
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        list->setCurrentIndex(list->model()->index(combo->findText(linkEntry), 0));
        QTest::keyClick(list, Qt::Key_Return);
        chosen = combo->isVisible() && !list->isVisible() ? combo->currentText() : QString();
        f.clickInDialog("btnOK");
    }));
    QCOMPARE(stateBefore, QStringLiteral("Wybierz port"));
    QCOMPARE(chosen, linkEntry);
    QVERIFY(m.portStatus().open);
    QCOMPARE(state->text(), QStringLiteral("Port otwarty"));
    QCOMPARE(state->palette().color(QPalette::Window), kGreen);
    QCOMPARE(f.iniValue(QStringLiteral("COM")), link);

    // The counts arrive in the large display.
    auto *display = f.mainControl<QLabel>("laCount");
    QTRY_COMPARE_WITH_TIMEOUT(display->text(), QStringLiteral("1000"), kWaitMs);
    QVERIFY(counter.tell(QStringLiteral("pass 7")));
    QTRY_COMPARE_WITH_TIMEOUT(display->text(), QStringLiteral("1007"), kWaitMs);
    const auto recorded = [&](int total) {
        for (const Row &r : dayRows(m.files().dayFile()))
            if (r.total == total)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(recorded(1007), kWaitMs);

    // Persons keep passing while the user zeroes from the dialog.
    QVERIFY(counter.tell(QStringLiteral("rate 5")));
    QTRY_VERIFY_WITH_TIMEOUT(sim.passed() >= 10, kWaitMs);
    QString stateShown;
    QColor colourShown;
    long passedBeforeZero = -1;
    QSignalSpy zeroed(&m, &Monitor::zeroingFinished);
    QVERIFY(f.withSettingsOpen([&] {
        stateShown = state->text();
        colourShown = state->palette().color(QPalette::Window);
        f.prompts.answers = {true};
        passedBeforeZero = sim.passed();
        f.clickInDialog("btnZerowanie");
        f.clickInDialog("btnOK");
    }));
    QCOMPARE(stateShown, QStringLiteral("Port otwarty"));
    QCOMPARE(colourShown, kGreen);
    QVERIFY(zeroed.size() == 1 || zeroed.wait(kWaitMs));
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Wyzerować licznik?"));
    QCOMPARE(sim.zeros(), 1L);
    const QStringList zeroLines =
        f.mainControl<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n').filter(
            QStringLiteral(" - Zero"));
    QCOMPARE(zeroLines.size(), 1);
    const QString zeroTime = zeroLines[0].section(u' ', 1, 1);

    // A few records of the new count, then the door closes and the last
    // total is recorded.
    const auto rowsAfterZero = [&] {
        const QList<Row> rows = dayRows(m.files().dayFile());
        const qsizetype zeroRow = rowAt(rows, zeroTime);
        return zeroRow < 0 ? qsizetype(0) : rows.size() - zeroRow - 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowsAfterZero() >= 3, kWaitMs);
    QVERIFY(counter.tell(QStringLiteral("rate 0")));
    const int last = sim.total();
    QTRY_VERIFY_WITH_TIMEOUT(
        rowsAfterZero() >= 4 && dayRows(m.files().dayFile()).constLast().total == last, kWaitMs);
    f.stopTicks();
    clockTimer.stop();

    const QList<Row> rows = dayRows(m.files().dayFile());
    const QString shown = rowsText(rows);
    // Rows before the port was chosen hold 0; the first reading is 1000.
    qsizetype first = 0;
    while (first < rows.size() && rows[first].total == 0)
        ++first;
    QVERIFY2(first < rows.size() && rows[first].total == 1000, qPrintable(shown));
    const qsizetype zeroRow = rowAt(rows, zeroTime);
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
