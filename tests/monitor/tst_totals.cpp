// The totals the monitor keeps: the increment across the counter's turn past
// 999999, the error letters of a record period, and how readings, records
// and a zeroing move count, base and last reading.
#include "monitor/totals.h"
#include "recording/error_letters.h"

#include <QtTest>

namespace
{

// Carries out operations in the order given, as the poll tick, the zeroing
// and a record call them: "read N", "end" (the poll ended), "jump N" (a
// confirmed rise), "drop N" (a confirmed drop), "zeroRead N", "zeroed",
// "record", "start", "photocell", "noAnswer".
void run(Totals &t, const QStringList &steps)
{
    // Steps run strictly in list order on the same object, so a row's later steps build on the
    // state its earlier ones left. An unknown word fails the test and leaves this function at
    // once, with the remaining steps not carried out; the caller still runs on from there.
    for (const QString &step : steps) {
        const QStringList w = step.split(u' ');
        // value(1) gives an empty string for a step without a number, and toInt() turns that into
        // 0, so "end" or "record" needs no argument.
        const qint32 n = w.value(1).toInt();
        if (w[0] == u"read")
            t.takeReading(n);
        else if (w[0] == u"end")
            t.pollEnded();
        else if (w[0] == u"jump")
            t.takeConfirmedJump(n, false);
        else if (w[0] == u"drop")
            t.takeConfirmedJump(n, true);
        else if (w[0] == u"zeroRead")
            t.takeZeroingReading(n);
        else if (w[0] == u"zeroed")
            t.zeroed();
        else if (w[0] == u"record")
            t.recorded();
        else if (w[0] == u"start")
            t.start();
        else if (w[0] == u"photocell")
            t.notePhotocellBlocked();
        else if (w[0] == u"noAnswer")
            t.noteNoAnswer();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

// Qt Test calls the slot named with _data first and then runs its partner once per row. A fresh
// Totals is built for each row, so rows cannot influence one another.
class TestTotals : public QObject
{
    Q_OBJECT
private slots:
    void increment_data();
    void increment();
    void rules_data();
    void rules();
    void errorLetters_data();
    void errorLetters();
    void mergedLetters_data();
    void mergedLetters();
};

// Base -1 stands for no base and counts as 0: a count of 123 gives 123, not 124.
void TestTotals::increment_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("no base, zero") << -1 << 0 << 0;
    QTest::newRow("no base, whole total") << -1 << 123 << 123;
    QTest::newRow("from zero") << 0 << 57 << 57;
    // 5 - 999990 = -999985; adding the counter's 1000000 steps gives 15.
    QTest::newRow("wrap past 999999") << 999990 << 5 << 15;
    // This row and the next pin the limit. 100 - 900100 is exactly -900000 and stays negative; one
    // lower, -900001, is taken as a turn of the counter and becomes 99999.
    QTest::newRow("drop of exactly 900000") << 900100 << 100 << -900000;
    QTest::newRow("drop just past 900000 wraps") << 900100 << 99 << 99999;
    QTest::newRow("small drop") << 500 << 480 << -20;
    QTest::newRow("unchanged") << 4711 << 4711 << 0;
}

void TestTotals::increment()
{
    QFETCH(int, base);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(incrementBetween(base, count), expected);

    // The same through the totals: a record at `base`, then a reading of
    // `count`. Without a reading the count can only be 0.
    Totals t;
    t.start();
    // The first reading becomes the base by itself, and the record then moves the base to the
    // count, which is the same number. The second reading therefore leaves exactly the pair (base,
    // count) for increment() to work on.
    if (base >= 0)
        run(t,
            {QStringLiteral("read %1").arg(base), QStringLiteral("end"), QStringLiteral("record"),
             QStringLiteral("read %1").arg(count), QStringLiteral("end")});
    // With base -1 and count 123 there is nothing to compare: a first reading of 123 would become
    // the base too, giving 0 instead of 123.
    if (base >= 0 || count == 0)
        QCOMPARE(t.increment(), expected);
}

void TestTotals::rules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("lastReading");
    QTest::addColumn<bool>("hasReading");
    QTest::addColumn<bool>("holdsOldTotal");

    // The record comes before "zeroed": it moves the base from 1000 to 1234, and only then does
    // the base drop to 0. The count stays at 1234 until a new reading, which is the state the hold
    // marks.
    const QStringList zeroing{"read 1000", "end", "zeroRead 1234", "record", "zeroed"};

    QTest::newRow("started") << QStringList{} << 0 << -1 << -1 << false << false;
    QTest::newRow("first reading is base and last reading")
        << QStringList{"read 450", "end"} << 450 << 450 << 450 << true << false;
    QTest::newRow("reading after a record")
        << QStringList{"read 450", "end", "record", "read 455", "end"} << 455 << 450 << 455 << true
        << false;
    // The record moved the base from -1 to the count 0.
    QTest::newRow("record without any reading")
        << QStringList{"record"} << 0 << 0 << -1 << false << false;
    // The base is already 0 here, not -1, and yet 500 becomes the base. What makes a reading the
    // first is that none was taken before, so the 500 are not counted as an increment.
    QTest::newRow("reading after a record without one is the first")
        << QStringList{"record", "read 500", "end"} << 500 << 500 << 500 << true << false;
    QTest::newRow("confirmed rise keeps the base")
        << QStringList{"read 500", "end", "jump 600", "end"} << 600 << 500 << 600 << true << false;
    // With the base at 0 the increment is 20; against the old base it would be 20 - 500 = -480.
    QTest::newRow("confirmed drop sets the base to 0")
        << QStringList{"read 500", "end", "drop 20", "end"} << 20 << 0 << 20 << true << false;
    QTest::newRow("zeroing reading before any reading is the first")
        << QStringList{"zeroRead 1234"} << 1234 << 1234 << 1234 << true << false;
    // Only the count moves, so the 234 since the base of 1000 are still open for the record that
    // follows in a zeroing.
    QTest::newRow("zeroing reading leaves base and last reading")
        << QStringList{"read 1000", "end", "zeroRead 1234"} << 1234 << 1000 << 1000 << true
        << false;
    QTest::newRow("zeroed: base 0, old total held") << zeroing << 1234 << 0 << 1000 << true << true;
    QTest::newRow("a reading ends the hold")
        << zeroing + QStringList{"read 0", "end"} << 0 << 0 << 0 << true << false;
    QTest::newRow("a confirmed jump ends the hold")
        << zeroing + QStringList{"drop 3", "end"} << 3 << 0 << 3 << true << false;
    // "noAnswer" notes a letter first, so that the check for empty letters in rules() also proves
    // that start() clears them.
    QTest::newRow("start forgets everything")
        << zeroing + QStringList{"noAnswer", "start"} << 0 << -1 << -1 << false << false;
}

void TestTotals::rules()
{
    QFETCH(QStringList, steps);
    Totals t;
    t.start();
    // start() has already run, so a row with no steps shows the bare starting state.
    run(t, steps);
    QTEST(t.count(), "count");
    QTEST(t.base(), "base");
    QTEST(t.lastReading(), "lastReading");
    QTEST(t.hasReading(), "hasReading");
    QTEST(t.holdsOldTotal(), "holdsOldTotal");
    // Only the last row notes a letter, and its start forgets it.
    QVERIFY(t.errorLetters().isEmpty());
}

// The letters come out as F before C whatever the order of events, and a repeated event adds
// nothing.
void TestTotals::errorLetters_data()
{
    QTest::addColumn<QString>("events"); // F photocell, C no answer, R record; in order
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("C then F") << "CF"
                              << "FC";
    QTest::newRow("F then C") << "FC"
                              << "FC";
    QTest::newRow("F twice") << "FF"
                             << "F";
    QTest::newRow("C twice") << "CC"
                             << "C";
    QTest::newRow("all mixed") << "CFCF"
                               << "FC";
    QTest::newRow("a record clears them") << "FCR"
                                          << "";
    QTest::newRow("letters after a record") << "FRC"
                                            << "C";
}

void TestTotals::errorLetters()
{
    QFETCH(QString, events);
    Totals t;
    t.start();
    // Any character other than F and C counts as a record, so a mistyped event would clear the
    // letters rather than fail.
    for (const QChar e : events) {
        if (e == u'F')
            t.notePhotocellBlocked();
        else if (e == u'C')
            t.noteNoAnswer();
        else
            t.recorded();
    }
    QTEST(t.errorLetters(), "expected");
}

// Merging follows the same order as the noted letters: F first, whichever side it comes from, and
// a letter present on both sides appears once.
void TestTotals::mergedLetters_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored C, new F") << "F"
                                     << "C"
                                     << "FC";
    QTest::newRow("stored FC, none") << ""
                                     << "FC"
                                     << "FC";
    QTest::newRow("stored F, new C") << "C"
                                     << "F"
                                     << "FC";
    QTest::newRow("nothing") << ""
                             << ""
                             << "";
    QTest::newRow("same") << "C"
                          << "C"
                          << "C";
}

void TestTotals::mergedLetters()
{
    QFETCH(QString, current);
    QFETCH(QString, stored);
    QTEST(letters::merged(current, stored), "expected");
}

QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
