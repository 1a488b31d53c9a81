#pragma once

#include <QString>

// ESC "7" pairs removed, then every other ESC byte; the rest of a sequence stays.
QString StripEscapes(const QString &text);
// Drops everything up to and including the first '>', then turns line feeds into blanks.
void StripPriority(QString &text);

struct IfconfigAddresses {
    QString address = QStringLiteral("?");
    QString peer = QStringLiteral("?");
};
// The words after "addr" and "P-t-P" of an ifconfig answer.
IfconfigAddresses ParseIfconfig(const QString &text);
// At least seven characters and not "0.0.0.0".
bool IsValidIP(const QString &text);
