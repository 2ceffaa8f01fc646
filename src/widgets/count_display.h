#pragma once

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPoint>

class QFont;
class QSize;

// The count's display: a label that draws its text from images of its
// characters, made once for each font, colour and pixel ratio. The digits
// are as high as the display, and Qt draws text that large as outlines,
// hinting and filling each glyph again at every paint; that was most of the
// window's cost of a record. Placed as the label places plain text (the
// display has no frame or indent): right-aligned, centred in height.
class CountLabel : public QLabel
{
public:
    explicit CountLabel(QWidget *parent = nullptr) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Glyph {
        QImage image;
        QPoint offset; // of the image's corner from the glyph's origin on the baseline
    };
    const Glyph &glyph(QChar c);

    QHash<char16_t, Glyph> m_glyphs;
    qreal m_glyphRatio = 0; // the pixel ratio the images were made for
};

// The largest pixel size at which the count's digits fit `room`: as high as
// the room (the font's character height, without internal leading, equals
// the room's height), unless six digits would then be wider than the room.
// Six of the face's widest digit are the reference, the counter's largest
// total, so that the size does not change as the total grows.
int countPixelSize(const QFont &font, const QSize &room);

// Gives the display's font that size for its current size. Called when the
// display's size or font changes, never for a new total.
void fitCountFont(QLabel *display);
