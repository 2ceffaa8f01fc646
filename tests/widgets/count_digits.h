#pragma once

// What a person checks on the count display: the total shows whole, and the
// digits are as large as the display allows.

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

// The width of six of the face's widest digit at `pixels`, the largest total.
inline int sixWidestDigits(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(6, QChar(digit))));
    return widest;
}

// Six digits fit the display, and the font is as high as the display or one
// pixel more would make them too wide.
inline bool digitsFillTheDisplay(const QLabel *display)
{
    const int pixels = display->font().pixelSize();
    const int width = display->contentsRect().width();
    if (pixels < 1 || pixels > display->height() ||
        sixWidestDigits(display->font(), pixels) > width)
        return false;
    return pixels == display->height() || sixWidestDigits(display->font(), pixels + 1) > width;
}
