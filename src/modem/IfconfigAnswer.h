#pragma once

#include <QString>

struct IfconfigAddresses {
    QString address = QStringLiteral("?");
    QString peer = QStringLiteral("?");
};
// The words after "addr" and "P-t-P" of an ifconfig answer.
IfconfigAddresses ParseIfconfig(const QString &text);
