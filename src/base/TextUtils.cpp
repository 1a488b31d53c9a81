#include "TextUtils.h"

QString StripEscapes(const QString &text)
{
    QString result = text;
    result.remove(QStringLiteral("\x1b"
                                 "7"));
    result.remove(QChar(27));
    return result;
}

void StripPriority(QString &text)
{
    const qsizetype close = text.indexOf(QLatin1Char('>'));
    if (close >= 0)
        text.remove(0, close + 1);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool IsValidIP(const QString &text)
{
    return text.size() >= 7 && text != QLatin1String("0.0.0.0");
}
