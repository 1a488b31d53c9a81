#pragma once

#include <QRect>
#include <QString>
#include <optional>

// The terminal window's restored rectangle in the settings file, section "TelnetWindow":
// Left, Top, Right, Bottom in screen pixels, Right and Bottom exclusive.

// Nothing when no position is saved (Left is -1000) or the file cannot be read.
std::optional<QRect> ReadTelnetWindowPlace(const QString &iniPath);
// Errors while writing are ignored: the position is simply not saved.
void WriteTelnetWindowPlace(const QString &iniPath, const QRect &rect);
