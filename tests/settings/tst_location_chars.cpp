// The characters a location may hold: those that make a valid part of a
// file name everywhere the files travel, the Polish letters among them.
#include "base/cp1250.h"
#include "settings/location_chars.h"

#include <QtTest>

// Checks which characters a location may hold, at three levels: single characters, typed keys and
// whole strings. The byte test puts all 256 Windows-1250 values through the decoder and compares
// the answer with allowedByte, a second copy of the rule written out by hand, so a change to the
// permitted set must be made in both. The table rows then fix where typing and plain text differ:
// backspace passes as a key but is dropped from a text.
class TestLocationChars : public QObject
{
    Q_OBJECT
private slots:
    void allowedByteValues();
    void keyFilter_data();
    void keyFilter();
    void filtered_data();
    void filtered();
};

namespace
{

// Byte values of Windows-1250 that the location may hold.
bool allowedByte(int b)
{
    // Both cases of the nine Polish letters with diacritics: 0xA3 is Ł, 0xB3 is ł. Other accented
    // letters of the code page, such as ä at 0xE4, are refused.
    static const QList<int> polish = {0x8C, 0x8F, 0x9C, 0x9F, 0xA3, 0xA5, 0xAF, 0xB3, 0xB9,
                                      0xBF, 0xC6, 0xCA, 0xD1, 0xD3, 0xE6, 0xEA, 0xF1, 0xF3};
    // ASCII by decimal code: space, parentheses, hyphen, digits, capitals, underscore, small
    // letters. Full stop (46) and slash (47) lie between hyphen and digits and stay out.
    return b == 32 || b == 40 || b == 41 || b == 45 || (b >= 48 && b <= 57) ||
           (b >= 65 && b <= 90) || b == 95 || (b >= 97 && b <= 122) || polish.contains(b);
}

} // namespace

void TestLocationChars::allowedByteValues()
{
    // Every byte value, through the letter it stands for in Windows-1250.
    for (int b = 0; b < 256; ++b) {
        const QString c = cp1250::decode(QByteArray(1, char(b)));
        // c.at(0) below needs one character for every byte, also for those the code page leaves
        // unassigned, such as 0x81.
        QCOMPARE(c.size(), 1);
        QVERIFY2(locationchars::isAllowed(c.at(0)) == allowedByte(b),
                 qPrintable(QStringLiteral("byte %1").arg(b)));
    }
}

void TestLocationChars::keyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");
    QTest::newRow("backspace") << QStringLiteral("\b") << true;
    // Ctrl+V as a character code: V is 86, less 64 gives 22.
    QTest::newRow("Ctrl+V") << QString(QChar(22)) << false;
    QTest::newRow("full stop") << "." << false;
    QTest::newRow("slash") << "/" << false;
    QTest::newRow("backslash") << "\\" << false;
    QTest::newRow("colon") << ":" << false;
    QTest::newRow("comma") << "," << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("z with dot") << "ż" << true;
    QTest::newRow("capital O acute") << "Ó" << true;
    QTest::newRow("a umlaut, in Windows-1250 but refused") << "ä" << false;
    QTest::newRow("euro sign") << "€" << false;
    QTest::newRow("outside Windows-1250") << "ж" << false;
}

void TestLocationChars::keyFilter()
{
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    QCOMPARE(locationchars::passesKeyFilter(typed.at(0)), passes);
}

void TestLocationChars::filtered_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("all allowed") << "Hala (A-1)_Łódź"
                                 << "Hala (A-1)_Łódź";
    QTest::newRow("path characters") << "C:\\Dane/Hala.2"
                                     << "CDaneHala2";
    QTest::newRow("backspace is no letter") << "a\bb"
                                            << "ab";
    QTest::newRow("nothing allowed") << "./:*?"
                                     << "";
}

void TestLocationChars::filtered()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(locationchars::filtered(text), kept);
}

QTEST_GUILESS_MAIN(TestLocationChars)
#include "tst_location_chars.moc"
