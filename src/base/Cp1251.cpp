#include "Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Opening a converter costs more than most conversions: one per thread, kept.
QByteArray ToAnsi(const QString &text)
{
    thread_local QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromAnsi(const QByteArray &bytes)
{
    thread_local QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
