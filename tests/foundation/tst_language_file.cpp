// "lang.dat": how its lines are split and which lines each window takes.
#include "support/test_support.h"
#include "ui/language_file.h"

#include <QtTest>

namespace
{

// A file of n lines whose line k reads "L<k>".
QByteArray numberedLines(int n, const QByteArray &end = "\r\n")
{
    // Numbering starts at 0, so a line's text equals its index: two lines give "L0\r\nL1\r\n". A
    // wrong slot therefore shows up in the text itself. With n = 0 the result is empty.
    QByteArray bytes;
    for (int k = 0; k < n; ++k)
        bytes += "L" + QByteArray::number(k) + end;
    return bytes;
}

// The slots a window takes from a file of n lines.
QList<int> taken(int n, const QList<int> &order)
{
    QList<int> got;
    QStringList lines;
    for (int k = 0; k < n; ++k)
        lines << QStringLiteral("L%1").arg(k);
    // A failing QCOMPARE in here normally returns from the lambda alone, not from taken(). The
    // test is then marked as failed and the slot is left out of the result, so the list compared
    // later is short as well.
    language::applyLines(lines, order, [&](int slot, const QString &text) {
        QCOMPARE(text, QStringLiteral("L%1").arg(slot));
        got << slot;
    });
    return got;
}

} // namespace

// Qt Test runs splitLines and windowOrders once for each row of the slot with the same name plus
// "_data". Renaming one of a pair without the other breaks that link. mainWindowTexts has no rows
// and takes both steps together, from a file on disk to the monitor's fields.
class TestLanguageFile : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void windowOrders_data();
    void windowOrders();
    void mainWindowTexts();
};

void TestLanguageFile::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // CR LF counts as one line end, not two. After "a" come CR LF, CR LF and a lone LF, which
    // leaves two empty lines before "b". Dropping them would shift each later text to a wrong
    // slot.
    QTest::newRow("empty lines kept")
        << QByteArray("a\r\n\r\n\nb") << QStringList{"a", "", "", "b"};
    QTest::newRow("spaces kept") << QByteArray(" Okres \r\n") << QStringList{" Okres "};
    // The length has to be given, since without it the array would end at the zero and there would
    // be no "c" and "d" left to cut off. It counts the nine bytes written here and the literal's
    // own terminator.
    QTest::newRow("zero byte ends the text")
        << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
    // The three bytes of a UTF-8 mark are decoded as windows-1250 like the rest, so they stay in
    // the first line as three letters.
    QTest::newRow("byte-order mark is text")
        << QByteArray("\xEF\xBB\xBFx") << QStringList{QStringLiteral("ď»żx")};
    // The literal is split because a hex escape takes in as many hex digits as follow, and "d" is
    // one: "\xb9d" would be read as a single escape.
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

void TestLanguageFile::windowOrders_data()
{
    QTest::addColumn<int>("fileLines");
    QTest::addColumn<QList<int>>("main");
    QTest::addColumn<QList<int>>("dialog");
    QTest::addColumn<QList<int>>("about");
    // The two longest rows take their expected lists from the tested constants, so they check
    // where a short file cuts the order off. The literal lists in the shorter rows pin the slot
    // numbers themselves.
    const QList<int> allMain = language::kMainWindowOrder;
    const QList<int> allDialog = language::kSettingsDialogOrder;
    QTest::newRow("0 lines") << 0 << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("12 lines") << 12 << QList<int>{0, 1, 10, 11}
                              << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{};
    QTest::newRow("26 lines") << 26
                              << QList<int>{0, 1, 10, 11, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24}
                              << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 25} << QList<int>{15};
    QTest::newRow("31 lines") << 31 << allMain.mid(0, allMain.size() - 1) << allDialog
                              << QList<int>{15};
    QTest::newRow("32 lines") << 32 << allMain << allDialog << QList<int>{15};
}

void TestLanguageFile::windowOrders()
{
    QFETCH(int, fileLines);
    // QTEST compares with the current row's column of the given name, so the three lists need no
    // QFETCH.
    QTEST(taken(fileLines, language::kMainWindowOrder), "main");
    QTEST(taken(fileLines, language::kSettingsDialogOrder), "dialog");
    QTEST(taken(fileLines, language::kAboutWindowOrder), "about");
}

void TestLanguageFile::mainWindowTexts()
{
    // The main window's texts from a real file in the current directory, with
    // CR-only line ends: 26 lines reach MsgMonthHeader (24) but not
    // MsgLinkRestored (27).
    MonitorFixture f;
    // The current directory belongs to the whole process. It is put back before the first
    // comparison, because a failing QCOMPARE leaves the function at once and would skip the
    // restore.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.dir.path()));
    f.writeBytes(QStringLiteral("lang.dat"), numberedLines(26, "\r"));
    f.monitor->LoadTexts();
    QDir::setCurrent(previous);
    const Monitor &m = *f.monitor;
    QCOMPARE(f.view.buttonCaptions, (QStringList{"L0", "L1"}));
    QCOMPARE(m.MsgPortError, QStringLiteral("L10"));
    QCOMPARE(m.MsgWarning, QStringLiteral("L14"));
    QCOMPARE(m.MsgStart, QStringLiteral("L21"));
    QCOMPARE(m.MsgMonthHeader, QStringLiteral("L24"));
    // A text whose line is missing from the file keeps its built-in Polish wording rather than
    // becoming empty.
    QCOMPARE(m.MsgLinkRestored, QStringLiteral("Połączenie przywrócone"));
    QCOMPARE(m.MsgFileError, QStringLiteral("Błąd pliku"));
}

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_language_file.moc"
