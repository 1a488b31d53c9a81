#pragma once

#include <QDateTime>
#include <optional>

// Date and time texts in the user's regional formats (short date, time with seconds).
QString DateText(const QDate &date);
QString TimeText(const QTime &time);
// Date, a blank and the time; the time is left out at exactly midnight.
QString DateTimeText(const QDateTime &dateTime);
// Reads what DateTimeText writes; nothing for an unreadable text.
std::optional<QDateTime> ParseDateTimeText(const QString &text);
