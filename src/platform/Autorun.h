#pragma once

#include <QString>

// Start with the desktop session: an XDG autostart entry named after the program's title.
QString AutorunEntryPath();
QString AutorunEntryText(const QString &executablePath, const QString &title);
void AddAutorun();    // errors ignored
void RemoveAutorun(); // errors ignored
