/*
 * Converts between QString and Windows-1251 bytes with a new stateless converter per call, so
 * nothing carries over between strings.
 */
#include "Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
