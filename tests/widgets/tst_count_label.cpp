// The count's display draws its text from images of its characters made once
// per font and colour: what it shows must still follow the text, the font,
// the colour and the alignment, as a plain label's text does.
#include "widgets/count_display.h"

#include <QApplication>
#include <QImage>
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

QTEST_MAIN(TestCountLabel)
#include "tst_count_label.moc"
