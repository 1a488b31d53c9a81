/*
 * Splits an ifconfig answer into words and takes the one after each label.
 */
#include "IfconfigAnswer.h"

#include <QRegularExpression>

IfconfigAddresses ParseIfconfig(const QString &text)
{
    IfconfigAddresses result;
    if (text.contains(QLatin1String("not found")))
        return result;
    static const QRegularExpression separators(QStringLiteral("[\r\n: ]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString next = i + 1 < words.size() ? words[i + 1] : QString();
        if (words[i] == QLatin1String("addr"))
            result.address = next;
        else if (words[i] == QLatin1String("P-t-P"))
            result.peer = next;
    }
    if (result.address.isEmpty() || result.address.startsWith(QLatin1Char('0')))
        result = IfconfigAddresses();
    return result;
}
