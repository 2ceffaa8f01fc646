// The rows of the monthly summary file: how a row splits into fields, and
// how a record grows today's row or adds one.
#include "base/regional_format.h"
#include "recording/month_rows.h"

#include <QtTest>

// Checks two functions of monthrows as plain text work, without touching a file. QTest calls each
// _data slot before the slot of the same name and then runs that slot once per row of the table.
// The split table pins down where a field ends, and the record table builds on it, since a row is
// recognised by its fields and not by its raw text. Both compare whole lists, so a lost, added or
// altered entry fails as well as a wrong value.
class TestMonthRows : public QObject
{
    Q_OBJECT
private slots:
    void splitRow_data();
    void splitRow();
    void withRecord_data();
    void withRecord();
};

namespace
{
// Splits into five fields like a record does, so the field count alone cannot tell the header from
// a row.
const QString kMonthHeader = QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy");
} // namespace

void TestMonthRows::splitRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("five fields") << "2007-05-14,130,40,110,FC"
                                 << QStringList{"2007-05-14", "130", "40", "110", "FC"};
    QTest::newRow("final comma gives an empty field")
        << "2007-05-14,130,40,110," << QStringList{"2007-05-14", "130", "40", "110", ""};
    // Unlike the final comma above, a comma followed by a blank leaves no empty field behind it.
    QTest::newRow("comma and blank at the end") << "a, " << QStringList{"a"};
    QTest::newRow("blank ends a field") << "a b,c" << QStringList{"a", "b", "c"};
    // The literal is cut in two because a hex escape takes all the hex digits that follow: "\x01c"
    // would be the single character 0x1C.
    QTest::newRow("control character ends a field") << "a\tb\x01"
                                                       "c"
                                                    << QStringList{"a", "b", "c"};
    QTest::newRow("default header")
        << kMonthHeader << QStringList{"Data", "Odczyt", "Dziś", "Miesiąc", "Błędy"};
    QTest::newRow("blanks around a comma") << "  a ,  b" << QStringList{"a", "b"};
    QTest::newRow("two commas give an empty field") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("blanks between two commas") << "a, ,b" << QStringList{"a", "", "b"};
    QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
    QTest::newRow("quoted comma and blank") << "\"14 05,2007\",1" << QStringList{"14 05,2007", "1"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    // The closing quote ends the field by itself, so "cd" starts a new one without a comma.
    QTest::newRow("text after a closing quote") << "\"ab\"cd,e" << QStringList{"ab", "cd", "e"};
    QTest::newRow("unclosed quote") << "\"abc" << QStringList{"abc"};
    QTest::newRow("other separator") << "2007-05-14;1;2;3;" << QStringList{"2007-05-14;1;2;3;"};
    QTest::newRow("empty line") << "" << QStringList{};
    QTest::newRow("blanks only") << " \t " << QStringList{};
    // The NUL is joined on as a QChar, because a plain char literal would be cut at the NUL before
    // it reached split().
    QTest::newRow("NUL ends the text")
        << QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c") << QStringList{"a", "b"};
}

void TestMonthRows::splitRow()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(monthrows::split(line), fields);
}

// The record of 2007-05-14 with the total 130 and the increment 30, applied
// to rows that begin at `firstRow`.
void TestMonthRows::withRecord_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("after");

    const QString iso = QStringLiteral("yyyy-MM-dd");
    const QString may13 = QStringLiteral("2007-05-13,100,20,70,");

    // Today's row grows by the increment: 10 + 30 = 40 for the day and 80 + 30 = 110 for the
    // month, while the reading becomes the new total 130. The letters come out as FC whichever of
    // the two was there first.
    QTest::newRow("letters C + F give FC")
        << QStringList{kMonthHeader, "2007-05-14,100,10,80,C"} << 1 << iso << "F"
        << QStringList{kMonthHeader, "2007-05-14,130,40,110,FC"};
    QTest::newRow("letters F + C give FC")
        << QStringList{kMonthHeader, "2007-05-14,100,10,80,F"} << 1 << iso << "C"
        << QStringList{kMonthHeader, "2007-05-14,130,40,110,FC"};
    QTest::newRow("FC stays") << QStringList{kMonthHeader, "2007-05-14,100,10,80,FC"} << 1 << iso
                              << "" << QStringList{kMonthHeader, "2007-05-14,130,40,110,FC"};
    // Four fields are enough to match, and the row is written back with its fifth field, here
    // empty.
    QTest::newRow("row without its final comma")
        << QStringList{kMonthHeader, "2007-05-14,100,10,80"} << 1 << iso << ""
        << QStringList{kMonthHeader, "2007-05-14,130,40,110,"};
    QTest::newRow("quoted date") << QStringList{kMonthHeader, "\"2007-05-14\",100,10,80,"} << 1
                                 << iso << ""
                                 << QStringList{kMonthHeader, "2007-05-14,130,40,110,"};
    // Only may13 can hand on its month total: 70 + 30 = 100. Had the six-field row counted, its
    // date would have matched and its 999 would have grown to 1029.
    const QStringList odd{kMonthHeader, may13, "2007-05-14;100;10;80;", "2007-05-14,100,10,999,C,x",
                          "2007-05-14,100,10"};
    QTest::newRow("rows of 3 or 6 fields neither match nor carry")
        << odd << 1 << iso << "" << odd + QStringList{"2007-05-14,130,30,100,"};
    // The blanks split the date: the row has 7 fields and never matches.
    QTest::newRow("date format with blanks")
        << QStringList{kMonthHeader, "14 05 2007,100,10,80,"} << 1 << "dd MM yyyy"
        << "" << QStringList{kMonthHeader, "14 05 2007,100,10,80,", "14 05 2007,130,30,30,"};
    // The skipped row has today's date but is neither grown nor carried from: the new row starts
    // the month at 30, not at 80 + 30 = 110.
    QTest::newRow("rows before the first row are not scanned")
        << QStringList{"2007-05-14,100,10,80,", kMonthHeader} << 2 << iso << ""
        << QStringList{"2007-05-14,100,10,80,", kMonthHeader, "2007-05-14,130,30,30,"};
    // The row still matches by its date. Its unreadable month counts as 0 and is not replaced by
    // the 70 of the row before, so the result is 30 and not 100.
    QTest::newRow("a field that is no number counts as 0")
        << QStringList{kMonthHeader, may13, "2007-05-14,100,x,y,"} << 1 << iso << ""
        << QStringList{kMonthHeader, may13, "2007-05-14,130,30,30,"};
    // 2147483647 + 30 is 2147483677, which less 2^32 gives -2147483619; the month wraps the same
    // way from 2147483640.
    QTest::newRow("totals from the file wrap at 32 bits")
        << QStringList{kMonthHeader, "2007-05-14,100,2147483647,2147483640,"} << 1 << iso << ""
        << QStringList{kMonthHeader, "2007-05-14,130,-2147483619,-2147483626,"};
}

void TestMonthRows::withRecord()
{
    QFETCH(QStringList, before);
    QFETCH(int, firstRow);
    QFETCH(QString, dateFormat);
    QFETCH(QString, letters);
    QFETCH(QStringList, after);

    // The same format writes the record's date and is handed to withRecord(), so both sides agree
    // on how a date looks.
    const RegionalFormat format(dateFormat, QStringLiteral("HH:mm:ss"));
    const QDate today(2007, 5, 14);
    const monthrows::Record record{format.date(today), 130, 30, letters};
    QCOMPARE(monthrows::withRecord(before, firstRow, today, format, record), after);
}

QTEST_GUILESS_MAIN(TestMonthRows)
#include "tst_month_rows.moc"
