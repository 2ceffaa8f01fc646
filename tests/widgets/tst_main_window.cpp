// The main window: layout and anchors, the digits that follow the display's
// height, the caption, the renewal of caption and file names after the
// settings dialog, the about button, and the on-screen log's last 201 lines.
#include "recording/event_log.h"
#include "widgets/windows_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void digitsFollowTheDisplayHeight();
    void emptyLocationCaption();
    void locationChange_data();
    void locationChange();
    void aboutButtonShowsTheAboutWindow();
    void logKeepsTheLast201Lines_data();
    void logKeepsTheLast201Lines();
};

void TestMainWindow::layout_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    const QSize laidOut(352, 268);
    const QSize smallest(352, 206);
    // The display keeps its distances to all four edges; the log and the
    // buttons keep theirs to the left and bottom edges.
    QTest::newRow("display as laid out") << laidOut << "laCount" << QRect(8, 4, 337, 93);
    QTest::newRow("log as laid out") << laidOut << "Memo1" << QRect(8, 103, 257, 158);
    QTest::newRow("settings as laid out") << laidOut << "btnUstawienia" << QRect(270, 104, 75, 25);
    QTest::newRow("info as laid out") << laidOut << "btnInfo" << QRect(270, 144, 75, 25);
    QTest::newRow("display, smallest") << smallest << "laCount" << QRect(8, 4, 337, 31);
    QTest::newRow("log, smallest") << smallest << "Memo1" << QRect(8, 41, 257, 158);
    QTest::newRow("info, smallest") << smallest << "btnInfo" << QRect(270, 82, 75, 25);
    QTest::newRow("display, larger") << QSize(500, 400) << "laCount" << QRect(8, 4, 485, 225);
    QTest::newRow("settings, larger")
        << QSize(500, 400) << "btnUstawienia" << QRect(270, 236, 75, 25);
}

void TestMainWindow::layout()
{
    QFETCH(QSize, client);
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    WindowsFixture f;
    f.start();
    MainWindow &w = f.mainWindow();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.pos(), QPoint(0, 0));
    QCOMPARE(w.minimumSize(), QSize(352, 206));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    w.resize(client);
    QTRY_COMPARE(w.size(), client);
    auto *widget = f.mainControl<QWidget>(control.toLatin1().constData());
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
}

void TestMainWindow::digitsFollowTheDisplayHeight()
{
    WindowsFixture f;
    f.start();
    auto *display = f.mainControl<QLabel>("laCount");
    QVERIFY(display);
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
    QCOMPARE(display->text(), QStringLiteral("0"));
    QCOMPARE(display->font().pixelSize(), 93);

    // Below the smallest size: the display stops at 31 pixels.
    f.mainWindow().resize(300, 100);
    QTRY_COMPARE(display->height(), 31);
    QCOMPARE(display->width(), 337);
    QCOMPARE(display->font().pixelSize(), 31);

    f.mainWindow().resize(640, 480);
    QTRY_COMPARE(display->height(), 480 - 175);
    QCOMPARE(display->font().pixelSize(), 480 - 175);
    QCOMPARE(display->font().bold(), true);
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(display->palette().color(QPalette::Window), QColor(Qt::black));
}

void TestMainWindow::emptyLocationCaption()
{
    WindowsFixture f;
    f.writeSettings({});
    f.start();
    QCOMPARE(f.mainWindow().windowTitle(), QStringLiteral("TALVIK90 v2.2.9 : "));
}

void TestMainWindow::locationChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("unchanged, other settings changed") << "Hala Główna" << false;
    QTest::newRow("letter case only") << "HALA GŁÓWNA" << true;
    QTest::newRow("other location") << "Magazyn" << true;
    QTest::newRow("emptied") << "" << true;
}

void TestMainWindow::locationChange()
{
    QFETCH(QString, typed);
    QFETCH(bool, renewed);
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Lokalizacja=Hala Główna"), QStringLiteral("Okres=5")});
    f.start();
    const Monitor &m = f.monitor();
    const QString logBefore = m.files().logFile();
    const QString dayBefore = m.files().dayFile();
    QVERIFY(QFileInfo::exists(logBefore)); // a renewal would now choose a lettered name

    QVERIFY(f.withSettingsOpen([&] {
        f.dialogControl<QLineEdit>("edLokal")->setText(typed);
        f.dialogControl<QLineEdit>("Edit1")->setText(QStringLiteral("7"));
        f.clickInDialog("btnOK");
    }));
    QCOMPARE(m.settings().period, 7);

    const QString oldCaption = QStringLiteral("TALVIK90 v2.2.9 : Hala Główna");
    QCOMPARE(f.mainWindow().windowTitle(),
             renewed ? QStringLiteral("TALVIK90 v2.2.9 : ") + typed : oldCaption);
    if (renewed) {
        const QString prefix = typed.isEmpty() ? QString() : typed + u'_';
        QCOMPARE(m.files().logFile(), f.outPath(prefix + "20070514.txt"));
        QCOMPARE(m.files().dayFile(), f.outPath(prefix + "20070514.csv"));
        // The ticks run again after the renewal.
        QVERIFY(m.isPolling());
        QVERIFY(m.isRecording());
    } else {
        QCOMPARE(m.files().logFile(), logBefore);
        QCOMPARE(m.files().dayFile(), dayBefore);
        QVERIFY(!m.isPolling());
    }
}

void TestMainWindow::aboutButtonShowsTheAboutWindow()
{
    WindowsFixture f;
    f.start();
    auto *log = f.mainControl<QPlainTextEdit>("Memo1");
    const QString logBefore = log->toPlainText();
    AboutWindow &about = f.about();
    bool shown = false;
    QTimer::singleShot(0, &about, [&] {
        shown = about.isVisible() && about.isModal();
        QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("Button1")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(f.mainControl<QPushButton>("btnInfo"), Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(!about.isVisible());
    QCOMPARE(log->toPlainText(), logBefore);
}

void TestMainWindow::logKeepsTheLast201Lines_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("newDayAfter"); // lines added before midnight passes, -1 never
    QTest::newRow("a few") << 4 << -1;
    QTest::newRow("up to full") << 198 << -1;
    QTest::newRow("one past full") << 200 << -1;
    QTest::newRow("long past full") << 650 << -1;
    QTest::newRow("emptied by a new day when full, then filled again") << 450 << 230;
}

void TestMainWindow::logKeepsTheLast201Lines()
{
    QFETCH(int, added);
    QFETCH(int, newDayAfter);
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Lokalizacja=Hala")});
    f.start();
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
    auto *log = f.mainControl<QPlainTextEdit>("Memo1");
    QStringList expected = log->toPlainText().split(u'\n');
    QCOMPARE(f.mainWindow().logLineCount(), expected.size());

    // Lines go through an event log of the window's own, as the monitor's
    // do; it is never flushed, so that hundreds of lines cost no file writes.
    RecordedFileErrors errors;
    const RegionalFormat format = isoFormat();
    EventLog events(f.clock, format, f.mainWindow(), f.monitor().files(), errors);
    for (int i = 0; i < added; ++i) {
        if (i == newDayAfter) {
            // The first record after midnight empties the log and starts it
            // again with the location, then logs its row.
            f.clock.set(QDateTime(QDate(2007, 5, 15), QTime(0, 0)));
            f.monitor().recordTick();
            f.stopTicks();
            expected =
                QStringList{QStringLiteral("Hala"), QStringLiteral("2007-05-15 00:00:00 - 0 - 0")};
            QCOMPARE(log->toPlainText(), expected.join(u'\n'));
        }
        const QString line = QStringLiteral("2007-05-14 12:00:00 - %1 - 1").arg(i);
        events.add(line);
        if (expected.size() > 200)
            expected.removeFirst();
        expected.append(line);
        if (i % 50 == 0)
            QCoreApplication::processEvents(); // painted now and then, as while running
    }
    QCOMPARE(log->toPlainText().split(u'\n'), expected);
    QCOMPARE(log->document()->blockCount(), expected.size());
    QCOMPARE(f.mainWindow().logLineCount(), expected.size());
    // A log nobody edits keeps no undo history, which would grow with every line.
    QVERIFY(!log->document()->isUndoAvailable());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
