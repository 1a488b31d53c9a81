#pragma once

#include "LineStats.h"
#include "linedata/LineSample.h"

#include <QString>
#include <optional>

// "11", "11.0", "-3.5", "+2" -> decibels in tenths; nothing for any other token.
std::optional<int> TenthsOf(const QString &token);

// The line statistics as the recorder stores them, taken at time (UTC seconds).
LineSample LineSampleOf(const SLineStats &stats, qint64 time);
