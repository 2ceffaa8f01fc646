#pragma once

class QFont;
class QLabel;
class QSize;

// The largest pixel size at which the count's digits fit `room`: as high as
// the room (the font's character height, without internal leading, equals
// the room's height), unless six digits would then be wider than the room.
// Six of the face's widest digit are the reference, the counter's largest
// total, so that the size does not change as the total grows.
int countPixelSize(const QFont &font, const QSize &room);

// Gives the display's font that size for its current size. Called when the
// display's size or font changes, never for a new total.
void fitCountFont(QLabel *display);
