#pragma once

#include <QString>

// ESC "7" pairs removed, then every other ESC byte; the rest of a sequence stays.
QString StripEscapes(const QString &text);
// Drops everything up to and including the first '>', then turns line feeds into blanks.
void StripPriority(QString &text);
// At least seven characters and not "0.0.0.0".
bool IsValidIP(const QString &text);
