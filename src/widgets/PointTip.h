#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QEvent;
class QWidget;

// Answers a tooltip event of widget with the text textAt gives for the event's position, or hides
// the tooltip where it gives none; false for any other event.
bool ShowPointTip(QWidget *widget, QEvent *event, const std::function<QString(const QPoint &)> &textAt);
