// ParseTones on a modem answer given as each of the three per-tone files, and as SNR-less.
#include "FuzzSupport.h"
#include "base/TextUtils.h"
#include "modem/ToneReading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = StripEscapes(fuzz::Text(data, size));
    for (const ToneReading &reading : {ParseTones(text, text, text), ParseTones(QString(), text, text)}) {
        if (reading.snrDb.size() > ToneReading::MaxTones || reading.qlnDbmHz.size() > ToneReading::MaxTones ||
            reading.rxSnrWords.size() > ToneReading::MaxTones)
            __builtin_trap();
    }
    return 0;
}
