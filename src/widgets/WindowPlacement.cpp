#include "WindowPlacement.h"

#include <algorithm>

namespace {
// So much of a saved frame's top strip must be on a screen for a user to reach it there.
constexpr int GrabWidth = 48, GrabHeight = 16;

QSize fitted(QSize size, QSize minimum, const QRect &screen)
{
    return size.expandedTo(minimum).boundedTo(screen.size());
}

// The frame moved the least so it lies wholly on the screen (its top-left corner first).
QRect keptOn(QRect frame, const QRect &screen)
{
    frame.moveLeft(std::max(screen.left(), std::min(frame.left(), screen.right() - frame.width() + 1)));
    frame.moveTop(std::max(screen.top(), std::min(frame.top(), screen.bottom() - frame.height() + 1)));
    return frame;
}

bool reachable(const QRect &frame, const QRect &screen)
{
    const QRect grip = QRect(frame.topLeft(), QSize(frame.width(), GrabHeight)).intersected(screen);
    return grip.width() >= std::min(GrabWidth, frame.width()) && grip.height() >= GrabHeight;
}
} // namespace

QRect PlaceWindow(const WindowPlacement &placement, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return QRect(QPoint(0, 0), placement.wanted.expandedTo(placement.minimum));
    if (placement.saved.isValid())
        for (const QRect &screen : screens)
            if (reachable(placement.saved, screen))
                return keptOn(
                    QRect(placement.saved.topLeft(), fitted(placement.saved.size(), placement.minimum, screen)),
                    screen);
    const QRect &first = screens.front();
    QRect frame(QPoint(0, 0), fitted(placement.wanted, placement.minimum, first));
    frame.moveCenter(first.center());
    return keptOn(frame, first);
}
