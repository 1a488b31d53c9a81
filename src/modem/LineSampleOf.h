#pragma once

#include "LineStats.h"
#include "linedata/LineSample.h"

#include <QString>
#include <optional>

// The line statistics as the recorder stores them, taken at time (UTC seconds).
LineSample LineSampleOf(const SLineStats &stats, qint64 time);
