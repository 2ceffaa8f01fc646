// The profile rules the settings file is read and written by.
#include "base/regular_file.h"
#include "settings/profile_file.h"
#include "support/odd_files.h"
#include "support/test_support.h"

#include <QtTest>

// Pins the text format of the profile file and the number syntax used in it. The reading rows give
// raw bytes and the text expected from them; the writing tests compare the whole file byte for
// byte, so line ends, encoding and quoting are part of the contract. Reading and writing must
// agree: a value written in the encoding test is read again and has to come back unchanged. A
// further test takes paths that are no ordinary files, where a read gives the default and a write
// throws.
class TestProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void readValue_data();
    void readValue();
    void parseInteger_data();
    void parseInteger();
    void writeCreatesFileAndSection();
    void onlyARegularFile_data();
    void onlyARegularFile();
    void writeKeepsTheEncoding_data();
    void writeKeepsTheEncoding();
};

void TestProfileFile::readValue_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when the default is taken
    QTest::newRow("case of section and key") << QByteArray("[params]\r\ncom=COM2\r\n") << "COM"
                                             << "COM2";
    QTest::newRow("blanks trimmed") << QByteArray("[Params]\r\n  COM  =   COM3 \t\r\n") << "COM"
                                    << "COM3";
    QTest::newRow("quotes dropped") << QByteArray("[Params]\nFont=\"Courier New\"\n") << "Font"
                                    << "Courier New";
    // Only the outermost pair goes: \"\"x\"\" gives \"x\", which is what lets the writer protect a
    // value that has quotes of its own.
    QTest::newRow("one pair only") << QByteArray("[Params]\nFont=\"\"x\"\"\n") << "Font"
                                   << "\"x\"";
    // Lines end in a lone CR here, so that counts as a line end too. The key stops at the first
    // equals sign and the value keeps the second.
    QTest::newRow("after the first equals sign")
        << QByteArray("[Params]\rFolder=/a=b\r") << "Folder"
        << "/a=b";
    // A key that is present with nothing after it is an empty value, not a missing one, so the
    // default must not step in.
    QTest::newRow("empty value") << QByteArray("[Params]\r\nFont=\r\n") << "Font"
                                 << "";
    QTest::newRow("other section") << QByteArray("[Other]\r\nCOM=COM1\r\n[Params]\r\n") << "COM"
                                   << "<default>";
    QTest::newRow("missing key") << QByteArray("[Params]\r\nOkres=1\r\n") << "COM"
                                 << "<default>";
    QTest::newRow("no line end at the end") << QByteArray("[Params]\r\nCOM=COM9") << "COM"
                                            << "COM9";
    // The literal is split after \x9c because a hex escape takes every hex digit that follows, and
    // the c of \"cie\" would be swallowed.
    QTest::newRow("windows-1250 text") << QByteArray("[Params]\r\nLokalizacja=Wej\x9c"
                                                     "cie\r\n")
                                       << "Lokalizacja"
                                       << "Wejście";
    // A NUL ends the value: its text after it must never reach a file name.
    QTest::newRow("NUL ends the value")
        << QByteArray("[Params]\r\nLokalizacja=Ab\0cd\r\n", 29) << "Lokalizacja"
        << "Ab";
    // The length is given because the array would otherwise be cut at the NUL: 10 for the section
    // line, 8 for the key, equals sign and quote, 9 for the path, 1 for the NUL, 5 for the rest
    // and its quote, 2 for the line end, 35 in all. The opening quote is dropped although its
    // partner lies beyond the NUL.
    QTest::newRow("NUL ends a quoted value")
        << QByteArray("[Params]\r\nFolder=\"/tmp/data\0/sub\"\r\n", 35) << "Folder"
        << "/tmp/data";
    // Comments: a line of its own, or after a blank and ";" in a value.
    QTest::newRow("comment after the value")
        << QByteArray("[Params]\r\nFont=Arial        ; the digits\r\n") << "Font"
        << "Arial";
    QTest::newRow("comment lines")
        << QByteArray("[Params]\n;Font=A\n  # Font=B\nFont=C\n") << "Font"
        << "C";
    // A semicolon starts a comment only after a blank; here it follows 18:00 directly, so the
    // whole schedule is the value.
    QTest::newRow("semicolon without a blank stays")
        << QByteArray("[Params]\nFont=mon-fri 08:00-18:00; sat 09:00-13:00\n") << "Font"
        << "mon-fri 08:00-18:00; sat 09:00-13:00";
    QTest::newRow("comma stays") << QByteArray("[Params]\nFolder=host=/a,/b db=x\n") << "Folder"
                                 << "host=/a,/b db=x";
    QTest::newRow("quotes keep a comment sign")
        << QByteArray("[Params]\nLokalizacja=\"Hala ; B\"   ; where\n") << "Lokalizacja"
        << "Hala ; B";
    QTest::newRow("only a comment") << QByteArray("[Params]\nFont=  ; none\n") << "Font"
                                    << "";
    // Saved as UTF-8 by an editor: read as UTF-8; a byte-order mark goes.
    QTest::newRow("utf-8 text") << QByteArray("[Params]\nLokalizacja=Wejście główne\n")
                                << "Lokalizacja"
                                << "Wejście główne";
    // Left in place, the mark would stand before the bracket of the first line and the section
    // would not be found.
    QTest::newRow("utf-8 with a byte-order mark")
        << QByteArray("\xef\xbb\xbf[Params]\nLokalizacja=Żuraw\n") << "Lokalizacja"
        << "Żuraw";
    // Windows-1250 that happens to pass one UTF-8 check is still invalid
    // UTF-8 as a whole: "Łódź" is A3 F3 64 9F.
    QTest::newRow("windows-1250 Łódź")
        << QByteArray("[Params]\nLokalizacja=\xa3\xf3\x64\x9f\n") << "Lokalizacja"
        << "Łódź";
    // The value is cut, not refused: of 3000 characters the first 2047 come back.
    QTest::newRow("at most 2047 characters")
        << QByteArray("[Params]\r\nFolder=") + QByteArray(3000, 'x') + "\r\n"
        << "Folder" << QString(2047, u'x');
}

void TestProfileFile::readValue()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempFolder f;
    f.writeBytes(QStringLiteral("x.ini"), ini);
    // The default is a text that no row holds as a value, so a missing key can be told from an
    // empty one.
    QCOMPARE(profile::readString(f.path(QStringLiteral("x.ini")), QStringLiteral("Params"), key,
                                 QStringLiteral("<default>")),
             expected);
}

void TestProfileFile::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "15" << true << 15;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("0x") << "0x0A" << true << 10;
    QTest::newRow("0X") << "0X1f" << true << 31;
    QTest::newRow("dollar") << "$10" << true << 16;
    // The eight digits are taken as a 32-bit pattern, so all ones read as -1. Decimal text gets no
    // such wrap: 2147483648, one above the largest int, is refused below.
    QTest::newRow("eight hex digits fill 32 bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("trailing text") << "12abc" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("bare prefix") << "0x" << false << 0;
    QTest::newRow("bare dollar") << "$" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    // The sign comes before the prefix: $10 is 16, then negated.
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("signed 0x") << "+0x10" << true << 16;
    QTest::newRow("nine hex digits") << "$123456789" << false << 0;
    QTest::newRow("hex digit after decimal prefix") << "1f" << false << 0;
    // Arabic-Indic digit three: a digit to Unicode, but only 0 to 9 count here.
    QTest::newRow("digits of another script") << QStringLiteral("\u0663") << false << 0;
}

void TestProfileFile::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto parsed = profile::parseInteger(text);
    QCOMPARE(parsed.has_value(), valid);
    // An invalid text yields an empty optional, which must not be dereferenced; the 0 in those
    // rows is just a filler.
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestProfileFile::writeCreatesFileAndSection()
{
    TempFolder f;
    const QString path = f.path(QStringLiteral("new.ini"));
    profile::writeString(path, QStringLiteral("Params"), QStringLiteral("COM"),
                         QStringLiteral("COM1"));
    QCOMPARE(TempFolder::readBytes(path), QByteArray("[Params]\r\nCOM=COM1\r\n"));
    // A file without the section, its last line torn: the section goes at the end.
    f.writeBytes(QStringLiteral("other.ini"), "[Other]\r\nx=1");
    profile::writeInteger(f.path(QStringLiteral("other.ini")), QStringLiteral("Params"),
                          QStringLiteral("Okres"), 5);
    // The torn line x=1 gets its line end first; without it the section header would run on in the
    // same line and be lost.
    QCOMPARE(TempFolder::readBytes(f.path(QStringLiteral("other.ini"))),
             QByteArray("[Other]\r\nx=1\r\n[Params]\r\nOkres=5\r\n"));
}

// A write keeps the file's encoding and quotes a value that would not read
// back as itself; every other line stays byte for byte.
void TestProfileFile::writeKeepsTheEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("utf-8 stays utf-8")
        << QByteArray("[Params]\r\n; zapisane w nano: ąę\r\nLokalizacja=Wejście\r\n")
        << QStringLiteral("Wejście główne")
        << QByteArray("[Params]\r\n; zapisane w nano: ąę\r\nLokalizacja=Wejście główne\r\n");
    QTest::newRow("windows-1250 stays windows-1250")
        << QByteArray("[Params]\r\nLokalizacja=Wej\x9c"
                      "cie\r\n")
        << QStringLiteral("Łąka") << QByteArray("[Params]\r\nLokalizacja=\xa3\xb9ka\r\n");
    // Pure ASCII gives no hint of an encoding, so the new text goes in as Windows-1250: Ł is A3, ą
    // is B9. The key was absent and is added at the end of its section.
    QTest::newRow("ascii file: windows-1250 as always")
        << QByteArray("[Params]\r\nOkres=1\r\n") << QStringLiteral("Łąka")
        << QByteArray("[Params]\r\nOkres=1\r\nLokalizacja=\xa3\xb9ka\r\n");
    QTest::newRow("a comment sign is quoted")
        << QByteArray("[Params]\r\n") << QStringLiteral("Hala ; B")
        << QByteArray("[Params]\r\nLokalizacja=\"Hala ; B\"\r\n");
    // Unquoted, the blank would be trimmed on the next read and the value would come back as B
    // alone.
    QTest::newRow("blanks at an end are quoted")
        << QByteArray("[Params]\r\n") << QStringLiteral(" B")
        << QByteArray("[Params]\r\nLokalizacja=\" B\"\r\n");
    // A read drops one enclosing pair, so the value's own double quotes are wrapped in single
    // ones, and the inner pair survives.
    QTest::newRow("enclosing quotes are quoted")
        << QByteArray("[Params]\r\n") << QStringLiteral("\"x\"")
        << QByteArray("[Params]\r\nLokalizacja='\"x\"'\r\n");
}

void TestProfileFile::writeKeepsTheEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TempFolder f;
    const QString path = f.path(QStringLiteral("x.ini"));
    f.writeBytes(QStringLiteral("x.ini"), before);
    profile::writeString(path, QStringLiteral("Params"), QStringLiteral("Lokalizacja"), value);
    QCOMPARE(TempFolder::readBytes(path), after);
    // The bytes alone do not show that the quoting works; the reader has to return exactly what
    // was written.
    QCOMPARE(profile::readString(path, QStringLiteral("Params"), QStringLiteral("Lokalizacja"),
                                 QString()),
             value);
}

void TestProfileFile::onlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    // The kinds come from the shared helper, so one added there gets a row here as well.
    for (const QString &kind : oddFileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Anything but a regular file within the cap reads as a missing file (never
// a hang in open, nor a read until memory runs out) and is never written
// over: a write raises the error a person sees.
void TestProfileFile::onlyARegularFile()
{
    QFETCH(QString, kind);
    TempFolder f;
    const QString path = f.path(QStringLiteral("x.ini"));
    // The content passed in holds COM7: a reader that got at it would return that and not the
    // default.
    QVERIFY(makeOddFile(path, kind, kMaxTextFileBytes, "[Params]\r\nCOM=COM7\r\n"));
    // Type, link target and size together show whether the path was replaced, relinked or written
    // to. A new QFileInfo is made on each call, so the second look is not answered from the first
    // one's cache.
    const auto shape = [&] {
        const QFileInfo info(path);
        return QStringList{info.isFile()  ? "file"
                           : info.isDir() ? "folder"
                                          : "other",
                           info.symLinkTarget(), QString::number(info.size())};
    };
    const QStringList before = shape();

    QCOMPARE(profile::readString(path, QStringLiteral("Params"), QStringLiteral("COM"),
                                 QStringLiteral("<default>")),
             QStringLiteral("<default>"));
    // Integers take the same way out: the caller's 9 comes back.
    QCOMPARE(profile::readInteger(path, QStringLiteral("Params"), QStringLiteral("Okres"), 9), 9);
    QVERIFY_THROWS_EXCEPTION(profile::WriteError,
                             profile::writeString(path, QStringLiteral("Params"),
                                                  QStringLiteral("COM"), QStringLiteral("COM1")));
    // Throwing is not enough; the failed write must also leave what stands at the path as it was.
    QCOMPARE(shape(), before);
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profile_file.moc"
