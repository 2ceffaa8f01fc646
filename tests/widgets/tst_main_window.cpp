// The main window: layout and anchors, the digits that fill the display,
// the caption, the renewal of caption and file names after the settings
// dialog, the about button, the on-screen log's last 201 lines and the
// beginnings of its lines, and the program's icon on every window.
#include "monitor/event_log.h"
#include "widgets/count_digits.h"
#include "widgets/count_font_dialog.h"
#include "widgets/windows_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void digitsFitTheDisplay_data();
    void digitsFitTheDisplay();
    void emptyLocationCaption();
    void locationChange_data();
    void locationChange();
    void aboutButtonShowsTheAboutWindow();
    void dialogsAreMadeWhenFirstOpened();
    void logKeepsTheLast201Lines_data();
    void logKeepsTheLast201Lines();
    void logShowsTheBeginningsOfItsLines();
    void logFollowsNewLines();
    void logScrollBarLooksAsTheStyleDrawsIt();
    void everyWindowHasTheProgramIcon_data();
    void everyWindowHasTheProgramIcon();
};

void TestMainWindow::layout_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    const QSize laidOut(352, 268);
    const QSize smallest(352, 206);
    // Smaller than laid out, the display gives up height and the log and the
    // buttons keep their distance to the bottom edge. Larger (maximised), the
    // display keeps its share of the height (93 of 268), the log takes the
    // rest and all the width beside the buttons, which stay at its top right.
    const QSize larger(500, 400);
    const QSize maximised(1600, 900);
    QTest::newRow("display as laid out") << laidOut << "laCount" << QRect(8, 4, 337, 93);
    QTest::newRow("log as laid out") << laidOut << "Memo1" << QRect(8, 103, 257, 158);
    QTest::newRow("settings as laid out") << laidOut << "btnUstawienia" << QRect(270, 104, 75, 25);
    QTest::newRow("info as laid out") << laidOut << "btnInfo" << QRect(270, 144, 75, 25);
    QTest::newRow("display, smallest") << smallest << "laCount" << QRect(8, 4, 337, 31);
    QTest::newRow("log, smallest") << smallest << "Memo1" << QRect(8, 41, 257, 158);
    QTest::newRow("info, smallest") << smallest << "btnInfo" << QRect(270, 82, 75, 25);
    QTest::newRow("display, larger") << larger << "laCount" << QRect(8, 4, 485, 139);
    QTest::newRow("log, larger") << larger << "Memo1" << QRect(8, 149, 405, 244);
    QTest::newRow("settings, larger") << larger << "btnUstawienia" << QRect(418, 150, 75, 25);
    QTest::newRow("display, maximised") << maximised << "laCount" << QRect(8, 4, 1585, 312);
    QTest::newRow("log, maximised") << maximised << "Memo1" << QRect(8, 322, 1505, 571);
    QTest::newRow("report, maximised") << maximised << "btnRaport" << QRect(1518, 403, 75, 25);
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

void TestMainWindow::digitsFitTheDisplay_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<bool>("asHighAsTheDisplay"); // else six digits fill its width
    QTest::newRow("smallest") << QSize(300, 100) << QSize(337, 31) << true;
    QTest::newRow("wide and low") << QSize(1000, 250) << QSize(985, 75) << true;
    QTest::newRow("640 x 480") << QSize(640, 480) << QSize(625, 167) << true;
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(785, 208) << true;
    QTest::newRow("narrow and tall") << QSize(352, 700) << QSize(337, 243) << false;
}

void TestMainWindow::digitsFitTheDisplay()
{
    QFETCH(QSize, client);
    QFETCH(QSize, display);
    QFETCH(bool, asHighAsTheDisplay);
    WindowsFixture f;
    f.start();
    auto *count = f.mainControl<QLabel>("laCount");
    QVERIFY(count);
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
    QCOMPARE(count->text(), QStringLiteral("0"));
    QVERIFY(digitsFillTheDisplay(count));

    f.mainWindow().resize(client);
    QTRY_COMPARE(count->size(), display);
    QVERIFY(digitsFillTheDisplay(count));
    const int pixels = count->font().pixelSize();
    QCOMPARE(pixels == display.height(), asHighAsTheDisplay);
    // Every total shows whole, at one size: it does not jump as the total grows.
    for (const char *total : {"7", "12345", "999999", "-99999", "888888"}) {
        f.mainWindow().setCountText(QString::fromLatin1(total));
        QCOMPARE(count->font().pixelSize(), pixels);
        QVERIFY(count->fontMetrics().horizontalAdvance(count->text()) <= display.width());
    }
    QCOMPARE(count->font().bold(), true);
    QCOMPARE(count->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(count->palette().color(QPalette::Window), QColor(Qt::black));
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

void TestMainWindow::dialogsAreMadeWhenFirstOpened()
{
    // A window left running for months holds no dialog nobody opened.
    WindowsFixture f;
    f.start();
    QVERIFY(!f.mainWindow().findChild<AboutWindow *>());
    QVERIFY(!f.mainWindow().findChild<SettingsDialog *>());
    bool aboutShown = false;
    QTimer::singleShot(0, &f.mainWindow(), [&] {
        auto *about = qobject_cast<AboutWindow *>(QApplication::activeModalWidget());
        aboutShown = about != nullptr;
        if (about)
            about->reject();
    });
    QTest::mouseClick(f.mainControl<QPushButton>("btnInfo"), Qt::LeftButton);
    QVERIFY(aboutShown);
    QVERIFY(!f.mainWindow().findChild<SettingsDialog *>());
    QVERIFY(f.withSettingsOpen([&] { f.clickInDialog("btnOK"); }));
    QCOMPARE(f.mainWindow().findChildren<SettingsDialog *>().size(), 1);
}

void TestMainWindow::logKeepsTheLast201Lines_data()
{
    QTest::addColumn<QString>("location"); // the first line of the log
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("newDayAfter"); // lines added before midnight passes, -1 never
    QTest::newRow("a few") << "Hala" << 4 << -1;
    QTest::newRow("up to full") << "Hala" << 198 << -1;
    QTest::newRow("one past full") << "Hala" << 200 << -1;
    QTest::newRow("long past full") << "Hala" << 650 << -1;
    QTest::newRow("emptied by a new day when full, then filled again") << "Hala" << 450 << 230;
    // An empty first line is a line on screen as in the file.
    QTest::newRow("empty location, a few") << "" << 4 << -1;
    QTest::newRow("empty location, one past full") << "" << 200 << -1;
    QTest::newRow("empty location, new day") << "" << 450 << 230;
}

void TestMainWindow::logKeepsTheLast201Lines()
{
    QFETCH(QString, location);
    QFETCH(int, added);
    QFETCH(int, newDayAfter);
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Lokalizacja=") + location});
    f.start();
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
    auto *log = f.mainControl<QPlainTextEdit>("Memo1");
    // The lines of the start, as the event log's file holds them and will.
    QStringList expected = TempFolder::readLines(f.monitor().files().logFile()) +
                           f.monitor().eventLog().pendingLines();
    QCOMPARE(expected.first(), location);
    QCOMPARE(log->toPlainText().split(u'\n'), expected);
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
            expected = QStringList{location, QStringLiteral("2007-05-15 00:00:00 - 0 - 0")};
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

void TestMainWindow::logShowsTheBeginningsOfItsLines()
{
    WindowsFixture f;
    // Logged as the port state line before the window shows.
    const QString port =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    f.writeSettings({QStringLiteral("COM=") + port});
    f.start();
    auto *log = f.mainControl<QPlainTextEdit>("Memo1");
    QVERIFY(log->document()->lastBlock().text().endsWith(port));

    // Each line begins at the log's left edge; a line wider than the log is
    // one line, cut at its right edge, with no scroll bar to reach the rest.
    auto beginningsShow = [log] {
        const int margin = qCeil(log->document()->documentMargin());
        for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
            const int left = log->cursorRect(QTextCursor(b)).left();
            if (left < 0 || left > margin || b.layout()->lineCount() != 1)
                return false;
        }
        return !log->horizontalScrollBar()->isVisible();
    };
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
    QVERIFY(beginningsShow());

    RecordedFileErrors errors;
    const RegionalFormat format = isoFormat();
    EventLog events(f.clock, format, f.mainWindow(), f.monitor().files(), errors);
    events.add(QStringLiteral("Port otwarty - ") + port);
    events.add(QStringLiteral("2007-05-14 12:00:00 - 1 - 1"));
    QCoreApplication::processEvents();
    QVERIFY(beginningsShow());
}

// The main window shown, and its event log fed record lines, as running.
struct ShownLog {
    WindowsFixture f;
    QPlainTextEdit *log = nullptr;
    RecordedFileErrors errors;
    RegionalFormat format = isoFormat();
    std::unique_ptr<EventLog> events;
    int added = 0;

    bool show()
    {
        f.start();
        f.mainWindow().show();
        if (!QTest::qWaitForWindowExposed(&f.mainWindow()))
            return false;
        log = f.mainControl<QPlainTextEdit>("Memo1");
        events = std::make_unique<EventLog>(f.clock, format, f.mainWindow(), f.monitor().files(),
                                            errors);
        return true;
    }
    void add(int lines)
    {
        for (int i = 0; i < lines; ++i)
            events->add(QStringLiteral("2007-05-14 12:00:00 - %1 - 1").arg(++added));
        QCoreApplication::processEvents();
    }
};

// New lines come into view, also after the window was maximised and restored
// (which moves the scroll range under the view), until the person scrolls
// up; scrolled back to the end, the log follows again.
void TestMainWindow::logFollowsNewLines()
{
    ShownLog shown;
    QVERIFY(shown.show());
    MainWindow &w = shown.f.mainWindow();
    QPlainTextEdit *log = shown.log;
    QScrollBar *bar = log->verticalScrollBar();
    const auto add = [&](int lines) { shown.add(lines); };
    const auto lastLineShows = [&] {
        const QRect last = log->cursorRect(QTextCursor(log->document()->lastBlock()));
        return last.top() >= 0 && last.bottom() <= log->viewport()->height();
    };

    add(230); // past the 201 lines kept: the oldest go as new ones come
    QVERIFY(lastLineShows());
    // Full, a line in and the oldest out leave the scroll bar as it was: it
    // does not repaint.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } barPaints;
    bar->installEventFilter(&barPaints);
    add(1);
    add(1);
    QCOMPARE(barPaints.paints, 0);
    QVERIFY(lastLineShows());
    bar->removeEventFilter(&barPaints);
    w.showMaximized();
    QTRY_VERIFY(log->height() > 158);
    add(1);
    QVERIFY(lastLineShows());
    w.showNormal();
    QTRY_COMPARE(log->height(), 158);
    add(1);
    QVERIFY(lastLineShows());

    // The lines in view stay (the oldest lines still go above them).
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const auto topLine = [&] { return log->cursorForPosition(QPoint(2, 2)).block().text(); };
    const QString inView = topLine();
    add(3);
    QCOMPARE(topLine(), inView);
    QVERIFY(!lastLineShows());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    add(1);
    QVERIFY(lastLineShows());
}

// The log's scroll bar draws its groove from a copy; what shows is what the
// style draws on a plain scroll bar in the same state, as the log grows, at
// its top, and at another size.
void TestMainWindow::logScrollBarLooksAsTheStyleDrawsIt()
{
    // The style whose groove is copied, as on the offscreen platform.
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    ShownLog shown;
    QVERIFY(shown.show());
    MainWindow &w = shown.f.mainWindow();
    QPlainTextEdit *log = shown.log;
    QScrollBar *bar = log->verticalScrollBar();
    const auto add = [&](int lines) { shown.add(lines); };
    QScrollBar plain(Qt::Vertical, &w); // in the same window: active alike
    const auto sameLook = [&] {
        plain.resize(bar->size());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setSingleStep(bar->singleStep());
        plain.setValue(bar->value());
        return bar->grab().toImage() == plain.grab().toImage();
    };

    add(12);
    QVERIFY(bar->isVisible());
    QVERIFY(sameLook()); // a long slider
    add(120);
    QVERIFY(sameLook()); // a short one, at the end
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QVERIFY(sameLook()); // at the top
    w.showMaximized();
    QTRY_VERIFY(log->height() > 158);
    QVERIFY(sameLook()); // a longer groove
}

void TestMainWindow::everyWindowHasTheProgramIcon_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed in the icon theme") << true;
    QTest::newRow("none installed: the one built in") << false;
}

void TestMainWindow::everyWindowHasTheProgramIcon()
{
    QFETCH(bool, installed);
    // An icon theme of the test's own, which holds the icon or not.
    QTemporaryDir icons;
    QImage theIcon(32, 32, QImage::Format_ARGB32);
    theIcon.fill(Qt::green);
    QDir(icons.path()).mkpath(QStringLiteral("hicolor/32x32/apps"));
    QFile index(icons.path() + QStringLiteral("/hicolor/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                "[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    if (installed)
        QVERIFY(theIcon.save(icons.path() + QStringLiteral("/hicolor/32x32/apps/talvik90.png")));
    else
        QVERIFY(theIcon.load(QStringLiteral(":/talvik90/talvik90-32.png")));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
        QApplication::setWindowIcon(QIcon());
    });

    WindowsFixture f;
    f.start();
    QMessageBox box; // a box without a parent: the file error box
    CountFontDialog fontDialog(&f.dialog());
    for (QWidget *window : std::initializer_list<QWidget *>{&f.mainWindow(), &f.dialog(),
                                                            &f.about(), &box, &fontDialog}) {
        const QImage shown = window->windowIcon().pixmap(32, 32).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 theIcon.convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
