#pragma once

// Shared by the fuzz targets: the input as the program receives it, and a scratch folder.
#include "base/Cp1251.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Bytes from the modem, a file or the network in the program's 8-bit code page.
inline QString Text(const std::uint8_t *data, std::size_t size)
{
    return FromAnsi(Bytes(data, size));
}

// The input cut at its first zero byte: a short parameter before it, the body after it.
struct Parts {
    QByteArray head, body;
};
inline Parts Split(const QByteArray &input)
{
    const qsizetype zero = input.indexOf('\0');
    if (zero < 0)
        return {QByteArray(), input};
    return {input.left(zero), input.mid(zero + 1)};
}

// A private folder, removed when the target exits.
inline QString ScratchFolder()
{
    static QTemporaryDir dir;
    return dir.path() + QLatin1Char('/');
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Messages of Qt and of the code under test would only slow the run down.
inline void Quiet()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// A fixed moment, so that an input always takes the same path.
inline QDateTime Moment()
{
    return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
}

} // namespace fuzz
