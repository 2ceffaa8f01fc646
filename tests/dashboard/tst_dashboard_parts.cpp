/*
 * Exercises dashboard helpers directly, with no server, browser or database. SessionBook reads the
 * time from the Clock it is given, so the tests pass a FakeClock and move it by hand: an hour goes
 * by at once and the limits can be met to the second. Each test builds its own objects, so their
 * order does not matter.
 */
#include "dashboard/pages.h"
#include "dashboard/passwords.h"
#include "dashboard/sessions.h"
#include "dashboard/table_export.h"

#include <QTest>

using namespace dashboard;

namespace
{

// Time stands still until advance() is called. The tests declare the clock before the SessionBook
// that uses it, so it is destroyed after the book.
class FakeClock : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    void advance(int seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now{QDate(2026, 12, 16), QTime(10, 0)};
};

} // namespace

// The dashboard's plain parts: passwords, sessions and their limits, the
// browser's language, the exported table.
class TestDashboardParts : public QObject
{
    Q_OBJECT

private slots:
    void passwordsAreSaltedYescrypt()
    {
        const QByteArray a = hashPassword("zażółć gęślą");
        const QByteArray b = hashPassword("zażółć gęślą");
        QVERIFY(a.startsWith("$y$"));
        QVERIFY(a != b); // a salt of its own each time
        QVERIFY(passwordMatches("zażółć gęślą", a));
        QVERIFY(passwordMatches("zażółć gęślą", b));
        // Differs from the right password only in its last letter, "a" for "ą", so accents must
        // not be folded.
        QVERIFY(!passwordMatches("zażółć gęśla", a));
        QVERIFY(!passwordMatches("", a));
        // An empty hash and "*" are not valid hashes; no password may match them.
        QVERIFY(!passwordMatches("zażółć gęślą", QByteArray()));
        QVERIFY(!passwordMatches("zażółć gęślą", "*"));
    }

    void sessionsExpireAndCarryTheirToken()
    {
        FakeClock clock;
        SessionBook book(clock, 1);
        const Session s = book.open(QStringLiteral("anna"), Role::Admin);
        QCOMPARE(s.id.size(), 64);
        QVERIFY(s.csrf != s.id);
        QCOMPARE(book.find(s.id)->user, QStringLiteral("anna"));
        QCOMPARE(book.findByCsrf(s.csrf)->id, s.id);
        // The two values are not interchangeable: the form token must not work as a session id.
        QVERIFY(!book.find(s.csrf));
        clock.advance(3000); // used within the hour: kept
        QVERIFY(book.find(s.id));
        // 3601 s have passed since the find above, so the session is over even if that use renewed
        // it.
        clock.advance(3601);
        QVERIFY(!book.find(s.id));
        QVERIFY(!book.findByCsrf(s.csrf));
        const Session t = book.open(QStringLiteral("piotr"), Role::Viewer);
        book.close(t.id);
        QVERIFY(!book.find(t.id));
    }

    void failedLoginsWaitLonger()
    {
        FakeClock clock;
        SessionBook book(clock, 12);
        const QString key = QStringLiteral("name:anna");
        QCOMPARE(book.delayMs(key), 0);
        QList<int> delays;
        for (int i = 0; i < 6; ++i) {
            book.failed(key);
            delays.append(book.delayMs(key));
        }
        // The wait doubles with each failure from 1 s and stops at 8 s: the fifth would reach
        // 16000 ms but is held at 8000.
        QCOMPARE(delays, QList<int>({1000, 2000, 4000, 8000, 8000, 8000}));
        QCOMPARE(book.delayMs(QStringLiteral("name:piotr")), 0);
        clock.advance(16 * 60); // a quiet quarter of an hour forgets them
        QCOMPARE(book.delayMs(key), 0);
        // Back to 1000 and not 8000: the quiet time cleared the count of failures, not just the
        // wait.
        book.failed(key);
        QCOMPARE(book.delayMs(key), 1000);
        book.succeeded(key);
        QCOMPARE(book.delayMs(key), 0);
    }

    void languageFromTheBrowser_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << QByteArray() << "en";
        QTest::newRow("polish") << QByteArray("pl-PL,pl;q=0.9,en-US;q=0.8") << "pl";
        QTest::newRow("english first") << QByteArray("en-GB,en;q=0.9,pl;q=0.8") << "en";
        QTest::newRow("by weight") << QByteArray("en;q=0.3,pl;q=0.7") << "pl";
        // German is not offered and is passed over despite its higher weight; the tag matches in
        // capitals too.
        QTest::newRow("other, then polish") << QByteArray("de-DE,de;q=0.9,PL;q=0.5") << "pl";
        QTest::newRow("neither") << QByteArray("de-DE,fr") << "en";
        // Empty items are skipped, and an unreadable weight does not disqualify the language it
        // follows.
        QTest::newRow("garbage") << QByteArray(";;,q=,pl;q=abc") << "pl";
    }
    void languageFromTheBrowser()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, language);
        QCOMPARE(preferredLanguage(header), language);
    }

    void csvQuotesAndDisarmsFormulas()
    {
        Table t;
        t.header = QStringList{QStringLiteral("Godzina"), QStringLiteral("=cmd|' /C calc'!A0"),
                               QStringLiteral("a,b \"c\"")};
        t.rows.append({QStringLiteral("08:00"), QVariant::fromValue<qint64>(12),
                       QVariant::fromValue<qint64>(-3)});
        // The header that starts with "=" gets an apostrophe in front, so a spreadsheet shows it
        // as text, and is quoted as well. The number -3 stays bare although it starts with a
        // minus.
        QCOMPARE(tableCsv(t), QByteArray("Godzina,\"'=cmd|' /C calc'!A0\",\"a,b \"\"c\"\"\"\r\n"
                                         "08:00,12,-3\r\n"));
        QVERIFY(tableXlsx(t).startsWith("PK")); // a zip, as every XLSX
    }
};

QTEST_GUILESS_MAIN(TestDashboardParts)
#include "tst_dashboard_parts.moc"
