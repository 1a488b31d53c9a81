#pragma once

#include "usage/UsageMeter.h"

struct TSnmpResults;

// The reading of a poll's results; none when the counters were not read.
std::optional<CounterReading> CounterReadingOf(const TSnmpResults &results, qint64 timeMs);
