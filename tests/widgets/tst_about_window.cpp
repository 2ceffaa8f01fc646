// The about window: its built-in text, "info.dat" in place of it, and its
// caption from the language file.
#include "base/regular_file.h"
#include "support/odd_files.h"
#include "widgets/windows_fixture.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>

namespace
{
// Checks the about window's text, caption, size and position through the fixture. Tests that need
// "info.dat" or a language file put it in place before start() and read the result from the window
// afterwards. The text is read from the child named "Memo1", where line breaks come back as a
// single '\n' whatever the file used, so expected texts are written that way. The position test
// opens the window by its button and measures it from a timer while it is open.
QString shownText(AboutWindow &about)
{
    return about.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
}
} // namespace

class TestAboutWindow : public QObject
{
    Q_OBJECT
private slots:
    void builtInText();
    void infoFile_data();
    void infoFile();
    void infoFileNeedsARegularFile_data();
    void infoFileNeedsARegularFile();
    void caption_data();
    void caption();
    void centredOnScreen();
};

void TestAboutWindow::builtInText()
{
    WindowsFixture f;
    f.start();
    const QStringList lines = shownText(f.about()).split(u'\n');
    // split() keeps empty parts, so the blank lines checked below are among the 21.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.first(), QStringLiteral("TALVIK90 Counter v2.2"));
    // These are line numbers counted from 1, hence the step back by one for the index.
    for (const int empty : {2, 12, 18})
        QVERIFY2(lines.at(empty - 1).isEmpty(), qPrintable(QString::number(empty)));
    // Nothing inside the panel takes input.
    QVERIFY(!f.about().findChild<QFrame *>(QStringLiteral("Panel1"))->isEnabled());
    QCOMPARE(f.about().size(), QSize(325, 371));
}

void TestAboutWindow::infoFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // Encodes the readable UTF-8 literals to Windows-1250, the encoding the window expects in the
    // file.
    auto cp = [](const char *utf8) { return cp1250::encode(QString::fromUtf8(utf8)); };
    // The line break at the end of the file adds no empty last line to the box.
    QTest::newRow("CR LF") << cp("Firma\r\n\r\nul. Długa 1\r\n") << "Firma\n\nul. Długa 1";
    QTest::newRow("LF alone") << cp("Firma\n\nul. Długa 1\n") << "Firma\n\nul. Długa 1";
    QTest::newRow("CR alone") << cp("Firma\r\rul. Długa 1") << "Firma\n\nul. Długa 1";
    // Raw bytes bypass cp1250::encode, so an error made alike in encoding and decoding cannot
    // cancel itself out here.
    QTest::newRow("Windows-1250 bytes") << QByteArray("\xa3\xf3\x64\x9f") << "Łódź";
    // The explicit length of 15 is needed: without it the QByteArray would itself end at the zero
    // byte, and "Trzy" would never reach the file.
    QTest::newRow("zero byte ends it") << QByteArray("Jeden\r\nDwa\0Trzy", 15) << "Jeden\nDwa";
    // A file that is present but empty gives an empty box, not the built-in text.
    QTest::newRow("empty file, empty box") << QByteArray() << "";
}

void TestAboutWindow::infoFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    WindowsFixture f;
    f.writeBytes(QStringLiteral("info.dat"), bytes);
    f.start();
    QCOMPARE(shownText(f.about()), shown);
}

void TestAboutWindow::infoFileNeedsARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : oddFileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Anything but a regular file within the cap keeps the built-in text: a FIFO
// never holds up the start, a device is never read without end.
void TestAboutWindow::infoFileNeedsARegularFile()
{
    QFETCH(QString, kind);
    WindowsFixture f;
    QVERIFY(makeOddFile(f.path(QStringLiteral("info.dat")), kind, kMaxTextFileBytes, "Firma\r\n"));
    f.start();
    // Comparing with builtInText() itself means that a change of wording does not touch this test.
    QCOMPARE(shownText(f.about()), AboutWindow::builtInText().join(u'\n'));
}

void TestAboutWindow::caption_data()
{
    QTest::addColumn<int>("langLines");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no lang.dat") << -1 << "TALVIK90 Counter - Informacje";
    // Lines are numbered from 0, so 15 lines end at number 14 and the default caption stays; the
    // sixteenth is the first to supply number 15. A count of -1 stands for no file.
    QTest::newRow("15 lines, no line 15") << 15 << "TALVIK90 Counter - Informacje";
    QTest::newRow("16 lines") << 16 << "Tekst 15";
}

void TestAboutWindow::caption()
{
    QFETCH(int, langLines);
    QFETCH(QString, caption);
    WindowsFixture f;
    f.writeNumberedLanguageFile(langLines);
    f.start();
    QCOMPARE(f.about().windowTitle(), caption);
}

// Centred on the screen with its frame counted, not over the main window, in
// the same place each time.
void TestAboutWindow::centredOnScreen()
{
    WindowsFixture f;
    f.start();
    f.mainWindow().show();
    AboutWindow &about = f.about();
    QList<QPoint> centres;
    QList<QRect> frames;
    for (int open = 0; open < 2; ++open) {
        // The timer has to be armed before the click, which returns only once accept() has closed
        // the window. Capturing the lists by reference works for the same reason.
        QTimer::singleShot(0, &about, [&] {
            centres.append(about.geometry().center());
            frames.append(about.frameGeometry());
            about.accept();
        });
        QTest::mouseClick(f.mainControl<QPushButton>("btnInfo"), Qt::LeftButton);
    }
    // Two entries prove that the window opened both times, and guard the at() calls below.
    QCOMPARE(frames.size(), 2);
    QCOMPARE(centres.at(0), about.screen()->availableGeometry().center());
    // An equal frame on the second opening shows that the window does not drift from one opening
    // to the next.
    QCOMPARE(frames.at(1), frames.at(0));
}

QTEST_MAIN(TestAboutWindow)
#include "tst_about_window.moc"
