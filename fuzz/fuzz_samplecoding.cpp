// Two stored samples decoded from a file's bytes, and the interval rules and texts made of them.
#include "FuzzSupport.h"
#include "history/SampleCoding.h"
#include "linedata/LineIntervals.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte tells the length of the first blob: blobs hold zero bytes of their own.
    if (size == 0)
        return 0;
    const std::size_t first = std::min<std::size_t>(data[0], size - 1);
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    LineSample before, after;
    DecodeSampleFigures(bytes, qsizetype(first), before);
    DecodeSampleFigures(bytes + first, qsizetype(size - 1 - first), after);
    after.time = 60;
    const SampleRow row = MakeSampleRow(&before, after, false);
    FindResync(before, after);
    for (SampleRow::Error error : {SampleRow::Error::Crc, SampleRow::Error::Fec, SampleRow::Error::Hec})
        for (bool downstream : {true, false})
            row.ErrorDelta(downstream, error);
    after.LineUptimeSeconds();
    EncodeSampleFigures(after);
    return 0;
}
