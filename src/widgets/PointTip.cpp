/*
 * Turns a tooltip event into a text looked up by position: textAt gets the widget's own
 * coordinates, QToolTip the global ones.
 */
#include "PointTip.h"

#include <QHelpEvent>
#include <QToolTip>

bool ShowPointTip(QWidget *widget, QEvent *event, const std::function<QString(const QPoint &)> &textAt)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = textAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, widget);
    return true;
}
