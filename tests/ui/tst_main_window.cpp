// The main window: layout and anchors, the digits that follow the display's
// height, the caption, and the renewal of caption and file names after the
// settings dialog.
#include "ui/windows_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

// Drives the main window with a real Monitor and real dialogs, and compares geometry, fonts,
// captions, file names and log text with fixed expectations. Each test builds its own
// WindowsFixture, writes settings first where it needs them, then calls start(), which creates the
// windows and stops both ticks so that only the test's own actions count. Tests that open a dialog
// arm a zero-delay timer before clicking the button, because the click returns only after the
// dialog closes. The timer's lambda works the open dialog and leaves what it saw in locals that
// are checked afterwards.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first, then calls its namesake once per row, so the
    // names of each pair must stay in step.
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

// The rectangles follow from fixed margins: in a client area W by H the display is W - 15 by H -
// 175, the log starts at H - 165 and the two buttons at H - 164 and H - 124. For 500 by 400 this
// gives a display of 485 by 225 and the settings button at y = 236.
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
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form));
    QCOMPARE(f.form->pos(), QPoint(0, 0));
    QCOMPARE(f.form->minimumSize(), QSize(352, 206));
    QVERIFY(!f.form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    f.form->resize(client);
    // The window system may apply a resize later, so the size is polled before any child geometry
    // is read.
    QTRY_COMPARE(f.form->size(), client);
    // Looking the control up as a plain QWidget lets one body serve the label, the log and the
    // buttons; a wrong name in a row stops at the check below.
    auto *widget = f.form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
}

void TestMainWindow::digitsFollowTheDisplayHeight()
{
    WindowsFixture f;
    f.start();
    auto *display = f.control<QLabel>("laCount");
    QVERIFY(display);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form));
    QCOMPARE(display->text(), QStringLiteral("0"));
    // The font's pixel size equals the display's height, here 268 - 175 = 93.
    QCOMPARE(display->font().pixelSize(), 93);

    // Below the smallest size: the display stops at 31 pixels.
    f.form->resize(300, 100);
    // The minimum of 352 by 206 wins over the 300 by 100 asked for, which leaves 206 - 175 = 31
    // pixels of height and 352 - 15 = 337 of width.
    QTRY_COMPARE(display->height(), 31);
    QCOMPARE(display->width(), 337);
    QCOMPARE(display->font().pixelSize(), 31);

    // Growing after the clamp shows that the digits follow the height both ways, here up to 305
    // pixels, with weight and colours kept.
    f.form->resize(640, 480);
    QTRY_COMPARE(display->height(), 480 - 175);
    QCOMPARE(display->font().pixelSize(), 480 - 175);
    QCOMPARE(display->font().bold(), true);
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(display->palette().color(QPalette::Window), QColor(Qt::black));
}

void TestMainWindow::emptyLocationCaption()
{
    WindowsFixture f;
    // An empty list still writes a file with [Params] and the folder, but no location line, so the
    // caption ends after the colon and its space.
    f.writeSettings({});
    f.start();
    QCOMPARE(f.form->windowTitle(), QStringLiteral("TALVIK90 v2.2.9 : "));
}

void TestMainWindow::locationChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("unchanged, other settings changed") << "Hala Główna" << false;
    // A change of letter case counts as another location, so the comparison behind the renewal has
    // to be case-sensitive.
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
    Monitor &m = f.monitor();
    const QString logBefore = m.FLogFileName;
    const QString dayBefore = m.FDayFileName;
    QVERIFY(QFileInfo::exists(logBefore)); // a renewal would now choose a lettered name

    bool shown = false;
    QTimer::singleShot(0, f.settings, [&] {
        shown = f.settings->isVisible();
        f.settings->findChild<QLineEdit *>(QStringLiteral("edLokal"))->setText(typed);
        // The period changes in every row, so FPeriod being 7 afterwards proves that OK was
        // applied even where the location stays the same.
        f.settings->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("7"));
        QTest::mouseClick(f.settings->findChild<QPushButton *>(QStringLiteral("btnOK")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(f.control<QPushButton>("btnUstawienia"), Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(m.FPeriod, 7);

    const QString oldCaption = QStringLiteral("TALVIK90 v2.2.9 : Hala Główna");
    QCOMPARE(f.form->windowTitle(),
             renewed ? QStringLiteral("TALVIK90 v2.2.9 : ") + typed : oldCaption);
    if (renewed) {
        // "Magazyn" leads to out/Magazyn_20070514.txt, while an emptied location leads to
        // out/20070514.txt without a leading underscore.
        const QString prefix = typed.isEmpty() ? QString() : typed + u'_';
        QCOMPARE(m.FLogFileName, f.path(QStringLiteral("out/") + prefix + "20070514.txt"));
        QCOMPARE(m.FDayFileName, f.path(QStringLiteral("out/") + prefix + "20070514.csv"));
        // The ticks run again after the renewal.
        QVERIFY(m.Timer1.isActive());
        QVERIFY(m.Timer2.isActive());
    } else {
        QCOMPARE(m.FLogFileName, logBefore);
        QCOMPARE(m.FDayFileName, dayBefore);
        // start() stopped this timer, so finding it idle shows that OK with an unchanged location
        // does not restart it.
        QVERIFY(!m.Timer1.isActive());
    }
}

void TestMainWindow::aboutButtonShowsTheAboutWindow()
{
    WindowsFixture f;
    f.start();
    const QString logBefore = f.form->Memo1->toPlainText();
    bool shown = false;
    QTimer::singleShot(0, f.info, [&] {
        // Both states are sampled while the window is open, since the click on Button1 closes it.
        shown = f.info->isVisible() && f.info->isModal();
        QTest::mouseClick(f.info->findChild<QPushButton *>(QStringLiteral("Button1")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(f.control<QPushButton>("btnInfo"), Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(!f.info->isVisible());
    QCOMPARE(f.form->Memo1->toPlainText(), logBefore);
}

// "added" counts only the lines from the test's loop; those already logged by start() take up part
// of the 201 as well.
void TestMainWindow::logKeepsTheLast201Lines_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("clearedAfter"); // lines added before the log is emptied, -1 never
    QTest::newRow("a few") << 4 << -1;
    QTest::newRow("up to full") << 198 << -1;
    QTest::newRow("one past full") << 200 << -1;
    QTest::newRow("long past full") << 650 << -1;
    QTest::newRow("emptied when full, then filled again") << 450 << 230;
}

void TestMainWindow::logKeepsTheLast201Lines()
{
    QFETCH(int, added);
    QFETCH(int, clearedAfter);
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Lokalizacja=Hala")});
    f.start();
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form));
    QPlainTextEdit *memo = f.form->Memo1;
    // The model starts from what the log already shows, so the test does not depend on which lines
    // start() writes.
    QStringList expected = memo->toPlainText().split(u'\n');
    QCOMPARE(f.form->logLineCount(), expected.size());

    for (int i = 0; i < added; ++i) {
        if (i == clearedAfter) {
            f.form->clearLog();
            expected.clear();
        }
        // The running number makes each added line unique, so a lost, repeated or misplaced line
        // shows in the comparison.
        const QString line = QStringLiteral("2007-05-14 12:00:00 - %1 - 1").arg(i);
        f.monitor().AddLogLine(line);
        // Dropping the oldest entry once there are more than 200, before appending, holds the
        // model at 201 at most.
        if (expected.size() > 200)
            expected.removeFirst();
        expected.append(line);
        if (i % 50 == 0)
            QCoreApplication::processEvents(); // painted now and then, as while running
    }
    QCOMPARE(memo->toPlainText().split(u'\n'), expected);
    // One text block per line: a stray empty block or a line broken in two would make the counts
    // differ.
    QCOMPARE(memo->document()->blockCount(), expected.size());
    QCOMPARE(f.form->logLineCount(), expected.size());
    // A log nobody edits keeps no undo history, which would grow with every line.
    QVERIFY(!memo->document()->isUndoAvailable());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
