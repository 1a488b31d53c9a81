#pragma once

#include <QDateTime>
#include <functional>

// The one source of wall-clock and boot time; tests replace it.
namespace Clock {
QDateTime Now();
qint64 MillisecondsSinceBoot();

void SetNowSource(std::function<QDateTime()> source);           // empty: the real clock
void SetBootMillisecondsSource(std::function<qint64()> source); // empty: the real clock
} // namespace Clock
