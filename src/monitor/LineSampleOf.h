#pragma once

#include "linedata/LineSample.h"
#include "modem/LineStats.h"

#include <QString>
#include <optional>

// "11", "11.0", "-3.5", "+2" -> decibels in tenths; nothing for any other token.
std::optional<int> TenthsOf(const QString &token);

// The Line page's figures as the recorder stores them, taken at time (UTC seconds).
LineSample LineSampleOf(const SLineStats &stats, qint64 time);
