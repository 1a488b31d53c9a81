#pragma once

#include <QColor>
#include <QIcon>

// icon with a small disc of colour in its lower right corner, drawn at every size the icon has
// (or 16, 22, 32 and 48 px for a scalable one); an invalid colour gives icon as it is.
QIcon WithHealthMark(const QIcon &icon, const QColor &mark);
