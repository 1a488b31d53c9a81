#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of every file and of the modem (Windows-1251).
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
// Text from a peer that may send either: valid UTF-8 (a sequence cut off at the end dropped) as
// UTF-8, anything else as Windows-1251.
QString FromUtf8OrAnsi(const QByteArray &bytes);
