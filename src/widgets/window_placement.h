#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `size` goes so that it is centred in `available` with its
// frame (the window manager's title bar and borders around it) counted: the
// window's own geometry, without the frame.
QRect centredGeometry(const QRect &available, const QSize &size, const QMargins &frame);

// Centres `window` on its screen's available area, frame counted, each time it
// is shown. The frame is not known before the window manager has put it
// around the window (on X11 after the first show), so the window is placed
// again once it is; after that every show uses the frame last seen, and the
// window opens in the same place every time. A person's move is left alone.
void keepCentredOnScreen(QWidget *window);
