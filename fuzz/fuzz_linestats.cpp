// The line-statistics walk over a modem answer, every text the page shows of it, and the sample
// and the training decoded from it.
#include "FuzzSupport.h"
#include "base/TextUtils.h"
#include "modem/LineSampleOf.h"
#include "modem/LineStats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const SLineStats stats = ParseLineStats(StripEscapes(fuzz::Text(data, size)));
    stats.SpeedText();
    stats.TxRxText();
    stats.ErrorsUpText();
    stats.ErrorsDownText();
    for (const SLineFigure &figure : {stats.MarginDown, stats.AttenuationDown, stats.MarginUp, stats.AttenuationUp})
        figure.Text();
    const LineSample sample = LineSampleOf(stats, 0);
    sample.LineUptimeSeconds();
    return 0;
}
