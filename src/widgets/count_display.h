#pragma once

class QLabel;

// The count display's font is always as high as the display itself: its
// character height (without the internal leading) in pixels equals the
// label's height, so the digits fill it.
void fitCountFont(QLabel *display);
