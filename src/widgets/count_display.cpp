#include "count_display.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace
{

constexpr int kDigits = 6;

int widestDigits(QFont font, int pixels)
{
    // Qt's pixel size is the em height, which is the character height.
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(kDigits, QChar(digit))));
    return widest;
}

} // namespace

int countPixelSize(const QFont &font, const QSize &room)
{
    const int height = std::max(1, room.height());
    const int wide = widestDigits(font, height);
    if (wide <= room.width())
        return height;
    // Widths grow about in proportion to the size; hinting and rounding
    // leave a pixel or two to find by measuring.
    int pixels = std::clamp(height * std::max(0, room.width()) / wide, 1, height);
    while (pixels > 1 && widestDigits(font, pixels) > room.width())
        --pixels;
    while (pixels < height && widestDigits(font, pixels + 1) <= room.width())
        ++pixels;
    return pixels;
}

void fitCountFont(QLabel *display)
{
    QFont font = display->font();
    font.setPixelSize(countPixelSize(font, display->contentsRect().size()));
    display->setFont(font);
}
