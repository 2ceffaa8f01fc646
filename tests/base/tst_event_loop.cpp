// The service is made with Qt's own event loop; the variable that asks for it
// is there only while the application is made.
#include "base/event_loop.h"

#include <QtTest>

class TestEventLoop : public QObject
{
    Q_OBJECT
private slots:
    void variableOnlyWhileMade();
};

// Gone once made, so that a child process starts as it would have; a value
// the caller set is left alone.
void TestEventLoop::variableOnlyWhileMade()
{
    const auto restore = qScopeGuard([] { qunsetenv("QT_NO_GLIB"); });
    qunsetenv("QT_NO_GLIB");
    {
        eventloop::QtLoopWhileMade loop;
        QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray("1"));
        loop.done();
        QVERIFY(!qEnvironmentVariableIsSet("QT_NO_GLIB"));
    }
    {
        eventloop::QtLoopWhileMade loop;
    }
    QVERIFY(!qEnvironmentVariableIsSet("QT_NO_GLIB"));
    qputenv("QT_NO_GLIB", "0");
    {
        eventloop::QtLoopWhileMade loop;
    }
    QCOMPARE(qgetenv("QT_NO_GLIB"), QByteArray("0"));
}

QTEST_GUILESS_MAIN(TestEventLoop)
#include "tst_event_loop.moc"
