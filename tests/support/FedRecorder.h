#pragma once

#include "history/HistoryRecorder.h"
#include "linedata/LineSampler.h"

// The recorder fed as the monitor feeds it: every reading goes through the line sampler, which
// continues from the file's newest sample.
inline void FeedRecorder(LineSampler &sampler, HistoryRecorder &recorder)
{
    QObject::connect(&sampler, &LineSampler::Sampled, &recorder, &HistoryRecorder::Store);
    if (const std::optional<LineSample> last = recorder.LastSample())
        sampler.ContinueFrom(*last);
}
