// ParseBitTable and MeasureBitTable on a modem answer.
#include "FuzzSupport.h"
#include "base/TextUtils.h"
#include "modem/BitTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TBitTable table; // one table serves the whole program: each read empties it first
    table.ParseBitTable(StripEscapes(fuzz::Text(data, size)));
    table.MeasureBitTable();
    if (table.BitTableSize != 256 && table.BitTableSize != TBitTable::Capacity)
        __builtin_trap();
    return 0;
}
