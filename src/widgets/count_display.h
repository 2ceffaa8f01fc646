#pragma once

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QRect>

class QFont;
class QSize;

// The count's display: a label that draws its text from images of its
// characters, made once for each font, colour and pixel ratio. The digits
// are as high as the display, and Qt draws text that large as outlines,
// hinting and filling each glyph again at every paint; that was most of the
// window's cost of a record. Placed as the label places plain text (the
// display has no frame or indent): right-aligned, centred in height.
//
// A new count repaints only the characters that changed (a person more
// usually changes the last digit): QLabel would repaint its whole face.
class CountLabel : public QLabel
{
public:
    explicit CountLabel(QWidget *parent = nullptr) : QLabel(parent) {}

    // The label's text, repainting only where it changed.
    void showCount(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Glyph {
        QImage image;
        QPoint offset; // of the image's corner from the glyph's origin on the baseline
        int advance = 0;
    };
    // Where a character of a text goes.
    struct Placed {
        QChar character;
        QRect rect; // of its image
        bool operator==(const Placed &) const = default;
    };
    const Glyph &glyph(QChar c);
    // The characters of `text` as painted now; kept for the text shown.
    QList<Placed> placement(const QString &text);

    QHash<char16_t, Glyph> m_glyphs;
    qreal m_glyphRatio = 0; // the pixel ratio the images were made for
    QString m_placedText;
    Qt::Alignment m_placedAlignment;
    QList<Placed> m_placed; // for m_placedText, empty when not known
    bool m_placedValid = false;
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
