// "lang.dat": how its lines are split, which lines each window takes, and
// which line sets which of the monitor's texts.
#include "base/language_file.h"
#include "base/regular_file.h"
#include "base/translations.h"
#include "monitor/monitor_texts.h"
#include "support/odd_files.h"
#include "support/test_support.h"

#include <QtTest>

namespace
{

// A file of n lines whose line k reads "L<k>".
QByteArray numberedBytes(int n, const QByteArray &end = "\r\n")
{
    // Every line gets its end, the last one too, so n lines carry n ends: two lines are
    // "L0\r\nL1\r\n". For n = 0 the bytes are empty, which stands for an empty file.
    QByteArray bytes;
    for (int k = 0; k < n; ++k)
        bytes += "L" + QByteArray::number(k) + end;
    return bytes;
}

// Goes through the real splitter, so the tests of windows and texts depend on splitLines handling
// CR LF correctly; if its own test fails, look there first.
QStringList numberedLines(int n)
{
    return language::splitLines(numberedBytes(n));
}

// Each of the monitor's texts and the line that sets it.
struct TextLine {
    const char *name;
    // A pointer to the member lets one loop read the same text from the loaded set and from the
    // built-in set.
    QString MonitorTexts::*member;
    int line;
};
// The numbers have gaps (12, 13, 15, 25, 26 and 30 set none of these texts), so an entry's place
// in the table says nothing about its line. A new text needs its own entry here, or monitorTexts
// does not check it.
const TextLine kTextLines[] = {
    {"portError", &MonitorTexts::portError, 10},
    {"portOpen", &MonitorTexts::portOpen, 11},
    {"warning", &MonitorTexts::warning, 14},
    {"stopRecording", &MonitorTexts::stopRecording, 16},
    {"error", &MonitorTexts::error, 17},
    {"noPortSelected", &MonitorTexts::noPortSelected, 18},
    {"zeroNotConfirmed", &MonitorTexts::zeroNotConfirmed, 19},
    {"counterNotZeroed", &MonitorTexts::counterNotZeroed, 20},
    {"start", &MonitorTexts::start, 21},
    {"zero", &MonitorTexts::zero, 22},
    {"dayHeader", &MonitorTexts::dayHeader, 23},
    {"monthHeader", &MonitorTexts::monthHeader, 24},
    {"linkRestored", &MonitorTexts::linkRestored, 27},
    {"noLink", &MonitorTexts::noLink, 28},
    {"photocellBlocked", &MonitorTexts::photocellBlocked, 29},
    {"fileError", &MonitorTexts::fileError, 31},
};

// Runs with `folder` as the current directory, where "lang.dat" is looked for.
template <typename F> auto inFolder(const QString &folder, F f)
{
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. The result is held by value across the change back; f therefore has to do its
    // reading inside the call and return something that no longer needs the folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    auto result = f();
    QDir::setCurrent(previous);
    return result;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot of the same name ending in "_data"
// exists, it is called first, and the test then runs once for each row it added, fetching the
// columns by name. A column's name and type must therefore match in both.
class TestLanguageFile : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void readFile();
    void readFileNeedsARegularFile_data();
    void readFileNeedsARegularFile();
    void tableListsEveryLineOnce();
    void windowsStopAtTheFirstMissingLine_data();
    void windowsStopAtTheFirstMissingLine();
    void monitorTexts_data();
    void monitorTexts();
    void monitorTextsFromTheCurrentFolder();
    void programLanguage_data();
    void programLanguage();
};

// Each row gives raw bytes and the lines expected from them. The rows cover the three line ends
// alone and next to each other, the end of the text, and the choice between UTF-8 and
// windows-1250.
void TestLanguageFile::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // CR LF counts as one end, so the second pair gives the first empty line and the lone LF after
    // it the second.
    QTest::newRow("empty lines kept")
        << QByteArray("a\r\n\r\n\nb") << QStringList{"a", "", "", "b"};
    // Only CR followed by LF is a pair; in the other order each ends a line, which leaves an empty
    // one between them.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("spaces kept") << QByteArray(" Okres \r\n") << QStringList{" Okres "};
    // The length is given because a plain C string would stop at the zero byte, and the text after
    // it would never reach the splitter. The 10 bytes are the nine written here and the literal's
    // own closing zero.
    QTest::newRow("zero byte ends the text")
        << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
    // Saved as UTF-8 by an editor: read as UTF-8, its byte-order mark dropped.
    QTest::newRow("utf-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBFx") << QStringList{QStringLiteral("x")};
    // The literal is broken before "cie" because a hex escape takes in every hex digit that
    // follows, and "c" is one.
    QTest::newRow("utf-8") << QByteArray("Wej\xc5\x9b"
                                         "cie\r\nZam\xc3\xb3w")
                           << QStringList{QStringLiteral("Wejście"), QStringLiteral("Zamów")};
    // These bytes are not valid UTF-8, and are expected to be read as windows-1250 instead: B3 is
    // "ł" and B9 is "ą". The break before "d" again ends the hex escape.
    QTest::newRow("windows-1250") << QByteArray("B\xb3\xb9"
                                                "d")
                                  << QStringList{"Błąd"};
}

void TestLanguageFile::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(language::splitLines(bytes), lines);
}

// Checks the step from a path to lines: the decoding and splitting apply to a file's contents too,
// and a file that is empty is told apart from one that cannot be read.
void TestLanguageFile::readFile()
{
    TempFolder f;
    f.writeBytes(QStringLiteral("lang.dat"), "Okres\rB\xb3\xb9"
                                             "d");
    const std::optional<QStringList> lines = language::readFile(f.path(QStringLiteral("lang.dat")));
    QVERIFY(lines);
    QCOMPARE(*lines, (QStringList{"Okres", "Błąd"}));
    f.writeBytes(QStringLiteral("empty.dat"), QByteArray());
    const std::optional<QStringList> empty =
        language::readFile(f.path(QStringLiteral("empty.dat")));
    // An empty file still counts as read: the result holds a list, and the list has no lines. A
    // missing file gives no list at all.
    QVERIFY(empty);
    QVERIFY(empty->isEmpty());

    QVERIFY(!language::readFile(f.path(QStringLiteral("missing.dat"))));
    // A folder of that name cannot be read as a file.
    QVERIFY(!language::readFile(f.path(QStringLiteral("bin"))));
}

void TestLanguageFile::readFileNeedsARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : oddFileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Anything but a regular file within the cap gives the built-in texts: a
// FIFO never holds up the start, a device is never read without end.
void TestLanguageFile::readFileNeedsARegularFile()
{
    QFETCH(QString, kind);
    TempFolder f;
    const QString path = f.path(QStringLiteral("lang.dat"));
    // The making is checked as well, because a path with nothing at it also gives no lines, and
    // the test would then pass without having tried the odd file.
    QVERIFY(makeOddFile(path, kind, kMaxTextFileBytes, numberedBytes(32)));
    QVERIFY(!language::readFile(path));
}

// Holds the table to its order: the entry at index n must describe line n, so that a line number
// can serve as an index. An entry put in the wrong place or left without a meaning fails here.
void TestLanguageFile::tableListsEveryLineOnce()
{
    const auto &table = language::lineTable();
    for (int n = 0; n < language::kLineCount; ++n) {
        QCOMPARE(static_cast<int>(table.at(n).line), n);
        // The pointer is tested before its first character is read, so a null meaning fails the
        // check instead of crashing the test.
        QVERIFY(table.at(n).meaning && *table.at(n).meaning);
    }
    // The spaces around the title belong to the text and are compared with it.
    QCOMPARE(language::builtInText(language::Line::PeriodBox), QStringLiteral(" Okres odczytu "));
    QCOMPARE(language::builtInText(language::Line::Report), QStringLiteral("Raport"));
}

// Each row names a window, the length of its file and the lines the window should take from it. A
// window goes through its lines in its own order and stops at the first one the file lacks;
// everything after that stays built in, even where the file has the line.
void TestLanguageFile::windowsStopAtTheFirstMissingLine_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("fileLines");
    QTest::addColumn<QList<int>>("taken");
    // The main window's lines in the order it takes them. The rows below use its beginnings: 26
    // lines reach up to 24, the fourteenth entry, and stop at 27.
    const QList<int> main = {0,  1,  10, 11, 14, 16, 17, 18, 19, 20,
                             21, 22, 23, 24, 27, 28, 29, 31, 32};
    // -1 stands for no file at all, unlike 0, which is a file without lines. Both take nothing,
    // but fromFile() tells them apart.
    QTest::newRow("main, no file") << "main" << -1 << QList<int>{};
    QTest::newRow("main, empty file") << "main" << 0 << QList<int>{};
    QTest::newRow("main, 12 lines") << "main" << 12 << QList<int>{0, 1, 10, 11};
    QTest::newRow("main, 26 lines") << "main" << 26 << main.mid(0, 14);
    QTest::newRow("main, 31 lines: all but the file error") << "main" << 31 << main.mid(0, 17);
    QTest::newRow("main, 32 lines: an older file keeps Raport") << "main" << 32 << main.mid(0, 18);
    QTest::newRow("main, 33 lines") << "main" << 33 << main;
    // The dialog's order is not that of the line numbers: 10 comes after 30.
    QTest::newRow("dialog, 12 lines: 25 missing, 10 not reached")
        << "dialog" << 12 << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("dialog, 26 lines")
        << "dialog" << 26 << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 25};
    QTest::newRow("dialog, 31 lines")
        << "dialog" << 31 << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 25, 26, 30, 10, 11, 12, 13, 14};
    QTest::newRow("about, 15 lines") << "about" << 15 << QList<int>{};
    QTest::newRow("about, 16 lines") << "about" << 16 << QList<int>{15};
}

void TestLanguageFile::windowsStopAtTheFirstMissingLine()
{
    QFETCH(QString, window);
    QFETCH(int, fileLines);
    QFETCH(QList<int>, taken);
    const language::Texts texts =
        fileLines < 0 ? language::Texts() : language::Texts(numberedLines(fileLines));
    QCOMPARE(texts.fromFile(), fileLines >= 0);
    // Each branch is converted to the same span type because the conditional needs one result
    // type. Any window name other than "main" and "dialog" selects the about window's order.
    const std::span<const language::Line> order =
        window == "main"     ? std::span<const language::Line>(language::kMainWindowOrder)
        : window == "dialog" ? std::span<const language::Line>(language::kSettingsDialogOrder)
                             : std::span<const language::Line>(language::kAboutWindowOrder);
    const language::WindowTexts t = texts.forWindow(order);
    // Goes over all the line numbers, not just the window's own, so a line that the window does
    // not use must come back as the built-in text even when the file has it.
    for (int n = 0; n < language::kLineCount; ++n) {
        const auto line = static_cast<language::Line>(n);
        const QString expected =
            taken.contains(n) ? QStringLiteral("L%1").arg(n) : language::builtInText(line);
        QCOMPARE(t[line], expected);
    }
}

void TestLanguageFile::monitorTexts_data()
{
    QTest::addColumn<int>("fileLines");
    QTest::newRow("0 lines: all built in") << 0;
    QTest::newRow("11 lines: the port error only") << 11;
    QTest::newRow("26 lines: up to the monthly header") << 26;
    QTest::newRow("31 lines: all but the file error") << 31;
    QTest::newRow("32 lines: all") << 32;
}

void TestLanguageFile::monitorTexts()
{
    QFETCH(int, fileLines);
    const MonitorTexts builtIn;
    const MonitorTexts texts = MonitorTexts::from(language::Texts(numberedLines(fileLines)));
    for (const TextLine &t : kTextLines) {
        // A file of n lines has the numbers 0 to n - 1, so comparing the line with the length is
        // enough. With 26 lines the monthly header (24) is expected as "L24" and the restored link
        // (27) as the built-in text.
        const QString expected =
            t.line < fileLines ? QStringLiteral("L%1").arg(t.line) : builtIn.*t.member;
        QVERIFY2(texts.*t.member == expected, t.name);
    }
}

void TestLanguageFile::monitorTextsFromTheCurrentFolder()
{
    // CR-only line ends: 26 lines reach the monthly header (24) but not the
    // restored link (27).
    TempFolder f;
    // Loaded before the file is written, so the folder has no "lang.dat" yet and the built-in text
    // is expected.
    const MonitorTexts none = inFolder(f.dir.path(), [] { return MonitorTexts::load(); });
    QCOMPARE(none.start, QStringLiteral("Start"));

    f.writeBytes(QStringLiteral("lang.dat"), numberedBytes(26, "\r"));
    const MonitorTexts texts = inFolder(f.dir.path(), [] { return MonitorTexts::load(); });
    QCOMPARE(texts.portError, QStringLiteral("L10"));
    QCOMPARE(texts.start, QStringLiteral("L21"));
    QCOMPARE(texts.monthHeader, QStringLiteral("L24"));
    QCOMPARE(texts.linkRestored, QStringLiteral("Połączenie przywrócone"));
    QCOMPARE(texts.fileError, QStringLiteral("Błąd pliku"));
}

// The one rule for every translated text: Polish unless a language file is
// in use under a locale other than Polish (the service's C.UTF-8 included).
void TestLanguageFile::programLanguage_data()
{
    QTest::addColumn<bool>("languageFile");
    QTest::addColumn<QString>("userLocale");
    QTest::addColumn<bool>("english");
    QTest::newRow("built-in texts, English user") << false << "en_GB" << false;
    QTest::newRow("built-in texts, C") << false << "C" << false;
    QTest::newRow("language file, C") << true << "C" << true;
    QTest::newRow("language file, American user") << true << "en_US" << true;
    QTest::newRow("language file, German user") << true << "de_DE" << true;
    QTest::newRow("language file, Polish user") << true << "pl_PL" << false;
}

// Only the language is compared, so "en_US" and "de_DE" both expect plain English whatever their
// country.
void TestLanguageFile::programLanguage()
{
    QFETCH(bool, languageFile);
    QFETCH(QString, userLocale);
    QFETCH(bool, english);
    QCOMPARE(language::programLanguage(languageFile, QLocale(userLocale)),
             english ? QLocale::English : QLocale::Polish);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_language_file.moc"
