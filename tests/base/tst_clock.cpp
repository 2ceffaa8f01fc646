// The system clock's time since the program started, read from the kernel:
// the first poll counts from it.
#include "base/clock.h"

#include <QElapsedTimer>
#include <QtTest>

class TestClock : public QObject
{
    Q_OBJECT
private slots:
    void sinceProgramStartCoversTheTestsOwnTime()
    {
        QElapsedTimer sinceHere;
        sinceHere.start();
        const qint64 first = SystemClock().msSinceProgramStart();
        QTest::qWait(120);
        const qint64 second = SystemClock().msSinceProgramStart();
        // Ticks of 10 ms: a margin of two.
        QVERIFY2(second - first >= sinceHere.elapsed() - 20,
                 qPrintable(QStringLiteral("%1 then %2").arg(first).arg(second)));
        QVERIFY(second < 10 * 60 * 1000);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
