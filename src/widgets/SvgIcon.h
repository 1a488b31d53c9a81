#pragma once

#include <QIcon>
#include <QString>

// An icon drawn from an SVG file when it is first shown, each size and mode once. Qt's own SVG
// icons read the file when they are made and again for every size they draw, which the first
// paint of a window with a few dozen icons pays for. An icon of the program's resources
// (":/icons/x.svg") takes the picture the build drew at a size where there is one
// (":/drawn/icons/x-16.png").
QIcon SvgIcon(const QString &file);
