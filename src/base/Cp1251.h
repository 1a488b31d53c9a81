#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of every file and of the modem (Windows-1251).
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
