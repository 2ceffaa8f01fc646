/*
 * Checks the rules for the counter's bytes and readings as plain functions, with no port or
 * monitor involved. A reply is two start bytes, LF and CR, followed by six characters that
 * decimal() turns into a number or into nothing. filterStep() then compares that number with the
 * last reading and says whether to take it or ask again, and confirmJump() judges the second
 * answer. The rows sit mostly on the two limits, a distance of 10 for the first step and 5 for the
 * second.
 */
#include "link/counter_protocol.h"

#include <QTest>

using namespace counter;

// Qt Test keeps row values as variants, so both types have to be declared before the first column
// or QFETCH that uses them.
Q_DECLARE_METATYPE(counter::FilterStep)
Q_DECLARE_METATYPE(std::optional<qint32>)

class TestCounterProtocol : public QObject
{
    Q_OBJECT
private slots:
    void decimal_data()
    {
        QTest::addColumn<QByteArray>("chars");
        QTest::addColumn<std::optional<qint32>>("expected");
        const std::optional<qint32> none;
        QTest::newRow("zeros") << QByteArray("000000") << std::optional<qint32>(0);
        QTest::newRow("all nines") << QByteArray("999999") << std::optional<qint32>(999999);
        QTest::newRow("leading zeros") << QByteArray("001234") << std::optional<qint32>(1234);
        // Blanks are allowed in front, then at most one sign, then digits up to the end; the
        // refused rows below each break one part of this.
        QTest::newRow("leading blanks") << QByteArray("  1234") << std::optional<qint32>(1234);
        QTest::newRow("minus") << QByteArray("-00012") << std::optional<qint32>(-12);
        QTest::newRow("plus") << QByteArray("+00012") << std::optional<qint32>(12);
        QTest::newRow("blanks then sign") << QByteArray(" -1234") << std::optional<qint32>(-1234);
        QTest::newRow("letter inside") << QByteArray("12ab56") << none;
        QTest::newRow("blanks only") << QByteArray("      ") << none;
        QTest::newRow("sign only") << QByteArray("-     ") << none;
        QTest::newRow("blank inside") << QByteArray("12 345") << none;
        // Blanks behind the digits are refused, unlike those in front.
        QTest::newRow("trailing blanks") << QByteArray("1234  ") << none;
        QTest::newRow("two signs") << QByteArray("+-1234") << none;
        QTest::newRow("sign then blank") << QByteArray("- 1234") << none;
        // The literal is split because \0456 would be read as the octal escape \045 and a 6. The
        // length is given because the text would otherwise end at the null byte.
        QTest::newRow("null byte") << QByteArray("12\0"
                                                 "456",
                                                 6)
                                   << none;
        QTest::newRow("hexadecimal") << QByteArray("$00012") << none;
        QTest::newRow("empty") << QByteArray() << none;
    }
    void decimal()
    {
        QFETCH(QByteArray, chars);
        QFETCH(std::optional<qint32>, expected);
        // The namespace is needed: inside this class the plain name means the test slot decimal().
        QCOMPARE(counter::decimal(chars), expected);
        // In a reply the same six characters follow the two start bytes.
        QCOMPARE(readingOf(QByteArray("\n\r") + chars), expected);
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("startBytes");
        QTest::addColumn<bool>("photocell");
        QTest::newRow("photocell frame") << QByteArray("\n\rF") << true << true;
        QTest::newRow("count reply") << QByteArray("\n\r001234") << true << false;
        QTest::newRow("CR first") << QByteArray("\r\n001234") << false << false;
        QTest::newRow("CR first frame") << QByteArray("\r\nF") << false << false;
        // The start bytes alone do not make a photocell frame; the third byte must be a capital F.
        QTest::newRow("small f") << QByteArray("\n\rf") << true << false;
        // A frame is exactly three bytes, so one with a further byte behind it is not recognised.
        QTest::newRow("frame and more") << QByteArray("\n\rF\n") << true << false;
        QTest::newRow("two bytes") << QByteArray("\n\r") << true << false;
        QTest::newRow("one byte") << QByteArray("\n") << false << false;
    }
    void frames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, startBytes);
        QFETCH(bool, photocell);
        QCOMPARE(hasStartBytes(bytes), startBytes);
        QCOMPARE(isPhotocellFrame(bytes), photocell);
    }

    void zeroCommandCopiesTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("digits") << QByteArray("\n\r001234") << QByteArray("c001234");
        // The six characters are copied as text and never parsed, so even an unreadable count is
        // sent back unchanged.
        QTest::newRow("not a number") << QByteArray("\n\r12ab56") << QByteArray("c12ab56");
        QTest::newRow("start bytes not looked at")
            << QByteArray("\r\n000777") << QByteArray("c000777");
    }
    void zeroCommandCopiesTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, command);
        QCOMPARE(zeroCommand(reply), command);
        QCOMPARE(pollRequest(), QByteArray("r"));
    }

    // Whether there is a reading yet is Totals' rule; here only what the
    // filter does with its answer.
    void filter_data()
    {
        QTest::addColumn<bool>("hasReading");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("a");
        QTest::addColumn<FilterStep>("step");
        QTest::newRow("no reading yet") << false << -1 << 1234 << FilterStep::TakeAsFirst;
        // Within 10 of the -1 that stands for no reading: still the first.
        QTest::newRow("no reading yet, total 0") << false << -1 << 0 << FilterStep::TakeAsFirst;
        // The limit itself is included: 110 - 100 = 10 is taken at once, while 111 in a later row
        // needs a second answer.
        QTest::newRow("up by 10") << true << 100 << 110 << FilterStep::Take;
        QTest::newRow("down by 10") << true << 500 << 490 << FilterStep::Take;
        QTest::newRow("up by 11") << true << 100 << 111 << FilterStep::Confirm;
        QTest::newRow("down by 11") << true << 500 << 489 << FilterStep::Confirm;
        // After 999999 the counter starts again from 0, so 3 looks like a drop of 999992 and has
        // to be confirmed.
        QTest::newRow("past 999999") << true << 999995 << 3 << FilterStep::Confirm;
        QTest::newRow("unchanged") << true << 7 << 7 << FilterStep::Take;
    }
    void filter()
    {
        QFETCH(bool, hasReading);
        QFETCH(int, last);
        QFETCH(int, a);
        QFETCH(FilterStep, step);
        QCOMPARE(filterStep(hasReading, last, a), step);
    }

    void confirm_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("c");
        QTest::addColumn<bool>("take");
        QTest::addColumn<bool>("baseToZero");
        // The second answer may differ from the first by 5 either way: 116 - 111 = 5 passes, 117 -
        // 111 = 6 does not.
        QTest::newRow("rise, c = a + 5") << 100 << 111 << 116 << true << false;
        QTest::newRow("rise, c = a + 6") << 100 << 111 << 117 << false << false;
        // The second answer is lower than the first, but 130 is still a rise from 100, so the base
        // is kept.
        QTest::newRow("rise, c = a - 5") << 100 << 130 << 125 << true << false;
        QTest::newRow("rise, c = a - 6") << 100 << 130 << 124 << false << false;
        QTest::newRow("drop confirmed") << 500 << 489 << 489 << true << true;
        // 495 - 489 = 6 is too far apart. A drop that is not taken leaves the base alone as well.
        QTest::newRow("drop, second differs") << 500 << 489 << 495 << false << false;
        QTest::newRow("past 999999") << 999995 << 3 << 3 << true << true;
        // The base test looks at the first reading, not the second.
        QTest::newRow("drop, c back near L") << 500 << 480 << 485 << true << true;
    }
    void confirm()
    {
        QFETCH(int, last);
        QFETCH(int, a);
        QFETCH(int, c);
        QFETCH(bool, take);
        QFETCH(bool, baseToZero);
        const JumpVerdict v = confirmJump(last, a, c);
        QCOMPARE(v.take, take);
        QCOMPARE(v.baseToZero, baseToZero);
    }
};

QTEST_GUILESS_MAIN(TestCounterProtocol)
#include "tst_counter_protocol.moc"
