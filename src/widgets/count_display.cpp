#include "count_display.h"

#include <QLabel>

#include <algorithm>

void fitCountFont(QLabel *display)
{
    QFont font = display->font();
    // Qt's pixel size is the em height, which is the character height.
    font.setPixelSize(std::max(1, display->height()));
    display->setFont(font);
}
