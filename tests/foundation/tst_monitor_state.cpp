// The monitor's own rules: the increment with the counter's wrap, the error
// letters, and the count display.
#include "core/error_letters.h"
#include "support/test_support.h"

#include <QtTest>

// The increment test sets the monitor's fields directly and needs no device or poll. The letter
// tests call free functions on plain strings, without a monitor.
class TestMonitorState : public QObject
{
    Q_OBJECT
private slots:
    void increment_data();
    void increment();
    void errorLetters_data();
    void errorLetters();
    void mergedLetters_data();
    void mergedLetters();
    void showCountWritesOnlyChanges();
};

void TestMonitorState::increment_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("no base, zero") << -1 << 0 << 0;
    // A base of -1 means that there is none yet, and the count is returned whole. Plain
    // subtraction would give 124 here.
    QTest::newRow("no base, whole total") << -1 << 123 << 123;
    QTest::newRow("from zero") << 0 << 57 << 57;
    // 5 - 999990 is -999985, which is below -900000, so 1000000 is added and 15 comes out.
    QTest::newRow("wrap past 999999") << 999990 << 5 << 15;
    // The limit itself does not count as a wrap: 100 - 900100 is exactly -900000 and is returned
    // as it is. In the next row the difference is -900001, and adding 1000000 gives 99999.
    QTest::newRow("drop of exactly 900000") << 900100 << 100 << -900000;
    QTest::newRow("drop just past 900000 wraps") << 900100 << 99 << 99999;
    // A drop this small is reported as a negative increment, so callers have to expect values
    // below zero.
    QTest::newRow("small drop") << 500 << 480 << -20;
    QTest::newRow("unchanged") << 4711 << 4711 << 0;
}

void TestMonitorState::increment()
{
    QFETCH(int, base);
    QFETCH(int, count);
    QFETCH(int, expected);
    MonitorFixture f;
    f.monitor->FBaseCount = base;
    f.monitor->FCount = count;
    QCOMPARE(f.monitor->GetIncrement(), expected);
}

void TestMonitorState::errorLetters_data()
{
    QTest::addColumn<QString>("events"); // F: photocell, C: no answer, in order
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
}

void TestMonitorState::errorLetters()
{
    QFETCH(QString, events);
    QFETCH(QString, expected);
    QString flags;
    // Each result is fed into the next call, as when errors follow one another. For "CF" the flags
    // go from "" to "C" to "FC": F is put in front whatever the order of events, and a letter
    // already present is not added again.
    for (const QChar e : events)
        flags = e == u'F' ? letters::withPhotocell(flags) : letters::withNoLink(flags);
    QCOMPARE(flags, expected);
}

void TestMonitorState::mergedLetters_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Merging gives the union of both strings in the same fixed order, F before C. Stored letters
    // survive when there is no current error, and a letter found on both sides appears once.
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

void TestMonitorState::mergedLetters()
{
    QFETCH(QString, current);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(letters::merged(current, stored), expected);
}

void TestMonitorState::showCountWritesOnlyChanges()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    m.FCount = 0;
    m.ShowCount();
    QCOMPARE(f.view.count, QStringLiteral("0"));
    // The number of writes is noted after the first display, so the second call with the same
    // count must leave it unchanged. Comparing the text alone would not reveal a needless rewrite.
    const int writes = f.view.countWrites;
    m.ShowCount();
    QCOMPARE(f.view.countWrites, writes);
    m.FCount = -42;
    m.ShowCount();
    QCOMPARE(f.view.count, QStringLiteral("-42"));
    m.FCount = 1234;
    m.ShowCount();
    QCOMPARE(f.view.count, QStringLiteral("1234")); // no leading zeros, no grouping
}

QTEST_GUILESS_MAIN(TestMonitorState)
#include "tst_monitor_state.moc"
