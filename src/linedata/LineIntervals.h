#pragma once

#include "HistoryRows.h"

// The rules that turn two consecutive samples into an interval: pure, so a test drives them.

// The line lost showtime between before and after, once per loss: at the reading that finds it
// down, or, between two readings in showtime, when it trained again in between (a connection rate
// changed or the superframe count fell; where the firmware gives no count, a counter
// fell). The training after a drop is no second resync. A figure missing on either side decides
// nothing.
std::optional<ResyncEvent> FindResync(const LineSample &before, const LineSample &after);

// Each counter's growth from before to after. A counter that fell by less than half of 2^32 while
// the line kept its training wrapped at 2^32; otherwise it restarted: the new value. Empty where
// either side lacks the figure.
std::array<std::optional<qint64>, LineSample::CounterCount> CounterDeltas(const LineSample &before,
                                                                          const LineSample &after);

// The row of after: with the deltas from before unless afterGap (or there is no before).
SampleRow MakeSampleRow(const LineSample *before, const LineSample &after, bool afterGap);
