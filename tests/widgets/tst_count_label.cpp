// The count's display draws its text from images of its characters made once
// per font and colour: what it shows must still follow the text, the font,
// the colour and the alignment, as a plain label's text does.
#include "widgets/count_display.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QtTest>

namespace
{

// The box around the pixels of `colour` in a picture of the label; empty when
// there are none.
QRect inkOf(QLabel &label, const QColor &colour)
{
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The region of every paint of a widget.
struct PaintSpy : QObject {
    QList<QRegion> regions;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

struct DisplayFixture {
    CountLabel label;

    DisplayFixture()
    {
        label.resize(337, 93);
        label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label.setAutoFillBackground(true);
        setColour(Qt::red);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(80);
        label.setFont(font);
    }
    void setColour(const QColor &colour)
    {
        QPalette pal = label.palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, colour);
        label.setPalette(pal);
    }
};

} // namespace

class TestCountLabel : public QObject
{
    Q_OBJECT
private slots:
    void followsTextFontAndColour();
    void alignment_data();
    void alignment();
    void repaintsWhatChanged_data();
    void repaintsWhatChanged();
};

void TestCountLabel::followsTextFontAndColour()
{
    DisplayFixture d;
    d.label.setText(QStringLiteral("1"));
    const QRect one = inkOf(d.label, Qt::red);
    QVERIFY(!one.isEmpty());

    // More characters reach further left, with the images made before.
    d.label.setText(QStringLiteral("-81"));
    const QRect three = inkOf(d.label, Qt::red);
    QVERIFY2(three.left() < one.left() - 80,
             qPrintable(QStringLiteral("%1 %2").arg(three.left()).arg(one.left())));
    // Centred in height, as the label places a line of plain text.
    QVERIFY(three.top() > 0 && three.bottom() < d.label.height() - 1);

    // A new colour is not drawn from the old images.
    d.setColour(Qt::green);
    QVERIFY(inkOf(d.label, Qt::red).isEmpty());
    QCOMPARE(inkOf(d.label, Qt::green), three);

    // Nor is a new font.
    QFont smaller = d.label.font();
    smaller.setPixelSize(40);
    d.label.setFont(smaller);
    const QRect small = inkOf(d.label, Qt::green);
    QVERIFY(!small.isEmpty());
    QVERIFY2(small.height() < three.height() * 2 / 3,
             qPrintable(QStringLiteral("%1 %2").arg(small.height()).arg(three.height())));

    // No text, no ink.
    d.label.setText(QString());
    QVERIFY(inkOf(d.label, Qt::green).isEmpty());
}

void TestCountLabel::alignment_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter);
}

void TestCountLabel::alignment()
{
    QFETCH(int, align);
    DisplayFixture d;
    d.label.setText(QStringLiteral("42"));
    d.label.setAlignment(Qt::Alignment(align));
    const QRect ink = inkOf(d.label, Qt::red);
    QVERIFY(!ink.isEmpty());
    // Within a few pixels of the edge or the middle: a glyph's side bearing.
    const int slack = 12;
    if (align & Qt::AlignRight)
        QVERIFY2(d.label.width() - 1 - ink.right() <= slack,
                 qPrintable(QString::number(ink.right())));
    else if (align & Qt::AlignHCenter)
        QVERIFY2(qAbs(ink.center().x() - d.label.width() / 2) <= slack,
                 qPrintable(QString::number(ink.center().x())));
    else
        QVERIFY2(ink.left() <= slack, qPrintable(QString::number(ink.left())));
}

void TestCountLabel::repaintsWhatChanged_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changed"); // characters from the right; -1 all of the new text
    QTest::newRow("the same total") << "1234"
                                    << "1234" << 0;
    QTest::newRow("last digit") << "1233"
                                << "1234" << 1;
    QTest::newRow("carried into three digits") << "1299"
                                               << "1300" << 3;
    QTest::newRow("one digit more") << "999"
                                    << "1000" << -1;
    QTest::newRow("one digit less (zeroed)") << "1000"
                                             << "0" << -1;
}

// A new total repaints only the characters that changed; the same total
// repaints nothing. What shows is the new total either way.
void TestCountLabel::repaintsWhatChanged()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, changed);
    DisplayFixture d;
    d.label.setText(before);
    d.label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.label));
    PaintSpy spy;
    d.label.installEventFilter(&spy);
    const QImage beforeImage = d.label.grab().toImage();
    QCoreApplication::processEvents();
    spy.regions.clear();

    d.label.showCount(after);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(d.label.text(), after);
    QRegion painted;
    for (const QRegion &r : std::as_const(spy.regions))
        painted += r;
    d.label.removeEventFilter(&spy);
    if (changed == 0) {
        QVERIFY(painted.isEmpty());
        return;
    }
    // Every pixel that differs from the old total was repainted.
    const QImage afterImage = d.label.grab().toImage();
    QCOMPARE(afterImage.size(), beforeImage.size());
    for (int y = 0; y < afterImage.height(); ++y)
        for (int x = 0; x < afterImage.width(); ++x)
            if (afterImage.pixel(x, y) != beforeImage.pixel(x, y))
                QVERIFY2(painted.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    if (changed > 0) {
        // No further left than the changed characters (and a glyph's margin).
        const int changedWidth =
            QFontMetrics(d.label.font()).horizontalAdvance(after.right(changed));
        QVERIFY2(painted.boundingRect().left() >= d.label.width() - changedWidth - 8,
                 qPrintable(QString::number(painted.boundingRect().left())));
    }
}

QTEST_MAIN(TestCountLabel)
#include "tst_count_label.moc"
