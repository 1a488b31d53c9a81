// ParseTones on a modem answer given as each of the three per-tone files, and as SNR-less; the bit
// allocation of it; the tones file written of that reading reads back the same, and a crafted
// tones file is refused or reads as a reading that writes back to itself.
#include "FuzzSupport.h"
#include "base/TextUtils.h"
#include "line/ToneStore.h"
#include "modem/ToneReading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = StripEscapes(fuzz::Text(data, size));
    for (ToneReading reading : {ParseTones(text, text, text), ParseTones(QString(), text, text)}) {
        if (reading.snrDb.size() > ToneReading::MaxTones || reading.qlnDbmHz.size() > ToneReading::MaxTones ||
            reading.rxSnrWords.size() > ToneReading::MaxTones)
            __builtin_trap();
        ParseBitAllocation(text, reading);
        if (reading.upBits.size() > ToneReading::MaxTones || reading.downBits.size() > ToneReading::MaxTones)
            __builtin_trap();
        const QString csv = ToneCsvText(reading);
        const std::optional<ToneReading> back = ParseToneCsv(csv);
        if (csv.count(QLatin1Char('\n')) > 1 && (!back || ToneCsvText(*back) != csv))
            __builtin_trap();
    }
    if (const std::optional<ToneReading> crafted = ParseToneCsv(fuzz::Text(data, size))) {
        const QString csv = ToneCsvText(*crafted);
        const std::optional<ToneReading> again = ParseToneCsv(csv);
        if (!again || ToneCsvText(*again) != csv)
            __builtin_trap();
    }
    return 0;
}
