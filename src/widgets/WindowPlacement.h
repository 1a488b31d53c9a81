#pragma once

#include <QList>
#include <QRect>

// Where a resizable window opens. Rectangles are the window's frame (title bar and borders
// included); `screens` are the screens' available areas, the first one the screen it opens on.
struct WindowPlacement {
    QRect saved;   // the last session's frame; invalid: none
    QSize wanted;  // the frame the layout asks for at the first start
    QSize minimum; // the smallest frame the layout allows
};

// The saved frame where enough of it is on a screen to grab its title bar, moved and cut
// to fit that screen; else the wanted size centred on the first screen, no larger than it.
QRect PlaceWindow(const WindowPlacement &placement, const QList<QRect> &screens);
