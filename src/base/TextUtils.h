#pragma once

#include <QString>

// Every control sequence removed whole (CSI, OSC and the other control strings, ESC 7 and the
// like); a sequence cut off by the text's end goes too.
QString StripEscapes(const QString &text);
// Drops everything up to and including the first '>', then turns line feeds into blanks.
void StripPriority(QString &text);
// At least seven characters and not "0.0.0.0".
bool IsValidIP(const QString &text);
