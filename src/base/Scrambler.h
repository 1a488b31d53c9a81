#pragma once

#include <QByteArray>
#include <QString>

// Stored secrets: each 8-bit character XOR a key character, written as two letters "A".."P".
QString Scramble(const QString &plain);
QString Unscramble(const QString &scrambled); // empty for input of odd length

// The same over raw bytes with an explicit key (the build's key by default).
QByteArray ScrambleBytes(const QByteArray &plain, const QByteArray &key);
QByteArray UnscrambleBytes(const QByteArray &scrambled, const QByteArray &key);
