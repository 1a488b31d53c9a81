#pragma once

#include "HistoryRows.h"

// The rules that turn two consecutive samples into an interval: pure, so a test drives them.

// The line trained again between before and after: a superframe count fell, a connection rate
// changed or a cumulative counter fell. A figure missing on either side decides nothing.
std::optional<ResyncEvent> FindResync(const LineSample &before, const LineSample &after);

// Each counter's growth from before to after; where it fell (a resync reset it) the new value.
// Empty where either side lacks the figure.
std::array<std::optional<qint64>, LineSample::CounterCount> CounterDeltas(const LineSample &before,
                                                                          const LineSample &after);

// The row of after: with the deltas from before unless afterGap (or there is no before).
SampleRow MakeSampleRow(const LineSample *before, const LineSample &after, bool afterGap);
